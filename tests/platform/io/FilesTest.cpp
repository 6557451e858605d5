// Synchronous file access under a root: confinement, atomic replacement and
// the results of failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/AtomicFile.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

namespace pf::io {
namespace {

namespace fs = std::filesystem;

// The two iterators cannot turn into bytes, so the braces choose the range constructor and copy
// the characters.
std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::string textOf(const std::optional<std::vector<std::uint8_t>>& b) {
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
}

// Names of everything below `folder`, to prove nothing stray was left.
std::vector<std::string> allNames(const fs::path& folder) {
    // Sorted because directory iteration has no fixed order, and relative so that the temporary
    // folder's own path does not matter.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

class FilesTest : public ::testing::Test {
protected:
    pf::test::TempDir tmp;
    Runtime rt{std::make_shared<VirtualClock>()};
    Files files{Roots(tmp / "app", tmp / "storage"), rt};

    // The storage folder must exist beforehand, since allNames would throw on a missing one.
    void SetUp() override { fs::create_directories(tmp / "storage"); }
};

TEST_F(FilesTest, writeThenReadRoundTripsAndMakesFolders) {
    // Neither folder exists yet, so the write has to make both, one of them with a non-ASCII name.
    ASSERT_TRUE(files.write(Root::Storage, "swf/课程/a.bin", bytesOf("hello")));
    EXPECT_EQ(textOf(files.read(Root::Storage, "swf/课程/a.bin")), "hello");
    EXPECT_TRUE(files.exists(Root::Storage, "swf/课程"));
    EXPECT_TRUE(files.isFolder(Root::Storage, "swf"));
    // The two roots are separate: the same relative path under Application finds nothing.
    EXPECT_FALSE(files.exists(Root::Application, "swf/课程/a.bin"));
}

TEST_F(FilesTest, writeReplacesWholeFileAndLeavesNoTemporaryFile) {
    // The first version is longer on purpose: overwriting in place without truncating would leave
    // its tail behind "v2".
    ASSERT_TRUE(files.write(Root::Storage, "VerCon.data", bytesOf("a much longer first version")));
    ASSERT_TRUE(files.write(Root::Storage, "VerCon.data", bytesOf("v2")));
    EXPECT_EQ(textOf(files.read(Root::Storage, "VerCon.data")), "v2");
    EXPECT_EQ(allNames(tmp / "storage"), (std::vector<std::string>{"VerCon.data"}));
}

TEST_F(FilesTest, emptyFileIsReadAsEmptyNotAsFailure) {
    ASSERT_TRUE(files.write(Root::Storage, "empty", {}));
    auto got = files.read(Root::Storage, "empty");
    // The optional must hold a value even though the bytes inside are none; only a failure gives
    // an empty optional.
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
}

TEST_F(FilesTest, failedRenameKeepsOldContentAndRemovesTemporaryFile) {
    // The target name is a folder with a file in it, so renaming a file onto it fails after the
    // temporary file has been written.
    tmp.write("storage/target/keep.txt", "old");
    EXPECT_FALSE(files.write(Root::Storage, "target", bytesOf("new")));
    EXPECT_EQ(tmp.read("storage/target/keep.txt"), "old");
    EXPECT_EQ(allNames(tmp / "storage"), (std::vector<std::string>{"target", "target/keep.txt"}));
}

TEST_F(FilesTest, atomicWriteUnderAFileInsteadOfAFolderFails) {
    tmp.write("storage/plain", "x");
    // The parent is a plain file, so no folder can be made there and the write must fail without
    // changing that file.
    EXPECT_FALSE(AtomicFile::write(tmp / "storage/plain/child", bytesOf("y")));
    EXPECT_EQ(tmp.read("storage/plain"), "x");
}

TEST_F(FilesTest, refusedNamesTouchNothing) {
    // Lies right beside the storage root, so "../outside.txt" would really reach it if names were
    // not checked.
    tmp.write("outside.txt", "safe");
    // Four ways a name is refused: climbing out of the root, an absolute path, a backslash and a
    // drive letter. Every operation must turn each of them down, and the streamed name tells which
    // one failed.
    for (const char* name : {"../outside.txt", "/etc/x", "a\\b", "C:x"}) {
        EXPECT_FALSE(files.write(Root::Storage, name, bytesOf("evil"))) << name;
        EXPECT_FALSE(files.read(Root::Storage, name)) << name;
        EXPECT_FALSE(files.exists(Root::Storage, name)) << name;
        EXPECT_FALSE(files.removeFile(Root::Storage, name)) << name;
        EXPECT_FALSE(files.removeFolder(Root::Storage, name)) << name;
        EXPECT_FALSE(files.makeFolders(Root::Storage, name)) << name;
        EXPECT_FALSE(files.list(Root::Storage, name)) << name;
        EXPECT_FALSE(files.modificationTime(Root::Storage, name)) << name;
    }
    EXPECT_EQ(tmp.read("outside.txt"), "safe");
    EXPECT_TRUE(allNames(tmp / "storage").empty());
}

TEST_F(FilesTest, readFailsForMissingFilesAndFolders) {
    files.makeFolders(Root::Storage, "dir");
    EXPECT_FALSE(files.read(Root::Storage, "missing"));
    EXPECT_FALSE(files.read(Root::Storage, "dir"));
    // The empty path means the root itself, a folder, so it cannot be read as a file, although it
    // can be listed.
    EXPECT_FALSE(files.read(Root::Storage, ""));
}

TEST_F(FilesTest, listIsSortedAndMarksFolders) {
    tmp.write("storage/h5/b.txt", "");
    tmp.write("storage/h5/a/x", "");
    tmp.write("storage/h5/C", "");
    auto listing = files.list(Root::Storage, "h5");
    ASSERT_TRUE(listing);
    // The order is by character code, so the capital C comes before a, and folders are mixed in
    // with files, not grouped first.
    EXPECT_EQ(*listing, (Files::Listing{{"C", false}, {"a", true}, {"b.txt", false}}));
    EXPECT_FALSE(files.list(Root::Storage, "missing"));
    EXPECT_FALSE(files.list(Root::Storage, "h5/b.txt"));
    EXPECT_TRUE(files.list(Root::Storage, ""));
}

TEST_F(FilesTest, removeFileRemovesOnlyFiles) {
    tmp.write("storage/f", "x");
    files.makeFolders(Root::Storage, "d");
    // Even an empty folder is refused here; folders go through removeFolder.
    EXPECT_FALSE(files.removeFile(Root::Storage, "d"));
    EXPECT_TRUE(files.isFolder(Root::Storage, "d"));
    EXPECT_TRUE(files.removeFile(Root::Storage, "f"));
    EXPECT_FALSE(files.exists(Root::Storage, "f"));
    // The result tells whether something was removed, so a repeat on the same name returns false.
    EXPECT_FALSE(files.removeFile(Root::Storage, "f"));
}

TEST_F(FilesTest, removeFolderIsRecursiveButNeverTakesTheRoot) {
    tmp.write("storage/mp3/1/a.mp3", "x");
    tmp.write("storage/mp3/b.mp3", "y");
    // The reverse of removeFile: a plain file is refused and stays for the recursive removal on
    // the next line.
    EXPECT_FALSE(files.removeFolder(Root::Storage, "mp3/b.mp3"));
    EXPECT_TRUE(files.removeFolder(Root::Storage, "mp3"));
    EXPECT_FALSE(files.exists(Root::Storage, "mp3"));
    EXPECT_FALSE(files.removeFolder(Root::Storage, "mp3"));
    EXPECT_FALSE(files.removeFolder(Root::Storage, ""));
    // "./" also comes down to the root, so it must be refused just like the empty path.
    EXPECT_FALSE(files.removeFolder(Root::Storage, "./"));
    EXPECT_TRUE(fs::is_directory(tmp / "storage"));
}

TEST_F(FilesTest, makeFoldersFailsWhereAFileStands) {
    EXPECT_TRUE(files.makeFolders(Root::Storage, "a/b/c"));
    // Folders that already exist count as success, so the call can be repeated freely.
    EXPECT_TRUE(files.makeFolders(Root::Storage, "a/b/c"));
    tmp.write("storage/file", "x");
    EXPECT_FALSE(files.makeFolders(Root::Storage, "file"));
    EXPECT_FALSE(files.makeFolders(Root::Storage, "file/sub"));
}

TEST_F(FilesTest, modificationTimeIsMillisecondsSinceTheEpoch) {
    tmp.write("storage/f", "x");
    // 5:00 UTC on 4 March 2021, in whole seconds so that a file system with coarse timestamps
    // stores it unchanged.
    const std::chrono::sys_seconds when = std::chrono::sys_days{std::chrono::year{2021} / 3 / 4} + std::chrono::hours{5};
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is set.
    fs::last_write_time(tmp / "storage/f", std::chrono::file_clock::from_sys(when));
    const double expected = std::chrono::duration<double, std::milli>(when.time_since_epoch()).count();
    // Exact comparison works because about 1.6 × 10^12 milliseconds is far below 2^53, where a
    // double still holds every whole number.
    EXPECT_EQ(files.modificationTime(Root::Storage, "f"), expected);
    EXPECT_FALSE(files.modificationTime(Root::Storage, "missing"));
}

}  // namespace
}  // namespace pf::io
