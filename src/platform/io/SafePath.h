#pragma once
// The one gate between a name from outside input (a server reply, a zip entry,
// a store name, a script) and the file system: it joins the name to a root
// only when the result stays inside that root.
//
// Names use "/" between components. Refused outright: ".." components,
// absolute names ("/x"), backslashes (another system's separator, which would
// turn "..\\x" into an escape there), drive letters ("C:x") and NUL bytes.
// Empty and "." components collapse, so "a//./b/" is "a/b". The empty name
// is the root itself. Symbolic links inside a root are not looked at: nothing
// this layer writes is a link.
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
};

}  // namespace pf::io
