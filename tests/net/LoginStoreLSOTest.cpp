// The login store the main module installs, on real files: the stored login
// read back by a later process, its password only ever in the protected
// storage's file, a record of an earlier version cleaned on first read, and
// an unreachable protected storage reported without falling back to the
// plain store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "core/RuntimeDescription.h"
#include "core/util/LSOManager.h"
#include "net/LoginStoreLSO.h"
#include "net/NetCoreHooks.h"
#include "platform/io/Files.h"
#include "platform/io/LocalStore.h"
#include "platform/io/ProtectedStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;

class LoginStoreLSOTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        CoreHooks::describeRuntime = [] { return RuntimeDescription{"WIN 32,0,0,0", "Linux", "com.test.login"}; };
        savedRoots = pf::io::Files::instance().roots();
        fs::create_directories(dir / "app");
        fs::create_directories(storage);
        pf::io::Files::instance().setRoots(pf::io::Roots(dir / "app", storage));
        LSOManager::restoreDefaults();
        NetCoreHooks::install();
    }

    void TearDown() override {
        LSOManager::restoreDefaults();
        pf::io::Files::instance().setRoots(savedRoots);
        NetTestFixture::TearDown();
    }

    // What a new process finds: the app's store closed, every file as it was.
    static void restartProcess() { LSOManager::restoreDefaults(); }

    // Whether any file under `folder` (of app storage) holds `text` as bytes.
    bool anyFileHolds(const char* folder, const std::string& text) const {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(storage / folder, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (bytes.find(text) != std::string::npos) return true;
        }
        return false;
    }
    bool plainFilesHold(const std::string& text) const { return anyFileHolds(pf::io::LocalStore::kFolder, text); }
    bool protectedFilesHold(const std::string& text) const {
        return anyFileHolds(pf::io::ProtectedStore::kFolder, text);
    }

    pf::test::TempDir dir;
    fs::path storage = dir / "storage";
    pf::io::Roots savedRoots;
};

TEST_F(LoginStoreLSOTest, storedLoginReadsBackInALaterProcessWithItsPasswordOnlyInTheProtectedFile) {
    ASSERT_TRUE(std::dynamic_pointer_cast<LoginStoreLSO>(LoginStore::current));
    struct Write {
        const char* account;
        std::string password;
        bool withVer;
    };
    const Write writes[] = {
        {"1712:4455", "口令-k9-秘密", true},
        {"1712:4455", "", false},  // a normal sign-in stores an empty password
        {"guest-2", "908172", false},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.account + (" / " + w.password));
        PlayerDefault::writeStoredLogin(w.account, w.password, w.withVer);
        restartProcess();

        const PlayerDefault record;
        EXPECT_EQ(record.LoginName, w.account);
        EXPECT_EQ(record.LoginPass, w.password);
        const Value plain = LSOManager::get(PlayerDefault::kLoginKey);
        EXPECT_EQ(plain.get(PlayerDefault::kAccountKey), Value(w.account));
        EXPECT_FALSE(plain.has(PlayerDefault::kPasswordKey));
        EXPECT_EQ(plain.has(PlayerDefault::kVerKey), w.withVer);
        EXPECT_TRUE(plainFilesHold(w.account));
        if (!w.password.empty()) {
            EXPECT_FALSE(plainFilesHold(w.password));
            EXPECT_TRUE(protectedFilesHold(w.password));
        }
    }
    EXPECT_FALSE(plainFilesHold("口令-k9-秘密"));
    EXPECT_FALSE(protectedFilesHold("口令-k9-秘密"));
}

TEST_F(LoginStoreLSOTest, passwordAnEarlierVersionLeftInThePlainFileMovesToTheProtectedOneOnFirstRead) {
    const std::string password = "legacy-pass-5521";
    LSOManager::put(PlayerDefault::kLoginKey,
                    Value::object({{PlayerDefault::kAccountKey, "1600:77"}, {PlayerDefault::kPasswordKey, password}}));
    ASSERT_TRUE(plainFilesHold(password));
    restartProcess();

    auto first = PlayerDefault::readStoredLogin();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->password, password);
    EXPECT_FALSE(plainFilesHold(password));
    EXPECT_TRUE(protectedFilesHold(password));

    restartProcess();
    auto again = PlayerDefault::readStoredLogin();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->account, "1600:77");
    EXPECT_EQ(again->password, password);
}

TEST_F(LoginStoreLSOTest, unreachableProtectedStorageIsReportedAndNeverFallsBackToThePlainFile) {
    // A plain file where the protected storage's folder belongs.
    { std::ofstream(storage / pf::io::ProtectedStore::kFolder) << "x"; }
    const std::string password = "no-place-for-me-31";
    EXPECT_FALSE(LoginStore::current->putSecret(PlayerDefault::kLoginKey, password));
    EXPECT_EQ(LoginStore::current->getSecret(PlayerDefault::kLoginKey), std::nullopt);

    PlayerDefault::writeStoredLogin("1800:12", password);
    restartProcess();
    auto stored = PlayerDefault::readStoredLogin();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account, "1800:12");
    EXPECT_EQ(stored->password, "");
    EXPECT_FALSE(plainFilesHold(password));
}

}  // namespace
