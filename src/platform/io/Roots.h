#pragma once
// The two roots of the app's files: the application directory (the packaged
// files: assets/, VerType/, Sound/, res/) and app storage (downloads, the
// version map, stores). Each comes from a flag, else an environment variable,
// else a desktop default:
//
//   application  --app-dir=PATH      PF_APP_DIR      the build's packaged folder
//                                                    (an absolute path fixed when
//                                                    the build is configured)
//   storage      --storage-dir=PATH  PF_STORAGE_DIR  $XDG_DATA_HOME/ziver-pinyin,
//                                                    else ~/.local/share/ziver-pinyin
#include <cstdint>
#include <filesystem>

namespace pf {
class CommandLine;
}

namespace pf::io {

enum class Root : std::uint8_t { Application, Storage };

class Roots {
public:
    // The name of the per-user storage folder on a desktop.
    static constexpr const char* kStorageFolderName = "ziver-pinyin";

    Roots() = default;
    Roots(std::filesystem::path application, std::filesystem::path storage);

    static Roots fromOptions(const CommandLine& options);

    const std::filesystem::path& application() const { return application_; }
    const std::filesystem::path& storage() const { return storage_; }
    const std::filesystem::path& of(Root root) const { return root == Root::Application ? application_ : storage_; }

private:
    std::filesystem::path application_;
    std::filesystem::path storage_;
};

}  // namespace pf::io
