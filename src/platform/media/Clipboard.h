#pragma once
// Clipboard: the system's text clipboard. A device build implements it
// natively; the desktop has DesktopClipboard.
#include <memory>
#include <string>
#include <string_view>

namespace pf {
class Runtime;
}

namespace pf::media {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // This build's clipboard for `runtime`: on the desktop, DesktopClipboard.
    static std::shared_ptr<Clipboard> create(Runtime& runtime);

    // False when the system refused the text.
    virtual bool setText(std::string_view text) = 0;
    // "" when the clipboard holds no text.
    virtual std::string text() const = 0;
};

}  // namespace pf::media
