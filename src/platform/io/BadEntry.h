#pragma once
// BadEntry: what becomes of an entry in app storage that stands where a
// store or a stored file should be but cannot be read (a folder, a pipe, a
// link, a file far too large, a file that does not decode). Left in place it
// would fail again at every start; deleted, whatever it held would be lost
// without a trace. So it is moved aside, under the same name with ".bad"
// after it, and the name is free for a good file. A link is moved as a
// link: nothing it points to is touched.
#include <filesystem>

namespace pf::io {

class BadEntry {
public:
    static constexpr const char* kSuffix = ".bad";

    // Renames `path` to `path` + ".bad", replacing an older bad entry of the
    // same name. True when nothing is left at `path`.
    static bool moveAside(const std::filesystem::path& path);
    // Deletes whatever stands at `path`: a file, a link (not what it points
    // to), a pipe, or a folder with everything in it. True when nothing is
    // left there.
    static bool remove(const std::filesystem::path& path);
};

}  // namespace pf::io
