// The login screen against the test game server: the login as the server
// receives it, the stored record and the first scene by product; the
// platform hook and the automatic login after an update's restart; and the
// ways it must never stay busy: a failed login, an update that fails, an
// update whose answer never comes, and a login that overlaps another.
#include <gtest/gtest.h>

#include "HallFixture.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/util/LSOManager.h"
#include "hall/View_Home.h"
#include "hall/View_Login_Plus.h"
#include "net/NetMessageModel.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Fn.h"
#include "support/Pump.h"
#include "ui/LoadingSmall.h"
#include "ui/MyViewAllCompsController.h"

namespace {

using pf::Fn;
using pf::Value;

// The launcher's platform object as far as the login uses it: its hook calls
// the continuation back at once and is counted.
class CountingPlatform : public pf::Host {
public:
    int logins = 0;
    std::string_view className() const override { return "PlatForm_AND"; }
    bool hasProperty(std::string_view name) const override { return name == "onLogin"; }
    Value callMethod(std::string_view name, std::span<const Value> args) override {
        if (name != "onLogin") return pf::Host::callMethod(name, args);
        ++logins;
        Tool_Function::onRunFunction(args.empty() ? Value::null() : args[0]);
        return Value();
    }
};

class LoginScreenTest : public HallFixture {
protected:
    void open() {
        login = View_Login_Plus::create();
        MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(login)));
    }
    bool reachesNextScreen() {
        return runUntil([this] { return sceneName() != "View_Login_Plus" && !sceneName().empty(); });
    }
    std::shared_ptr<View_Login_Plus> login;
};

TEST_F(LoginScreenTest, logsInWithTheDeviceNumberAndOpensTheProductsFirstScene) {
    struct Case {
        const char* product;
        const char* scene;
        const char* argument;
    };
    for (const Case c : {Case{"Ziver拼音", "View_Map", "拼音"}, Case{"Ziver算术", "View_Map", "数学"},
                         Case{"别的产品", "View_Home", ""}}) {
        SCOPED_TRACE(c.product);
        Config::NameProgram = c.product;
        const std::size_t before = requests(100).size();
        open();
        ASSERT_TRUE(reachesNextScreen());
        EXPECT_EQ(sceneName(), c.scene);
        EXPECT_EQ(sceneArgument(), c.argument);
        const auto logins = requests(100);
        ASSERT_EQ(logins.size(), before + 1);
        EXPECT_EQ(logins.back().get("账号").toString(), "5150:4242");
        EXPECT_EQ(logins.back().get("密码").toString(), "");
        ASSERT_TRUE(PlayerDefault::readStoredLogin());
        EXPECT_EQ(PlayerDefault::readStoredLogin()->account, "5150:4242");
        EXPECT_EQ(PlayerDefault::readStoredLogin()->password, "");
        EXPECT_TRUE(LSOManager::get("isRegist").toBoolean());
        EXPECT_TRUE(View_Home::isTmp);
        EXPECT_EQ(LoadingSmall::countNum, 0);
        EXPECT_EQ(login->stage(), View_Login_Plus::Stage::Done);
        if (auto gate = std::string(c.scene); gate == "View_Home") {
            EXPECT_EQ(MySceneManager::Scene().asHost<View_Home>()->swfName(), "SWF_HallTmp");
        }
        // The next login of the run goes out again.
        NetMessageModel::getInstance().isLogin = false;
    }
}

TEST_F(LoginScreenTest, theStartButtonNeverShowsAndTheTipGoesAfterTheLogin) {
    holdUpdates = true;
    open();
    ASSERT_TRUE(runUntil([this] { return updateAttempts == 1; }));
    auto start = login->sprView()->getChildByName("btn_开始");
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->visible());
    EXPECT_FALSE(login->sprView()->getChildByName("combo_1")->visible());
    EXPECT_EQ(LoadingSmall::countNum, 1);
}

TEST_F(LoginScreenTest, aStoredAutoLoginSkipsThePlatformHookOnceAndIsDeleted) {
    auto platform = std::make_shared<CountingPlatform>();
    Config::PF = Value(std::static_pointer_cast<pf::Host>(platform));
    LSOManager::put("needAutoLogin", Value(true));
    open();
    ASSERT_TRUE(reachesNextScreen());
    EXPECT_EQ(platform->logins, 0);
    EXPECT_FALSE(LSOManager::has("needAutoLogin"));

    NetMessageModel::getInstance().isLogin = false;
    open();
    ASSERT_TRUE(reachesNextScreen());
    EXPECT_EQ(platform->logins, 1);
}

TEST_F(LoginScreenTest, aNewPlayerIsMarkedAndAKnownOneIsLeftAsItWas) {
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh);
        server.answer(100, fresh ? R"({"结果": true, "新玩家": true})" : R"({"结果": true})");
        PlayerMain::getPlayer().isRegist = false;
        NetMessageModel::getInstance().isLogin = false;
        open();
        ASSERT_TRUE(reachesNextScreen());
        EXPECT_EQ(PlayerMain::getPlayer().isRegist, fresh);
    }
}

