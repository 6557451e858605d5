// The local key-value store against real files: round trip, reload, shared
// opening, confined names and failed flushes that keep their data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Value.h"
#include "platform/io/LocalStore.h"
#include "platform/io/ProtectedStore.h"
#include "platform/io/WholeFile.h"
#include "support/BadEntryMaker.h"
#include "support/TempDir.h"

namespace pf::io {
namespace {

namespace fs = std::filesystem;

// Runs LocalStore, and in two tests ProtectedStore, against real files in a temporary folder of
// each test's own. Most tests change a store in memory, flush it, let go of the last shared
// pointer and open the same name again, so that the second open has to load from disk. Letting go
// matters: a store that is still held is handed back as the same object, and a check on it would
// prove nothing about the file. The other tests plant bad content, folders or links at the store's
// path first and check that opening still gives an empty, usable store.
class LocalStoreTest : public ::testing::Test {
protected:
    pf::test::TempDir tmp;
    // Must stay declared after tmp, which its initialiser uses. The folder is not made here, so
    // the store has to create it.
    fs::path storage = tmp / "storage";

    std::shared_ptr<LocalStore> open(std::string_view name = "ff.corvi.app", std::string_view path = "/") {
        return LocalStore::open(storage, name, path);
    }
};

TEST_F(LocalStoreTest, valuesRoundTripThroughTheFileAfterReopening) {
    {
        // The block ends the only pointer to this store, so the open below it has to read the
        // file.
        auto store = open();
        ASSERT_TRUE(store);
        // A key that was never set reads as undefined, unlike "none" below, which is stored as
        // null.
        EXPECT_TRUE(store->get("隐私+协议").isUndefined());
        auto bytes = Value::byteArray();
        // 250 lies above 127, so a signed or text conversion on the way to disk would show when
        // the bytes are compared.
        bytes.asByteArray()->writeBytes(std::vector<std::uint8_t>{1, 2, 250});
        store->set("隐私+协议", 100);
        store->set("上次账号", "小明");
        store->set("needAutoLogin", true);
        store->set("上次课程", Value::object({{"课程id", 101}, {"步骤", Value::array({1, 2.5, "三"})}}));
        store->set("blob", bytes);
        store->set("none", nullptr);
        ASSERT_TRUE(store->flush());
    }
    EXPECT_TRUE(fs::exists(storage / "#LocalStores/ff.corvi.app.amf3"));

    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get("隐私+协议").toNumber(), 100);
    EXPECT_EQ(again->get("上次账号").toString(), "小明");
    EXPECT_EQ(again->get("needAutoLogin"), Value(true));
    EXPECT_TRUE(again->get("none").isNull());
    // isNull alone does not prove that the key was saved; has does, as a stored null counts as
    // present.
    EXPECT_TRUE(again->has("none"));
    // The loaded object is a new one built from the file, so it is compared by content.
    EXPECT_TRUE(deepEquals(again->get("上次课程"),
                           Value::object({{"课程id", 101}, {"步骤", Value::array({1, 2.5, "三"})}})));
    auto blob = again->get("blob").asByteArray();
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->bytes(), (std::vector<std::uint8_t>{1, 2, 250}));
}

TEST_F(LocalStoreTest, unflushedChangesAreNotOnDisk) {
    {
        auto store = open();
        store->set("a", 1);
        ASSERT_TRUE(store->flush());
        // These two changes come after the flush and are dropped with the store: letting go of it
        // does not write. The file still holds a = 1 and no b.
        store->set("a", 2);
        store->set("b", 3);
    }
    auto again = open();
    EXPECT_EQ(again->get("a").toNumber(), 1);
    EXPECT_FALSE(again->has("b"));
}

TEST_F(LocalStoreTest, openingAHeldStoreGivesTheSameObject) {
    auto first = open();
    auto second = open();
    // Comparing shared pointers compares addresses, so this asks for the very same object, not an
    // equal one.
    EXPECT_EQ(first, second);
    first->set("k", "v");
    EXPECT_EQ(second->get("k").toString(), "v");
    // Name and path together identify a store: the same name under "/sub" is another store.
    EXPECT_NE(open("other"), first);
    EXPECT_NE(open("ff.corvi.app", "/sub"), first);
}

