// Confinement of outside names to a root folder.
#include "platform/io/SafePath.h"

#include <cctype>
#include <system_error>

namespace pf::io {

namespace {

bool isDriveLetter(std::string_view component) {
    // The cast is needed because isalpha is undefined for negative char values, which bytes of
    // UTF-8 text can be.
    return component.size() >= 2 && std::isalpha(static_cast<unsigned char>(component[0])) && component[1] == ':';
}

}  // namespace

std::optional<std::string> SafePath::relative(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.find('\\') != std::string_view::npos) return std::nullopt;
    if (name.starts_with('/')) return std::nullopt;

    std::string out;
    bool first = true;
    while (!name.empty()) {
        const auto slash = name.find('/');
        // Without a slash, find gives npos and substr takes all that is left; the next line then
        // empties the name, which ends the loop.
        const std::string_view component = name.substr(0, slash);
        name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);

        if (component.empty() || component == ".") continue;
        if (component == "..") return std::nullopt;
        // Skipped components do not clear `first`, so "./C:x" is refused like "C:x", while "a/C:x"
        // passes as an ordinary name.
        if (first && isDriveLetter(component)) return std::nullopt;
        first = false;
        if (!out.empty()) out += '/';
        out += component;
    }
    return out;
}

std::optional<std::filesystem::path> SafePath::join(const std::filesystem::path& root, std::string_view name) {
    auto rel = relative(name);
    if (!rel) return std::nullopt;
    // Joining an empty path would add a trailing separator to the root, so the root is returned
    // unchanged.
    if (rel->empty()) return root;
    return root / std::filesystem::path(*rel);
}

namespace {

// The path with every existing link resolved and no trailing separator.
std::optional<std::filesystem::path> realPathOf(const std::filesystem::path& path) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    // "/data/app/" becomes "/data/app", while "/" has no relative part and stays whole.
    if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();
    return real;
}

}  // namespace

bool SafePath::staysInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    const auto realRoot = realPathOf(root);
    const auto realPath = realPathOf(path);
    // A path that cannot be resolved, such as one through a loop of links, counts as outside.
    if (!realRoot || !realPath) return false;
    // By components: "/data/app2" is not inside "/data/app".
    const auto rel = realPath->lexically_relative(*realRoot);
    // Against "/data/app", the path "/data/app/x" gives "x" and the root itself ".", both inside;
    // "/data/app2" gives "../app2" and is refused.
    return !rel.empty() && *rel.begin() != "..";
}

std::optional<std::filesystem::path> SafePath::confine(const std::filesystem::path& root, std::string_view name) {
    auto path = join(root, name);
    if (!path || !staysInside(root, *path)) return std::nullopt;
    // The caller gets the joined path with its links unresolved, not the real path that was
    // compared.
    return path;
}

}  // namespace pf::io
