// The resource update gate against the hot update and the test update
// server, on the virtual clock: up to date, a reply text that only looks
// like a record, retries up to five attempts, the dialog above 0.5 MiB with
// its progress, the failure alert, and the restart after the main module
// was replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "UiFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/util/LSOManager.h"
#include "hall/View_update.h"
#include "net/MgsSocket.h"
#include "net/NetClock.h"
#include "net/MyResourceVersion.h"
#include "net/NetMessageModel.h"
#include "net/Net_UpdataSource.h"
#include "platform/dyn/Fn.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"

namespace {

using pf::Value;
using pf::test::UpdateServer;

std::string at(const std::string& type, const std::string& url, const std::string& name, int x, int y) {
    return UiFixture::place(type, url, name, x, y);
}

}  // namespace

class UpdateGateTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Net_UpdataSource::time超时 = 60;
        Config::NameProgram = "Ziver拼音";
        NetMessageModel::getInstance();
        NetMessageModel::Dic->name = "正式";
        NetMessageModel::Dic->ip = "127.0.0.1";
        NetMessageModel::Dic->port_http = server.port();
        MyResourceVersion::instance = nullptr;
        Config::FunRestart = pf::Fn::make([this] { ++restarts; });

        pf::test::BundleBuilder dialog(View_update::kDialogSwf);
        dialog.picture("img_back", 64, 32, 0xFF204060).sectionJson("img", "img_back", "[0, 0]");
        dialog.picture("img_bar", 200, 20, 0xFF00FF00).sectionJson("img", "img_bar", "[0, 0]");
        dialog.sectionJson("spr", View_update::kDialogSprite,
                           "[" + at("img", "img_back", "back", 0, 0) + ", " + at("img", "img_bar", "pb_1", 540, 400) + "]");
        loadBundle(dialog);

        pf::test::BundleBuilder alert("SWF_Default");
        alert.picture("img_btn", 100, 50, 0xFF20C040).sectionJson("img", "img_btn", "[0, 0]");
        alert.sectionJson("text", "tx_sym", "true");
        alert.sectionJson("spr", "spr_btn", "[" + at("img", "img_btn", "face", 0, 0) + "]");
        alert.sectionJson("spr", "spr_AlertWin", "[" + at("img", "img_btn", "back", 0, 0) + ", " +
                                                     at("spr", "spr_btn", "b1", 400, 400) + ", " +
                                                     at("spr", "spr_btn", "b2", 780, 400) + "]");
        loadBundle(alert);
    }
    void TearDown() override {
        View_update::attempt = nullptr;
        MyResourceVersion::instance = nullptr;
        Net_UpdataSource::cancelAll();
        Net_UpdataSource::time超时 = 5;
        Config::FunRestart = pf::Fn();
        AlertWindow::clearF();
        LoadingSmall::removeF();
        if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
        if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
        NetClock::reset();
        UiFixture::TearDown();
    }

    void put(const std::string& id, const std::string& type, std::size_t bytes, int group = 0) {
        fixtures.write(id + ".bin", std::string(bytes, 'x'));
        UpdateServer::Resource r;
        r.id = id;
        r.type = type;
        r.file = id + ".bin";
        r.group = group;
        r.withSize = true;
        server.put(r);
    }

    std::shared_ptr<View_update> gate(int group = 7, bool restartCheck = false, bool dialog = true) {
        return View_update::create([this](bool ok) { ends.push_back(ok); }, group, restartCheck, dialog);
    }
    bool waitEnd(std::size_t n = 1) {
        return pf::test::waitUntil(runtime, [&] { return ends.size() >= n; });
    }
    bool waitFor(const std::function<bool()>& done) { return pf::test::waitUntil(runtime, done); }
    std::size_t versionAsks() const { return server.resourceRequests("获取版本号").size(); }
    // Reads (and empties) the control trail.
    bool alerted(const std::string& text) {
        trail += MySceneManager::getControllMess();
        return trail.find(text) != std::string::npos;
    }
    std::string trail;

    pf::test::TempDir fixtures;
    UpdateServer server{fixtures.path()};
    std::vector<bool> ends;
    int restarts = 0;
};

