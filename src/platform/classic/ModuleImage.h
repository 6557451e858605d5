#pragma once
// ModuleImage: the bytes of one movie module as read from a file, with where
// they came from, which decides whether they must carry a signature.
#include <cstdint>
#include <string>
#include <vector>

namespace pf::classic {

enum class ModuleOrigin : std::uint8_t {
    Packaged,  // the application directory: shipped with the app, trusted as it is
    Stored,    // app storage: written by the hot update, loaded only with a valid signature
};

struct ModuleImage {
    std::string name;  // the file name, for messages and the mapping's name
    ModuleOrigin origin = ModuleOrigin::Packaged;
    std::vector<std::uint8_t> bytes;
    // The detached Ed25519 signature over `bytes` (stored modules only).
    std::vector<std::uint8_t> signature;
};

}  // namespace pf::classic
