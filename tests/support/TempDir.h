#pragma once
// A fresh folder under the system's temporary directory (TMPDIR when set),
// removed with everything in it when the test that made it ends.
//
// A test process that dies before its folders go (a crash, or ctest's
// timeout killing it) cannot remove them itself: each folder has a lock
// file beside it that its owner holds while it lives, and the next test
// process to make a folder removes every folder whose owner is gone.
#include <filesystem>
#include <string>
#include <string_view>

namespace pf::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes a file below the folder (making folders on the way) and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;

    // The name every such folder starts with.
    static constexpr std::string_view kPrefix = "pf-test-";
    // Removes the folders under the temporary directory whose owner ended
    // without removing them; the first folder a process makes does this.
    static void removeOrphans();

private:
    std::filesystem::path path_;
    int lock_ = -1;
};

// Places a file or a folder tree that a test only reads at `to`: the same
// folders, each file a hard link to the original where the file system
// allows it, a copy otherwise. Whatever stood at `to` is replaced. The app
// writes its files by replacing them whole, so a link never carries a write
// back to the original; a test that writes into a file in place must copy it.
void placeForReading(const std::filesystem::path& from, const std::filesystem::path& to);

// Where a test writes a picture for a person to look at: a folder
// "pf-pictures" under the system's temporary directory (made when missing),
// never the working directory, which may be the checkout. The path is
// printed in the test's log.
std::filesystem::path picturePath(std::string_view name);

}  // namespace pf::test
