// The tests' temporary folders: gone when the test ends, and gone at the
// next test's start when their process died before it could remove them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace pf::test {
namespace {
namespace fs = std::filesystem;

// Makes a folder in a child process that ends at once, as a crash or a
// kill would end it: no destructor runs. Returns the folder's path.
std::optional<fs::path> folderOfAKilledProcess() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        auto* left = new TempDir();  // never destroyed
        (void)left->write("Sound/a.mp3", "sound");
        const std::string path = left->path().string();
        (void)!::write(pipeEnds[1], path.data(), path.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string path;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) path.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (path.empty()) return std::nullopt;
    return fs::path(path);
}

// Points the temporary directory at a folder of the test's own for its
// lifetime, so test processes running at the same time sweep elsewhere.
class OwnTemporaryDirectory {
public:
    OwnTemporaryDirectory() {
        if (const char* was = std::getenv("TMPDIR")) saved_ = was;
        ::setenv("TMPDIR", own_.path().c_str(), 1);
    }
    ~OwnTemporaryDirectory() {
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    const fs::path& path() const { return own_.path(); }

private:
    TempDir own_;
    std::optional<std::string> saved_;
};

TEST(TempDir, isRemovedWithEverythingInItWhenItsTestEnds) {
    fs::path made;
    {
        TempDir dir;
        made = dir.path();
        dir.write("assets/a/b.txt", "x");
        EXPECT_EQ(dir.read("assets/a/b.txt"), "x");
        EXPECT_TRUE(made.filename().string().starts_with(TempDir::kPrefix));
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(TempDir, aFolderWhoseProcessDiedIsRemovedAndALiveOneIsKept) {
    const OwnTemporaryDirectory own;
    TempDir live;
    ASSERT_EQ(live.path().parent_path(), own.path());
    live.write("kept.txt", "x");
    const auto orphan = folderOfAKilledProcess();
    ASSERT_TRUE(orphan);
    ASSERT_TRUE(fs::exists(*orphan / "Sound" / "a.mp3")) << "the child left its folder behind";

    // A test may remove its folder and make it again; it stays its own.
    TempDir remade;
    fs::remove_all(remade.path());
    fs::create_directory(remade.path());

    TempDir::removeOrphans();
    EXPECT_FALSE(fs::exists(*orphan));
    EXPECT_FALSE(fs::exists(orphan->string() + ".lock"));
    EXPECT_TRUE(fs::exists(live / "kept.txt")) << "a folder whose owner lives stays";
    EXPECT_TRUE(fs::exists(remade.path()));
}

TEST(TempDir, foldersItDidNotMakeAreLeftAlone) {
    // Named as older runs named theirs (which hold no lock), or not one of ours.
    const OwnTemporaryDirectory own;
    const fs::path older = own.path() / (std::string(TempDir::kPrefix) + "12345678");
    const fs::path other = own.path() / "other";
    fs::create_directory(older);
    fs::create_directory(other);

    TempDir::removeOrphans();
    EXPECT_TRUE(fs::exists(older));
    EXPECT_TRUE(fs::exists(other));
}

TEST(TempDir, aTreePlacedForReadingSharesTheFilesAndReplacesWhatStoodThere) {
    TempDir package, app;
    package.write("assets/Main.swf", "module");
    package.write("Sound/a.mp3", "sound");
    app.write("assets/Main.swf", "an older module");
    app.write("assets/Main.swf.sig", "kept");

    placeForReading(package.path(), app.path());
    EXPECT_EQ(app.read("assets/Main.swf"), "module");
    EXPECT_EQ(app.read("Sound/a.mp3"), "sound");
    EXPECT_EQ(app.read("assets/Main.swf.sig"), "kept") << "what the source lacks stays";
    EXPECT_EQ(fs::hard_link_count(app / "Sound" / "a.mp3"), 2u) << "the same disk, so a link, not a copy";

    // A single file placed over a linked one leaves the original as it was.
    const fs::path newer = package.write("newer.swf", "newer module");
    placeForReading(newer, app / "assets" / "Main.swf");
    EXPECT_EQ(app.read("assets/Main.swf"), "newer module");
    EXPECT_EQ(package.read("assets/Main.swf"), "module");
}

}  // namespace
}  // namespace pf::test
