#pragma once
// The one gate between a name from outside input (a server reply, a zip entry,
// a store name, a script) and the file system: it joins the name to a root
// only when the result stays inside that root.
//
// Names use "/" between components. Refused outright: ".." components,
// absolute names ("/x"), backslashes (another system's separator, which would
// turn "..\\x" into an escape there), drive letters ("C:x") and NUL bytes.
// Empty and "." components collapse, so "a//./b/" is "a/b". The empty name
// is the root itself.
//
// The name alone does not confine: app storage is written by downloads and
// may hold symbolic links someone else put there. staysInside() resolves
// every link on the way and compares the real path with the real root, so a
// link that leads out of the root is refused wherever it stands.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pf::io {

class SafePath {
public:
    // The cleaned relative form of `name` ("a/b", or "" for the root), or
    // nothing when the name would leave its root.
    static std::optional<std::string> relative(std::string_view name);
    // `root` joined with the cleaned `name`, or nothing when the name would
    // leave the root.
    static std::optional<std::filesystem::path> join(const std::filesystem::path& root, std::string_view name);
    // True when `path`, a path below `root`, still lies inside `root` once
    // every link on the way is resolved. What does not exist yet is taken as
    // written (a file about to be made); a dangling link at the end is
    // inside, since it leads nowhere (and no read follows it).
    static bool staysInside(const std::filesystem::path& root, const std::filesystem::path& path);
    // join() and staysInside() together: the path to use for a read or a
    // write of an outside name.
    static std::optional<std::filesystem::path> confine(const std::filesystem::path& root, std::string_view name);
};

}  // namespace pf::io
