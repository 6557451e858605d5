// The update the local game server offers with --offer-update, from the
// content build's own folder, taken by the app's updater: a newer group 0
// text and the main module, signed with the test key, stored and recorded;
// without the offer nothing is offered, and an offer whose file is missing
// stops the server with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "LocalGameServer.h"
#include "NetTestFixture.h"
#include "net/MyResourceVersion.h"
#include "net/Net_UpdataSource.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Array.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"
#include "support/BuiltFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OfferedUpdateTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        savedRoots = pf::io::Files::instance().roots();
        pf::io::Files::instance().setRoots(pf::io::Roots(app.path(), storage.path()));
        Net_UpdataSource::time超时 = 60;
        MyResourceVersion::instance = nullptr;
    }
    void TearDown() override {
        MyResourceVersion::instance = nullptr;
        Net_UpdataSource::cancelAll();
        Net_UpdataSource::time超时 = 5;
        pf::io::Files::instance().setRoots(savedRoots);
        NetTestFixture::TearDown();
        server.reset();
    }

    void open(const fs::path& content, bool offer) {
        std::string error;
        server = LocalGameServer::open(content, [](const std::string&) {}, error, offer);
        ASSERT_TRUE(server) << error;
        NetMessageModel::getInstance();
        NetMessageModel::Dic->name = "正式";
        NetMessageModel::Dic->ip = "127.0.0.1";
        NetMessageModel::Dic->port_http = server->httpPort();
    }

    pf::test::TempDir app, storage;
    pf::io::Roots savedRoots;
    std::unique_ptr<LocalGameServer> server;
};

TEST_F(OfferedUpdateTest, theBuiltContentOffersANewerTextAndTheSignedMainModule) {
#if defined(__SANITIZE_ADDRESS__)
    // Sanitizer builds put no module into the server's offered update (an
    // instrumented module is many times the size of the real one).
    GTEST_SKIP() << "no offered module in a sanitizer build";
#endif
    open(PF_SERVER_CONTENT_DIR, true);
    const std::vector<std::uint8_t> module = pf::test::BuiltFile::read(PF_PACKAGED_MAIN_MODULE);
    const Value result = checkUpdate();
    ASSERT_TRUE(result.isObject()) << result.toString();
    EXPECT_EQ(ids(result.get("更新")), (std::vector<std::string>{"Main", "updateNote"}));
    auto& store = MyResourceVersion::getInstance();
    EXPECT_EQ(store.getVertion("Main"), 2);
    EXPECT_EQ(store.getVertion("updateNote"), 2);
    EXPECT_EQ(readFile(storage.path() / "updateNote.txt"), "本地更新 2");
    // The stored module is the one the build made, its signature checked on the way.
    const auto stored = pf::io::Files::instance().read(pf::io::Root::Storage, "Main.swf");
    ASSERT_TRUE(stored);
    const auto payload = pf::classic::StoredFile::read(*stored);
    ASSERT_TRUE(payload);
    EXPECT_TRUE(std::equal(payload->begin(), payload->end(), module.begin(), module.end()));
    EXPECT_TRUE(fs::exists(storage.path() / "Main.swf.sig"));
    // Up to date now: the next check fetches nothing.
    MyResourceVersion::instance = nullptr;
    EXPECT_TRUE(ids(checkUpdate().get("更新")).empty());
}

TEST_F(OfferedUpdateTest, withoutTheOfferTheBuiltContentOffersNothing) {
    open(PF_SERVER_CONTENT_DIR, false);
    const Value result = checkUpdate();
    EXPECT_TRUE(ids(result.get("更新")).empty()) << result.toString();
    EXPECT_EQ(MyResourceVersion::getInstance().getVertion("Main"), 0);
}

TEST_F(OfferedUpdateTest, anOfferWhoseFileIsMissingOrNotPlainStopsTheServer) {
    const fs::path source = PF_SERVER_CONTENT_DIR;
    struct Case {
        const char* update;
        const char* reason;
    } cases[] = {
        {R"([{"id":"Main","type":"AS_Swf","version":2,"group":0,"file":"Gone.swf"}])", "files/Gone.swf is missing"},
        {R"([{"id":"x","type":"txt","version":2,"group":0,"file":"../course.json"}])", "plain file name"},
        {R"({"id":"x"})", "a list of resources"},
    };
    for (const Case& c : cases) {
        pf::test::TempDir content;
        for (const char* name : {"course.json", "player.json", "resources.json"})
            content.write(name, readFile(source / name));
        content.write("update.json", c.update);
        std::string error;
        EXPECT_FALSE(LocalGameServer::open(content.path(), [](const std::string&) {}, error, true)) << c.update;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Without the offer the same folder serves.
        EXPECT_TRUE(LocalGameServer::open(content.path(), [](const std::string&) {}, error, false)) << error;
    }
}

}  // namespace