TEST_F(LocalStoreTest, failedFlushIsReportedAndKeepsTheValues) {
    auto store = open();
    store->set("账号密码", "secret");
    // A folder where the file should go: the final rename must fail.
    fs::create_directories(store->file() / "blocker");

    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->get("账号密码").toString(), "secret");
    // The failed flush must also leave alone what stood in its way.
    EXPECT_TRUE(fs::is_directory(store->file() / "blocker"));

    // With the path free, the same store can flush what it kept in memory; set is not called
    // again. The reset below then forces the last open to read the file.
    fs::remove_all(store->file());
    EXPECT_TRUE(store->flush());
    store.reset();
    EXPECT_EQ(open()->get("账号密码").toString(), "secret");
}

TEST_F(LocalStoreTest, valueTheFormatCannotCarryFailsTheFlushAndKeepsTheOldFile) {
    auto store = open();
    store->set("ok", 1);
    ASSERT_TRUE(store->flush());

    // Deeper than any reader accepts.
    Value deep = Value::array();
    // A second handle to the same array, not a copy: setting through inner also grows deep. Each
    // pass puts a new array into the innermost one and steps into it, so 3 passes give [[[[]]]]
    // and 2000 passes give 2001 arrays inside one another.
    Value inner = deep;
    for (int i = 0; i < 2000; ++i) {
        Value next = Value::array();
        inner.set(Value(0), next);
        inner = next;
    }
    store->set("deep", deep);
    EXPECT_FALSE(store->flush());
    // The refused value stays in memory, so the caller can still take it out or try again.
    EXPECT_TRUE(store->has("deep"));

    // No flush follows, so what the reopened store shows is the file of the first flush, which the
    // failed one must not have touched.
    store->remove("deep");
    store.reset();
    auto again = open();
    EXPECT_EQ(again->get("ok").toNumber(), 1);
    EXPECT_FALSE(again->has("deep"));
}

TEST_F(LocalStoreTest, undecodableFileReadsAsEmptyAndIsReplacedByTheNextFlush) {
    tmp.write("storage/#LocalStores/ff.corvi.app.amf3", "\x0a\x0b\x01garbage");
    auto store = open();
    ASSERT_TRUE(store);
    // Content that cannot be decoded is not a failed open: the caller gets a store with no keys,
    // and the file is replaced at the next flush.
    EXPECT_EQ(store->data().length(), 0u);
    store->set("k", 1);
    ASSERT_TRUE(store->flush());
    store.reset();
    EXPECT_EQ(open()->get("k").toNumber(), 1);
}

TEST_F(LocalStoreTest, nonObjectContentReadsAsEmpty) {
    // The first literal is split because a, b and c are hex digits and would otherwise be read as
    // part of the escape before them. The second passes its length of 5 because it ends in a zero
    // byte, where a plain C string would stop.
    const std::string contents[] = {
        std::string("\x06\x07" "abc"),                // the string "abc"
        std::string("\x09\x03\x01\x09\x00", 5),  // an array holding itself (freed, or the leak check says)
    };
    for (const std::string& content : contents) {
        tmp.write("storage/#LocalStores/ff.corvi.app.amf3", content);
        // The store of the pass before is gone by now, so this reads the new content.
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->data().isObject());
        EXPECT_EQ(store->data().length(), 0u);
    }
}

TEST_F(LocalStoreTest, clearEmptiesInPlaceAndDeletesTheFile) {
    auto store = open();
    // A handle taken before the clear. If clear put a new table in place of the old one, this
    // handle would still show "k" and the length check below would fail.
    const Value table = store->data();
    store->set("k", 1);
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(store->clear());
    EXPECT_EQ(table.length(), 0u);
    EXPECT_FALSE(fs::exists(store->file()));
}

TEST_F(LocalStoreTest, removeReportsWhetherTheKeyWasThere) {
    auto store = open();
    store->set("k", 1);
    EXPECT_TRUE(store->remove("k"));
    EXPECT_FALSE(store->remove("k"));
}

TEST_F(LocalStoreTest, storeNamesAndPathsAreConfined) {
    // The path is checked as well as the name: "/a/../../b" goes down one folder and up two, so it
    // would end above the start.
    const std::pair<const char*, const char*> refused[] = {
        {"", "/"},     {".", "/"},          {"..", "/"},     {"a/b", "/"},  {"../x", "/"},
        {"a\\b", "/"}, {"C:x", "/"},        {"x", "/../.."}, {"x", "a\\b"}, {"x", "/a/../../b"},
    };
    // A refused name gives a null pointer, not an empty store, so callers must check before use.
    for (const auto& [name, path] : refused) EXPECT_EQ(open(name, path), nullptr) << name << " at " << path;

    auto nested = open("LSOM", "/a/b");
    ASSERT_TRUE(nested);
    // The parts of the path become folders below "#LocalStores".
    EXPECT_EQ(nested->file(), storage / "#LocalStores/a/b/LSOM.amf3");
    // An empty path means the same place as "/". The ending is added to the whole name, so the
    // dots in "1.0.ff.corvi.app" do not cost it its last part.
    EXPECT_EQ(open("1.0.ff.corvi.app", "")->file(), storage / "#LocalStores/1.0.ff.corvi.app.amf3");
}

