// The protected store's desktop form on real files: a private file and
// folder, values across reopening, a widened mode narrowed again, and a
// failed write that keeps the value.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/ProtectedStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using pf::io::ProtectedStore;

// Opens ProtectedStore on a fresh temporary folder in each test and compares what the store
// answers with the file and permissions on disk. While a store is held, opening the same name
// returns that same object, so tests that need a real reopening put the first handle in an inner
// block and let it go before opening again. modeOf gives 0 when stat fails, so a missing file
// never passes for a private one.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

ProtectedStore::Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ProtectedStore, valuesAreKeptInAFileOnlyTheUserCanReadAcrossReopening) {
    pf::test::TempDir tmp;
    {
        auto store = ProtectedStore::open(tmp.path(), "com.test.app");
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->get("token"));
        EXPECT_TRUE(store->set("token", bytes("abc")));
        EXPECT_TRUE(store->set("gone", bytes("x")));
        EXPECT_TRUE(store->remove("gone"));
        // remove tells whether the key was there: true for "gone", false for a key never set.
        EXPECT_FALSE(store->remove("never"));
        EXPECT_EQ(modeOf(store->file()), 0600u);
        EXPECT_EQ(modeOf(store->file().parent_path()), 0700u);
        EXPECT_EQ(store, ProtectedStore::open(tmp.path(), "com.test.app"));
    }
    auto again = ProtectedStore::open(tmp.path(), "com.test.app");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get("token"), bytes("abc"));
    EXPECT_FALSE(again->has("gone"));
}

TEST(ProtectedStore, aFileOthersCouldReadIsNarrowedWhenOpened) {
    pf::test::TempDir tmp;
    fs::path file;
    {
        auto store = ProtectedStore::open(tmp.path(), "app");
        ASSERT_TRUE(store->set("k", bytes("v")));
        file = store->file();
    }
    // The file goes from 0600 to 0644 and the folder from 0700 to 0707, which opening has to undo
    // without losing the value.
    fs::permissions(file, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    fs::permissions(file.parent_path(), fs::perms::others_all, fs::perm_options::add);
    auto store = ProtectedStore::open(tmp.path(), "app");
    ASSERT_TRUE(store);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(store->get("k"), bytes("v"));
}

TEST(ProtectedStore, aFailedWriteIsReportedAndTheValueKept) {
    pf::test::TempDir tmp;
    tmp.write(ProtectedStore::kFolder, "a file where the folder belongs");
    auto store = ProtectedStore::open(tmp.path(), "app");
    // Opening succeeds although the folder can't be made; the trouble shows only at the first
    // write.
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->set("k", bytes("v")));
    EXPECT_FALSE(store->isSaved());
    EXPECT_EQ(store->get("k"), bytes("v"));

    fs::remove(tmp / ProtectedStore::kFolder);
    // With the blocking file gone, this set can make the folder and write, and the store counts as
    // saved again.
    EXPECT_TRUE(store->set("k2", bytes("w")));
    EXPECT_TRUE(store->isSaved());
}

TEST(ProtectedStore, namesThatAreNotOnePlainFileNameAreRefused) {
    pf::test::TempDir tmp;
    for (const char* name : {"", "a/b", "..", "../x", "/abs"})
        EXPECT_FALSE(ProtectedStore::open(tmp.path(), name)) << name;
}

TEST(ProtectedStore, aCyclicFileKeepsItsBytesAndFreesTheRest) {
    pf::test::TempDir tmp;
    fs::path file;
    {
        // Opened only to learn the file's path. The block closes it, so the open below reads the
        // bytes written by hand.
        auto store = ProtectedStore::open(tmp.path(), "com.test.app");
        ASSERT_TRUE(store);
        file = store->file();
    }
    // {k: bytes "x", s: the object itself}; the decoded graph must not
    // outlive the load (the leak check runs in the sanitizer build).
    const char amf[] = "\x0a\x0b\x01\x03k\x0c\x03x\x03s\x0a\x00\x01";
    // Nothing was set, so the folder may not exist yet.
    fs::create_directories(file.parent_path());
    // The data holds a zero byte, so its length comes from sizeof, less the literal's terminator.
    // The temporary stream closes at the end of the statement, before the store reads the file.
    std::ofstream(file, std::ios::binary).write(amf, sizeof amf - 1);
    auto store = ProtectedStore::open(tmp.path(), "com.test.app");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get("k"), bytes("x"));
    // Only byte arrays are kept as values; the self-reference is dropped without costing the
    // readable entry beside it.
    EXPECT_FALSE(store->has("s"));
}

}  // namespace