TEST_F(UpdateGateTest, upToDateEndsTrueWithoutDialog) {
    auto g = gate();
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_FALSE(g->sprView());
    EXPECT_FALSE(g->parent());
    EXPECT_TRUE(logged("group:7的所有资源已经是最新，不需要更新。"));
    EXPECT_EQ(View_update::running(), 0u);
}

TEST_F(UpdateGateTest, replyTextThatLooksLikeARecordIsAFailedAttempt) {
    server.setVersionReply(R"([1, 2])");
    gate(7, false, false);
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_EQ(versionAsks(), static_cast<std::size_t>(View_update::kMaxAttempts));
}

TEST_F(UpdateGateTest, fourFailuresThenSuccessEndTrue) {
    server.setVersionReply("维护中");
    int attempts = 0;
    View_update::attempt = [&](MyResourceVersion::UpdateEnd end, MyResourceVersion::SizePrompt prompt, int group,
                               const Value& uid) {
        if (++attempts == 5) server.setVersionReply(std::nullopt);
        MyResourceVersion::getInstance().checkUpdate(end, prompt, group, uid);
    };
    auto g = gate();
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(g->reTryCount(), 4);
    EXPECT_EQ(versionAsks(), 5u);
}

TEST_F(UpdateGateTest, largeDownloadShowsTheDialogOnTopWithItsProgress) {
    put("lesson7", "txt", 600 * 1024, 7);
    LoadingSmall::showF(Value("检查更新"));
    std::shared_ptr<View_update> g;
    std::vector<double> shown;
    bool onTop = false;
    pf::Fn watch = pf::Fn::make([&](const Value&) {
        onTop = g && g->sprView() && g->parent() == LayerGpuManager::instance->LayerTop.get();
        shown.push_back(g ? g->shownRatio() : -1);
    });
    bus().addListenF(MyResourceVersion::EVENT_Progress, watch);
    g = gate();
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_TRUE(onTop) << "the dialog stood on the top layer while downloading";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(g->shownRatio(), 1);
    EXPECT_TRUE(logged("开始更新 size:0.59mb"));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.rfind("group:7  更新完成!  {", 0) == 0; }));
    EXPECT_FALSE(g->parent()) << "the gate leaves at its end";
    bus().removeListenF(MyResourceVersion::EVENT_Progress, watch);
}

TEST_F(UpdateGateTest, halfAMebibyteOrLessShowsNoDialogForGood) {
    put("small", "txt", 512 * 1024, 7);
    auto g = gate();
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_FALSE(g->showSprite());
    EXPECT_FALSE(g->parent());
    EXPECT_TRUE(logged("开始更新 size:0.50mb"));
}

TEST_F(UpdateGateTest, fiveFailuresWithTheDialogEndFalseAfterTheAlert) {
    server.setVersionReply("维护中");
    gate();
    ASSERT_TRUE(waitFor([&] { return alerted(std::string("AlertWin-showF:") + View_update::kFailText); }));
    EXPECT_TRUE(ends.empty()) << "false comes with the alert's OK";
    EXPECT_EQ(versionAsks(), 5u);
    EXPECT_EQ(View_update::running(), 0u);
    ASSERT_TRUE(stepUntil([] { return AlertWindow::Instance != nullptr; }, 30));
    AlertWindow::Instance->clickF(0);
    EXPECT_EQ(ends, std::vector<bool>{false});
}

TEST_F(UpdateGateTest, mainModuleUpdateInGroupZeroRestartsWithoutEnding) {
    put("Main", "AS_Swf", 64, 0);
    gate(0, true);
    ASSERT_TRUE(waitFor([&] { return restarts > 0; }));
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(LSOManager::get(View_update::kAutoLoginKey).toBoolean());
}

TEST_F(UpdateGateTest, sameUpdateWithoutRestartCheckEndsTrue) {
    put("Main", "AS_Swf", 64, 0);
    gate(0, false);
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(restarts, 0);
}

TEST_F(UpdateGateTest, gatesStartedTogetherEachEndOnce) {
    put("lesson8", "txt", 10, 8);
    gate(8, false, false);
    gate(9, false, false);
    ASSERT_TRUE(waitEnd(2));
    step(10);
    EXPECT_EQ(ends, (std::vector<bool>{true, true}));
}
