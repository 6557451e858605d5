#pragma once
// KeySimulator: presses keys as if the user had typed them, for scripts
// that drive the desktop build. A Windows build hands the request's script to
// the OS script host; the desktop build has DesktopKeySimulator, which feeds
// the presses to the app's own key events.
//
// A request is built only from validated key texts (key names and plain
// characters), so its script never holds more than the one send-keys
// statement.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {
class Runtime;
}

namespace pf::media {

class KeySimulator {
public:
    // One key press: the source runtime's key code (0 for a character
    // without one) and the character it types (0 for a key name).
    struct Key {
        std::uint32_t keyCode = 0;
        std::uint32_t charCode = 0;
        bool operator==(const Key&) const = default;
    };

    struct Request {
        // The send-keys statements for an OS script host.
        std::string script;
        // The same presses, in order.
        std::vector<Key> keys;
    };

    virtual ~KeySimulator() = default;

    // This build's simulator: on the desktop, DesktopKeySimulator.
    static std::shared_ptr<KeySimulator> create(Runtime& runtime);

    // Presses and releases each key in order; false when the system refused.
    virtual bool send(const Request& request) = 0;
};

}  // namespace pf::media
