// Choosing the application directory and app storage for this run.
#include "platform/io/Roots.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/runtime/CommandLine.h"

#ifndef PF_DEFAULT_APP_DIR
#error "PF_DEFAULT_APP_DIR must be defined by the build (see src/platform/io/CMakeLists.txt)"
#endif

namespace pf::io {

namespace {

std::filesystem::path absoluteOf(const std::filesystem::path& p) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    // The path is made absolute against the current directory now, so a later change of directory
    // does not move the root. Normalising works on the text alone: "/a/./b/../c" becomes "/a/c".
    return (ec ? p : abs).lexically_normal();
}

std::filesystem::path defaultStorage(const CommandLine& options) {
    // XDG asks for relative values to be ignored.
    if (auto xdg = options.env("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / Roots::kStorageFolderName;
    if (auto home = options.env("HOME"))
        return std::filesystem::path(*home) / ".local" / "share" / Roots::kStorageFolderName;
    // With the error code overload a failure gives an empty path instead of an exception. The
    // result is then the bare folder name, which fromOptions() makes absolute.
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) / Roots::kStorageFolderName;
}

}  // namespace

Roots::Roots(std::filesystem::path application, std::filesystem::path storage)
    : application_(std::move(application)), storage_(std::move(storage)) {}

Roots Roots::fromOptions(const CommandLine& options) {
    auto pick = [&](const char* flag, const char* var) -> std::optional<std::string> {
        // A flag given with an empty value counts as not given, and the environment variable is
        // asked next.
        if (auto v = options.value(flag); v && !v->empty()) return v;
        return options.env(var);
    };
    const auto app = pick("--app-dir", "PF_APP_DIR");
    const auto storage = pick("--storage-dir", "PF_STORAGE_DIR");
    // The default storage is worked out only when neither the flag nor the variable supplies a
    // path.
    return Roots(absoluteOf(app ? std::filesystem::path(*app) : std::filesystem::path(PF_DEFAULT_APP_DIR)),
                 absoluteOf(storage ? std::filesystem::path(*storage) : defaultStorage(options)));
}

}  // namespace pf::io