TEST_F(LocalStoreTest, anEntryThatCannotBeReadIsMovedAsideAndTheStoreStartsEmpty) {
    const pf::test::BadEntryMaker bad(tmp / "elsewhere");
    const fs::path file = storage / "#LocalStores/ff.corvi.app.amf3";
    for (const pf::test::BadKind kind : pf::test::kAllBadKinds) {
        SCOPED_TRACE(nameOf(kind));
        bad.make(kind, file, ReadLimit::kStore.bytes);
        {
            auto store = open();
            ASSERT_TRUE(store);
            EXPECT_TRUE(store->get("隐私+协议").isUndefined());
            // symlink_status looks at the entry itself. fs::exists would follow a link and report
            // a dangling one, moved aside correctly, as absent.
            EXPECT_TRUE(fs::symlink_status(storage / "#LocalStores/ff.corvi.app.amf3.bad").type() !=
                        fs::file_type::not_found);
            store->set("隐私+协议", 100);
            ASSERT_TRUE(store->flush());
        }
        // Again without following links: a flush that wrote through a link would leave the link
        // standing here and fail.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(open()->get("隐私+协议").toNumber(), 100);
        // Cleared so that the next kind's check cannot pass on the entry this pass moved aside.
        fs::remove_all(storage / "#LocalStores/ff.corvi.app.amf3.bad");
    }
    // The file outside that the link kinds lead to must hold its first content after all the
    // flushes.
    std::ifstream outside(bad.targetOf(file));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), pf::test::BadEntryMaker::kOutsideContent);
}

TEST_F(LocalStoreTest, aStoreFolderThatLeadsOutOfStorageReadsEmptyAndIsNeverWritten) {
    tmp.write("elsewhere/ff.corvi.app.amf3", "");
    fs::create_directories(storage);
    fs::create_directory_symlink(tmp / "elsewhere", storage / "#LocalStores");
    // Opening succeeds although the folder leads outside; it is the flush that refuses, and it
    // reports this by returning false.
    auto store = open();
    ASSERT_TRUE(store);
    store->set("a", 1);
    EXPECT_FALSE(store->flush());
    // The planted file was empty, so any byte here would have been written through the link.
    EXPECT_EQ(tmp.read("elsewhere/ff.corvi.app.amf3"), "");
}

TEST_F(LocalStoreTest, openingAStoreRemovesTheTemporaryFilesOfKilledFlushes) {
    // The name carries this test's own PID, which is alive, so a sweep that spared the files of
    // running processes would leave it behind.
    const std::string stale = "#LocalStores/.ff.corvi.app.amf3.tmp-" + std::to_string(::getpid()) + "-3";
    tmp.write("storage/" + stale, "half a table");
    ASSERT_TRUE(open());
    EXPECT_FALSE(fs::exists(storage / stale));

    const std::string staleSecret = "#ProtectedStores/.keys.amf3.tmp-" + std::to_string(::getpid()) + "-4";
    tmp.write("storage/" + staleSecret, "half a secret");
    ASSERT_TRUE(ProtectedStore::open(storage, "keys"));
    EXPECT_FALSE(fs::exists(storage / staleSecret));
}

TEST_F(LocalStoreTest, aProtectedStoreThatCannotBeReadIsMovedAsideAndStartsEmpty) {
    const pf::test::BadEntryMaker bad(tmp / "elsewhere");
    for (const pf::test::BadKind kind : pf::test::kAllBadKinds) {
        SCOPED_TRACE(nameOf(kind));
        bad.make(kind, storage / "#ProtectedStores/keys.amf3", ReadLimit::kStore.bytes);
        auto store = ProtectedStore::open(storage, "keys");
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->has("账号密码"));
        // No flush is called here: once set returns true, the file must already stand at its path,
        // as the next line checks.
        ASSERT_TRUE(store->set("账号密码", {1, 2, 3}));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(storage / "#ProtectedStores/keys.amf3")));
    }
}

}  // namespace
}  // namespace pf::io
