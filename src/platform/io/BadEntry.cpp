// Moving aside and deleting entries that are not the files they should be.
#include "platform/io/BadEntry.h"

#include <system_error>

namespace pf::io {

namespace fs = std::filesystem;

namespace {

bool nothingAt(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

}  // namespace

bool BadEntry::remove(const fs::path& path) {
    std::error_code ec;
    // remove_all does not follow links: a link goes, its target stays.
    fs::remove_all(path, ec);
    return nothingAt(path);
}

bool BadEntry::moveAside(const fs::path& path) {
    if (nothingAt(path)) return true;
    fs::path aside = path;
    aside += kSuffix;
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        // An older bad entry of another kind (a folder) is in the way.
        remove(aside);
        fs::rename(path, aside, ec);
    }
    if (ec) remove(path);
    return nothingAt(path);
}

}  // namespace pf::io
