// The two local stores on real files: values surviving a restart of the
// process, names across runtime updates with the one-time move of the old
// app store, failed flushes, a store that cannot be opened, and byte-array
// secrets kept out of the plain store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "FilesFixture.h"
#include "platform/dyn/Object.h"
#include "platform/io/LocalStore.h"

namespace {

namespace fs = std::filesystem;

// Drives the static calls of LSOManager and LSOManager_package against real files under the
// fixture's storage folder. Both classes keep their open store and values between calls, so a
// typical test puts values, calls restartProcess and reads again, which makes the second read
// depend on what reached the disk. Old stores are planted through LocalStore directly, past both
// classes, and have to be in place before the app store is next opened, since that is when old
// names are looked for.
class LSOManagerTest : public FilesFixture {
protected:
    // What a new process finds: both stores closed, every file as it was.
    void restartProcess() {
        LSOManager::restoreDefaults();
        LSOManager_package::restoreDefaults();
    }
    // Built from LocalStore's own folder and extension constants, so a test looks at the file the
    // store writes even if those constants change.
    fs::path storeFile(const std::string& name) const {
        return storageDir / pf::io::LocalStore::kFolder / (name + pf::io::LocalStore::kExtension);
    }
    // A store as an earlier build left it.
    void writeOldStore(const std::string& name, const pf::Value& values) {
        // A failed ASSERT_ leaves only this helper, not the test that called it; the failure is
        // still recorded.
        auto store = pf::io::LocalStore::open(name);
        ASSERT_TRUE(store);
        for (const auto& [key, value] : *values.asObject()) store->set(key, value);
        // The flush is checked because the tests that follow depend on the file, not on this
        // handle.
        ASSERT_TRUE(store->flush());
    }
    static unsigned modeOf(const fs::path& path) {
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits. A
        // failed stat gives 0, so a missing file can't pass a comparison with 0600.
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
    }
};

TEST_F(LSOManagerTest, valuesSurviveARestartOfTheProcess) {
    // The name stays empty until a store call has needed it.
    EXPECT_FALSE(LSOManager::NAME().has_value());
    EXPECT_TRUE(LSOManager::put("上次账号", "小明").isUndefined());
    // put hands back the value it replaced: undefined for a new key, then "小明" when "小红" takes its
    // place.
    EXPECT_EQ(LSOManager::put("上次账号", "小红"), pf::Value("小明"));
    LSOManager::put("上次课程", pf::Value::object({{"课程id", 3}, {"步骤", 2}}));
    LSOManager::put("needAutoLogin", true);
    EXPECT_TRUE(LSOManager::del("needAutoLogin"));
    // The result of del tells whether the change was saved, not whether the key existed, so a key
    // never stored also gives true.
    EXPECT_TRUE(LSOManager::del("never stored"));
    EXPECT_TRUE(LSOManager::isSaved());

    restartProcess();
    EXPECT_EQ(LSOManager::get("上次账号"), pf::Value("小红"));
    // The object read back from the file is a new one, so it is compared by content.
    EXPECT_TRUE(deepEquals(LSOManager::get("上次课程"), pf::Value::object({{"课程id", 3}, {"步骤", 2}})));
    EXPECT_FALSE(LSOManager::has("needAutoLogin"));
    EXPECT_TRUE(LSOManager::get("needAutoLogin").isUndefined());
}

TEST_F(LSOManagerTest, storeNamesDoNotChangeWithTheRuntimeVersion) {
    LSOManager::put("PinYinWriteProgress", 7);
    LSOManager_package::put("隐私+协议", 100);
    // The app store adds ".main" to the application id and the launcher store uses the bare id; no
    // runtime version goes into either.
    EXPECT_EQ(*LSOManager::NAME(), std::string(kApplicationId) + ".main");
    EXPECT_EQ(*LSOManager_package::NAME(), kApplicationId);

    // Changed before the restart, so that the names are made again under the new version.
    runtimeVersion = "AND 51,1,3,10";
    restartProcess();
    EXPECT_EQ(LSOManager::get("PinYinWriteProgress"), pf::Value(7));
    EXPECT_EQ(LSOManager_package::get("隐私+协议"), pf::Value(100));
    // Two stores, two files: the launcher's mark is not in the app's table.
    EXPECT_FALSE(LSOManager::has("隐私+协议"));
}

TEST_F(LSOManagerTest, theStoreAnEarlierRuntimeNamedIsMovedOverOnce) {
    const std::string id = kApplicationId;
    writeOldStore("WIN 31,0,0,0." + id, pf::Value::object({{"上次账号", "旧"}, {"isRegist", true}}));
    writeOldStore("WIN 32,0,0,0." + id, pf::Value::object({{"上次账号", "新"}, {"上次课程", 12}}));
    // Both old stores are written within moments of each other. Backdating the first by 48 hours
    // settles which one is the newest.
    fs::last_write_time(storeFile("WIN 31,0,0,0." + id), fs::file_time_type::clock::now() - std::chrono::hours(48));
    // Ends with the id like the old names but has no runtime version in front, so the move must
    // neither read nor delete it.
    writeOldStore("notes." + id, pf::Value::object({{"k", 1}}));
    LSOManager_package::put("隐私+协议", 100);
    restartProcess();

    EXPECT_EQ(LSOManager::get("上次账号"), pf::Value("新"));  // the newest old store
    EXPECT_EQ(LSOManager::get("上次课程"), pf::Value(12));
    // isRegist was only in the older store: the newest store is taken alone, and the old ones are
    // not merged.
    EXPECT_FALSE(LSOManager::has("isRegist"));
    EXPECT_TRUE(logged("已迁移旧版本地存储"));
    // Both old files go, including the one whose values were not used.
    EXPECT_FALSE(fs::exists(storeFile("WIN 31,0,0,0." + id)));
    EXPECT_FALSE(fs::exists(storeFile("WIN 32,0,0,0." + id)));
    EXPECT_TRUE(fs::exists(storeFile("notes." + id)));
    EXPECT_TRUE(fs::exists(storeFile(id)));

    // Once moved, an old-named store that turns up again is left alone.
    LSOManager::put("上次账号", "现在");
    writeOldStore("WIN 33,0,0,0." + id, pf::Value::object({{"上次账号", "又旧"}}));
    restartProcess();
    EXPECT_EQ(LSOManager::get("上次账号"), pf::Value("现在"));
}

TEST_F(LSOManagerTest, onlyRuntimeVersionNamesCountAsEarlierNames) {
    const struct {
        const char* name;
        bool earlier;
    } cases[] = {
        {"WIN 32,0,0,0.app.id", true}, {"AND 50,1,1,2.app.id", true}, {"IOS 33.app.id", true},
        {"app.id", false},             {"app.id.main", false},        {"win 32,0,0,0.app.id", false},
        {"WIN32,0,0,0.app.id", false}, {"WIN x.app.id", false},       {"WIN 32,0,0,0.other.id", false},
    };
    // A name counts when an upper-case platform word, a space, a version starting with a digit, a
    // dot and exactly this id follow each other. "win 32" fails on case, "WIN32" on the missing
    // space, "WIN x" on the version and "other.id" on the id.
    for (const auto& c : cases) EXPECT_EQ(LSOManager::isNameBeforeUpdate(c.name, "app.id"), c.earlier) << c.name;
}

TEST_F(LSOManagerTest, aFlushThatFailsIsReportedAndTheValueKeptForTheNextOne) {
    LSOManager::put("上次账号", "小明");
    fs::remove_all(storageDir / pf::io::LocalStore::kFolder);
    // A plain file now holds the folder's name, so the next flush has nowhere to put the store
    // file.
    tmp.write(std::string("storage/") + pf::io::LocalStore::kFolder, "a file where the folder was");

    logLines.clear();
    LSOManager::put("上次课程", 5);
    EXPECT_FALSE(LSOManager::isSaved());
    EXPECT_TRUE(logged("LSOManager.saveSo"));
    EXPECT_FALSE(LSOManager::saveSO());
    // The flush fails again, yet the key is already gone from memory; the save further down
    // carries the deletion to the file.
    EXPECT_FALSE(LSOManager::del("上次账号"));
    EXPECT_EQ(LSOManager::get("上次课程"), pf::Value(5));  // still in memory

    fs::remove(storageDir / pf::io::LocalStore::kFolder);
    EXPECT_TRUE(LSOManager::saveSO());
    EXPECT_TRUE(LSOManager::isSaved());
    restartProcess();
    // Both changes made while flushing failed are on disk after one good save: the new value is
    // there and the deleted key is not.
    EXPECT_EQ(LSOManager::get("上次课程"), pf::Value(5));
    EXPECT_FALSE(LSOManager::has("上次账号"));
}

TEST_F(LSOManagerTest, aStoreThatCannotBeOpenedKeepsItsValuesInMemory) {
    applicationId = "bad/id";  // not a name a store file can have
    LSOManager::put("上次账号", "小明");
    EXPECT_EQ(LSOManager::get("上次账号"), pf::Value("小明"));
    // Reads work without a store behind them, but isSaved must not claim that the value will
    // outlive the process.
    EXPECT_FALSE(LSOManager::isSaved());
    EXPECT_TRUE(logged("LSOManager.saveSo"));
}

TEST_F(LSOManagerTest, aNameThatCannotBeMadeFallsBackToLSOM) {
    // The exception must stay inside the store call: put still works, under the fallback name.
    CoreHooks::describeRuntime = []() -> RuntimeDescription { throw std::runtime_error("no application id"); };
    LSOManager_package::put("隐私+协议", 100);
    EXPECT_EQ(*LSOManager_package::NAME(), "LSOM");
    EXPECT_TRUE(fs::exists(storeFile("LSOM")));
}

TEST_F(LSOManagerTest, launcherStoreOpensAgainAfterClearF) {
    LSOManager_package::put("隐私+协议", 100);
    // clearF lets go of the open store, not of its values; the next get opens it again by itself.
    LSOManager_package::clearF();
    EXPECT_EQ(LSOManager_package::get("隐私+协议"), pf::Value(100));
}

TEST_F(LSOManagerTest, secretsLiveInAPrivateFileAndNeverInThePlainStore) {
    const std::string secret = "账号:小明;密码:hunter2";
    LSOManager::put("上次账号", "小明");
    EXPECT_TRUE(LSOManager::setItem_Encrypted("账号密码", bytesValue(secret)).isUndefined());
    EXPECT_EQ(textOf(LSOManager::getItem_Encrypted("账号密码")), secret);
    EXPECT_FALSE(LSOManager::has("账号密码"));

    const fs::path secrets = storageDir / "#ProtectedStores" / (std::string(kApplicationId) + ".main.amf3");
    ASSERT_TRUE(fs::exists(secrets));
    EXPECT_EQ(modeOf(secrets), 0600u);
    EXPECT_EQ(modeOf(secrets.parent_path()), 0700u);
    // Looks through the raw bytes of the plain store file, since a has() that answers false would
    // not show a secret left in the file.
    const auto plain = bytesOf(storeFile(std::string(kApplicationId) + ".main"));
    EXPECT_EQ(std::search(plain.begin(), plain.end(), secret.begin(), secret.end()), plain.end());

    restartProcess();
    EXPECT_EQ(textOf(LSOManager::getItem_Encrypted("账号密码")), secret);
    // Setting null removes the secret and returns the value it had.
    EXPECT_EQ(textOf(LSOManager::setItem_Encrypted("账号密码", pf::Value::null())), secret);
    EXPECT_TRUE(LSOManager::getItem_Encrypted("账号密码").isUndefined());
}

TEST_F(LSOManagerTest, aSecretAnEarlierBuildLeftInThePlainStoreIsMovedOnFirstRead) {
    // An ordinary put of a byte array leaves the file as an earlier build did.
    LSOManager::put("账号密码", bytesValue("old secret"));
    restartProcess();
    EXPECT_EQ(textOf(LSOManager::getItem_Encrypted("账号密码")), "old secret");
    EXPECT_FALSE(LSOManager::has("账号密码"));
    // The second restart proves that the removal from the plain store was flushed and did not
    // happen in memory alone.
    restartProcess();
    EXPECT_FALSE(LSOManager::has("账号密码"));
    EXPECT_EQ(textOf(LSOManager::getItem_Encrypted("账号密码")), "old secret");
}

}  // namespace