TEST_F(LoginScreenTest, aFailedLoginAlertsTheReasonAndItsOkLogsInAgainByTap) {
    server.answer(100, R"({"结果": false, "失败原因": "服务器维护中"})");
    open();
    ASSERT_TRUE(runUntil([this] { return !alertText().empty(); }));
    EXPECT_EQ(alertText(), "登录失败！服务器维护中");
    EXPECT_EQ(login->stage(), View_Login_Plus::Stage::Alerting);

    server.answer(100, R"({"结果": true})");
    tapAlertOk();
    ASSERT_TRUE(reachesNextScreen());
    EXPECT_EQ(requests(100).size(), 2u);
    EXPECT_EQ(sceneName(), "View_Map");
    EXPECT_EQ(LoadingSmall::countNum, 0);
}

TEST_F(LoginScreenTest, aSilentServerEndsInTheNoAnswerAlertNotABusyScreen) {
    pf::test::GameServer::Faults faults;
    faults.silent = true;
    server.setFaults(faults);
    open();
    // The channel's reply wait (8 s) answers with the local failure.
    ASSERT_TRUE(runUntil([this] { return !alertText().empty(); }, 1200));
    EXPECT_EQ(alertText(), "登录失败！无法连接到服务器");

    // Whatever becomes of the retry, the screen alerts again within the
    // login's wait instead of staying busy.
    tapAlertOk();
    EXPECT_TRUE(alertText().empty());
    ASSERT_TRUE(runUntil([this] { return !alertText().empty(); }, View_Login_Plus::kLoginWaitFrames + 60));
    EXPECT_EQ(alertText(), "登录失败！无法连接到服务器");
}

TEST_F(LoginScreenTest, aFailedUpdateAlertsAndItsOkRunsTheLoginAndTheUpdateAgain) {
    // Five failed attempts end the gate with its own alert.
    View_update::attempt = [this](MyResourceVersion::UpdateEnd end, MyResourceVersion::SizePrompt, int, const Value&) {
        ++updateAttempts;
        if (updateAttempts <= View_update::kMaxAttempts) end(Value("网络连接失败！"));
        else end(Value::object({{"更新", Value::array()}, {"删除", Value::array()}}));
    };
    open();
    ASSERT_TRUE(runUntil([this] { return !alertText().empty(); }));
    EXPECT_EQ(alertText(), View_update::kFailText);
    EXPECT_EQ(sceneName(), "View_Login_Plus");

    NetMessageModel::getInstance().isLogin = false;
    tapAlertOk();
    ASSERT_TRUE(reachesNextScreen());
    EXPECT_EQ(requests(100).size(), 2u);
    EXPECT_EQ(updateAttempts, View_update::kMaxAttempts + 1);
    EXPECT_TRUE(alertText().empty());
}

TEST_F(LoginScreenTest, anUpdateThatNeverAnswersIsGivenUpWithAnAlertAndItsLateAnswerIsIgnored) {
    holdUpdates = true;
    open();
    ASSERT_TRUE(runUntil([this] { return updateAttempts == 1; }));
    step(View_Login_Plus::kUpdateWaitFrames - 2);
    EXPECT_TRUE(alertText().empty());
    ASSERT_TRUE(runUntil([this] { return !alertText().empty(); }, 10));
    EXPECT_EQ(alertText(), View_update::kFailText);

    // The lost answer arrives after all: nothing happens.
    heldUpdates.front()(Value::object({{"更新", Value::array()}, {"删除", Value::array()}}));
    step(2);
    EXPECT_EQ(sceneName(), "View_Login_Plus");

    holdUpdates = false;
    tapAlertOk();
    ASSERT_TRUE(reachesNextScreen());
    EXPECT_EQ(updateAttempts, 2);
    EXPECT_EQ(LoadingSmall::countNum, 0);
}

TEST_F(LoginScreenTest, aLoginThatOverlapsAnotherJoinsItAndTheScreenGoesOn) {
    pf::test::GameServer::Faults faults;
    faults.hold = true;
    server.setFaults(faults);
    int otherAnswers = 0;
    PlayerMain::getPlayer().LoginName = "5150:4242";
    // The channel's reconnect login is under way when the screen asks.
    NetMessageModel::getInstance().onStaticLogin(PlayerMain::getPlayer().getLoginData(),
                                                 Value(Fn::make([&otherAnswers](const Value&) { ++otherAnswers; })),
                                                 true);
    open();
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    step(5);
    server.setFaults({});
    server.releaseHeld();
    // The held reply comes back in real time: wait for it with the clock
    // still, so no wait of the channel runs out meanwhile.
    ASSERT_TRUE(pf::test::waitUntil(runtime, [&otherAnswers] { return otherAnswers != 0; }));
    ASSERT_TRUE(reachesNextScreen());
    EXPECT_EQ(otherAnswers, 1);
    EXPECT_EQ(requests(100).size(), 1u);
    EXPECT_EQ(LoadingSmall::countNum, 0);
}

}  // namespace
