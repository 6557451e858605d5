// The player service against the test game server: the heartbeat on the
// virtual clock (only while active, never after the service is dropped),
// the pushes reaching their handlers and bus events (static data, messages,
// announcements, popups), popup code run only when approved, learning
// records and the progress questions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "bundle/layers/LayerManager.h"
#include "core/MyEventManagerOne.h"
#include "core/tools/Tool_Function.h"
#include "net/NetCoreHooks.h"
#include "net/NetSettings.h"
#include "net/SData.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Sha256.h"
#include "script/MyAscriptClass.h"
#include "script/Script.h"
#include "ui/AlertSmall.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicOverlayLayer.h"

namespace {

using pf::Fn;
using pf::Value;

std::string json(const Value& v) { return pf::Json::stringify(v).value_or(""); }

// A popup class whose functions report through MAC's HTTP sender.
const std::string kPopup =
    "class Pop{ function init(a){ } function runFunction(name, args){"
    " if (name == \"onRunF\") { MAC.onSendHttp(\"onRunF\", args[0]); } else { MAC.onSendHttp(name, 0); } }"
    " function destroyF(){ MAC.onSendHttp(\"destroyF\", 0); } }";

class PlayerServiceTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        AlertWindow::restoreDefaults();
        AlertSmall::restoreDefaults();
        parser::Script::resetCaches();
        parser::Script::init(Value());
        MyAscriptClass::httpSender = [this](const std::string& url, const Value& data) {
            ran.push_back(url + ":" + data.toString());
        };
        SData_Chat::instance.reset();
    }
    void TearDown() override {
        MyAscriptClass::httpSender = nullptr;
        PlayerMain::MC_GonggaoAni = Value::null();
        AlertWindow::restoreDefaults();
        AlertSmall::restoreDefaults();
        LayerManager::getInstence().topLayer.reset();
        SData_Chat::instance.reset();
        NetTestFixture::TearDown();
    }
    std::size_t count(pf::test::GameServer& server, int number) {
        std::size_t n = 0;
        for (const auto& r : server.requests()) n += r.number == number ? 1 : 0;
        return n;
    }
    // Sends a marker command and waits until the server has it: commands of
    // one connection arrive in order, so whatever was sent before is there.
    void sentBefore(pf::test::GameServer& server, std::size_t markers) {
        notify(106);
        ASSERT_TRUE(waitFor([&] { return count(server, 106) == markers; }));
    }
    // Five seconds of wall-clock time on the virtual clock.
    void fiveSeconds() { runtime.step(150); }

    std::vector<std::string> ran;
};

TEST_F(PlayerServiceTest, heartbeatEveryFiveSecondsOnlyWhileActiveAndNeverAfterTheServiceIsDropped) {
    pf::test::GameServer server;
    PlayerMain::getPlayer();
    connect(server);
    Config::Active = false;
    fiveSeconds();
    fiveSeconds();
    sentBefore(server, 1);
    EXPECT_EQ(count(server, 2), 0u);
    Config::Active = true;
    fiveSeconds();
    ASSERT_TRUE(waitFor([&] { return count(server, 2) == 1; }));
    const auto beat = server.requests().back();
    EXPECT_EQ(beat.number, 2);
    EXPECT_EQ(beat.sequence, 0);
    EXPECT_FALSE(beat.hasBody);
    fiveSeconds();
    ASSERT_TRUE(waitFor([&] { return count(server, 2) == 2; }));
    // A heartbeat from the server is the channel's business: it answers.
    server.push({2, ""});
    ASSERT_TRUE(waitFor([&] { return count(server, 2) == 3; }));
    PlayerMain::getPlayer().destroyF();
    fiveSeconds();
    fiveSeconds();
    sentBefore(server, 2);
    EXPECT_EQ(count(server, 2), 3u);
}

TEST_F(PlayerServiceTest, restartTeardownDropsTheServiceAfterTheChannelAndANewOneListensOnTheNext) {
    NetCoreHooks::install();
    LoginStore::current.reset();
    pf::test::GameServer server;
    PlayerMain::getPlayer();
    const std::weak_ptr<PlayerDefault> first = PlayerDefault::player;
    connect(server);
    CoreHooks::destroySocket();
    EXPECT_EQ(MgsSocket::existingInstance(), nullptr);
    EXPECT_FALSE(PlayerMain::hasPlayer());
    EXPECT_EQ(PlayerDefault::player, nullptr);
    EXPECT_TRUE(first.expired());
    PlayerMain& second = PlayerMain::getPlayer();
    connect(server);
    server.push({101, R"({"uid": 5})"});
    ASSERT_TRUE(waitFor([&] { return second.ID == 5; }));
}

TEST_F(PlayerServiceTest, staticDataAndMessagesReachTheTablesAndTheBus) {
    pf::test::GameServer server;
    PlayerMain& player = PlayerMain::getPlayer();
    player.ID = 9;
    connect(server);
    std::vector<Value> positions;
    const Fn onMessage = Fn::make([&positions](const Value& v) { positions.push_back(v); });
    MainManager::getInstence().MEM->addListenF(std::string(PlayerMain::Event_newMessage), onMessage);
    const Value classBefore = SData_Class::getInstance().Dic;

    server.push({3, R"({"chat": [{"留言id": 1, "昵称": "a"}], "other": 1})"});
    ASSERT_TRUE(waitFor([] { return SData_Chat::getInstance().Arr.length() == 1; }));
    EXPECT_EQ(SData_Class::getInstance().Dic, classBefore);

    server.push({103, R"({"uid": 3, "消息": {"留言id": 42}})"});
    server.push({103, R"({"uid": 9, "消息": {"留言id": 43, "昵称": "me"}})"});
    server.push({103, R"({"uid": 3})"});
    ASSERT_TRUE(waitFor([&] { return positions.size() == 2; }));
    sync(server);
    EXPECT_EQ(positions, (std::vector<Value>{Value(1), Value(0)}));
    const Value chat = SData_Chat::getInstance().Arr;
    ASSERT_EQ(chat.length(), 2u);
    EXPECT_EQ(chat.at(0).get("用户").toString(), "me");
    EXPECT_EQ(chat.at(1).get("用户").toString(), "用户42");
    MainManager::getInstence().MEM->removeListenF(std::string(PlayerMain::Event_newMessage), onMessage);
}

TEST_F(PlayerServiceTest, aMessageForAScreenThatIsGoneReachesNobodyAndLeaksNothing) {
    pf::test::GameServer server;
    PlayerMain::getPlayer();
    connect(server);
    auto screen = std::make_shared<int>(0);
    auto bus = std::make_unique<MyEventManagerOne>();
    bus->addListenerF(std::string(PlayerMain::Event_newMessage),
                      Value(Fn::make([screen](const Value&) { ++*screen; })));
    server.push({103, R"({"消息": {"留言id": 1}})"});
    ASSERT_TRUE(waitFor([&] { return *screen == 1; }));
    const std::weak_ptr<int> watch = screen;
    screen.reset();
    bus->destroyF();
    bus.reset();
    EXPECT_TRUE(watch.expired());
    server.push({103, R"({"消息": {"留言id": 2}})"});
    ASSERT_TRUE(waitFor([] { return SData_Chat::getInstance().Arr.length() == 2; }));
}

TEST_F(PlayerServiceTest, popupCodeRunsOnlyWhenItsDigestIsApproved) {
    pf::test::GameServer server;
    PlayerMain::getPlayer();
    connect(server);
    const std::string codeOnly = json(Value::object({{"纯代码", Value(1)}, {"fun", Value(kPopup)}, {"funName", Value("Pop")}}));
    // Empty list (the default): nothing runs.
    server.push({6, codeOnly});
    sync(server);
    EXPECT_TRUE(ran.empty());
    // Approved: it runs at once; a name that is no identifier never does.
    ASSERT_TRUE(NetSettings::setApprovedPopupScripts(pf::sha256Hex(kPopup)));
    server.push({6, codeOnly});
    ASSERT_TRUE(waitFor([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, std::vector<std::string>{"startF:0"});
    ran.clear();
    server.push({6, json(Value::object({{"纯代码", Value(1)}, {"fun", Value(kPopup)}, {"funName", Value("../Pop")}}))});
    sync(server);
    EXPECT_TRUE(ran.empty());
}

TEST_F(PlayerServiceTest, alertPopupAnswersItsApprovedCodeAndOnlyClosesOtherwise) {
    pf::test::GameServer server;
    PlayerMain::getPlayer();
    connect(server);
    // Inactive, so alerts wait in the queue where their answers can be given.
    Config::Active = false;
    const auto alert = [](const std::string& fun) {
        return json(Value::object({{"内容", Value("hello")}, {"标题", Value("t")}, {"haveNo", Value(true)},
                              {"fun", Value(fun)}, {"funName", Value("Pop")}}));
    };
    ASSERT_TRUE(NetSettings::setApprovedPopupScripts(pf::sha256Hex(kPopup)));
    server.push({6, alert(kPopup)});
    server.push({6, alert(kPopup + " ")});
    ASSERT_TRUE(waitFor([] { return AlertWindow::Arr_Waite.size() == 2; }));
    const AlertWindow::Request approved = AlertWindow::Arr_Waite[0];
    const AlertWindow::Request other = AlertWindow::Arr_Waite[1];
    EXPECT_EQ(approved.str, "hello");
    EXPECT_EQ(approved.viewText.get("title").toString(), "t");
    EXPECT_TRUE(approved.haveno);
    Tool_Function::onRunFunction(other.fok, other.okVal);
    EXPECT_TRUE(ran.empty());
    Tool_Function::onRunFunction(approved.fno, approved.noVal);
    Tool_Function::onRunFunction(approved.fok, approved.okVal);
    EXPECT_EQ(ran, (std::vector<std::string>{"onRunF:false", "destroyF:0"}));
    // A popup that is no object is dropped with its debug line.
    server.push({6, "[1]"});
    server.push({6, ""});
    sync(server);
    EXPECT_TRUE(logged("弹窗错误:"));
    EXPECT_EQ(AlertWindow::Arr_Waite.size(), 2u);
    // A toast popup shows only the toast.
    server.push({6, R"({"小弹窗": "short", "内容": "long"})"});
    ASSERT_TRUE(waitFor([] { return AlertSmall::NowMC != nullptr; }));
    EXPECT_EQ(AlertSmall::NowMC->INFO, "short");
    EXPECT_EQ(AlertWindow::Arr_Waite.size(), 2u);
    // Logged in elsewhere: OK alone.
    server.push({6, R"({"内容": "该账号在其他地方登陆"})"});
    ASSERT_TRUE(waitFor([] { return AlertWindow::Arr_Waite.size() == 3; }));
    EXPECT_EQ(AlertWindow::Arr_Waite.back().str, "该账号在其他地方登陆");
    EXPECT_FALSE(AlertWindow::Arr_Waite.back().haveno);
}

TEST_F(PlayerServiceTest, announcementsLeaveByTapOrTimeOnceOnTheirLastFrame) {
    auto classic = pf::classic::Stage::create(runtime);
    LayerManager::getInstence().topLayer = std::make_shared<ClassicOverlayLayer>(classic);
    PlayerMain::MC_GonggaoAni = Value(Fn::make([] {
        auto movie = std::make_shared<pf::classic::MovieClip>(3);
        auto inner = std::make_shared<pf::classic::Sprite>();
        inner->setName("mc");
        auto back = std::make_shared<pf::classic::Sprite>();
        back->setName("_back");
        back->graphics().beginFill(0x204080);
        back->graphics().drawRect(0, 0, 400, 10);
        back->graphics().endFill();
        auto tx = std::make_shared<pf::classic::TextField>();
        tx->setName("tx");
        tx->setBoxSize(400, 100);
        inner->addChild(back);
        inner->addChild(tx);
        movie->addChild(inner);
        return Value(std::static_pointer_cast<pf::Host>(movie));
    }));
    pf::test::GameServer server;
    PlayerMain& player = PlayerMain::getPlayer();
    connect(server);
    server.push({4, R"({"other": 1})"});
    server.push({4, R"({"内容": "one<br>two<br>three"})"});
    server.push({4, R"({"内容": "second"})"});
    ASSERT_TRUE(waitFor([&] { return player.announcementCount() == 2; }));
    auto top = ClassicOverlayLayer::spriteOf(LayerManager::getInstence().topLayer);
    auto* first = dynamic_cast<pf::classic::MovieClip*>(top->getChildAt(0));
    ASSERT_NE(first, nullptr);
    auto* inner = dynamic_cast<pf::classic::DisplayObjectContainer*>(first->getChildByName("mc"));
    auto* tx = dynamic_cast<pf::classic::TextField*>(inner->getChildByName("tx"));
    EXPECT_DOUBLE_EQ(inner->getChildByName("_back")->height(), 20 + tx->textHeight());
    // A tap before the last frame does nothing.
    classic->injectMouseDown(10, 5);
    EXPECT_EQ(player.announcementCount(), 2u);
    runtime.step(3);
    classic->injectMouseDown(10, 5);
    EXPECT_EQ(player.announcementCount(), 1u);
    // The other one leaves 8 s after its last frame, not before.
    runtime.step(200);
    EXPECT_EQ(player.announcementCount(), 1u);
    runtime.step(45);
    EXPECT_EQ(player.announcementCount(), 0u);
    EXPECT_EQ(top->numChildren(), 0);
}

TEST_F(PlayerServiceTest, learningRecordsAndProgressQuestions) {
    pf::test::GameServer server;
    PlayerMain& player = PlayerMain::getPlayer();
    connect(server);
    EXPECT_EQ(player.getTaskStep(5), 0);
    EXPECT_EQ(player.getNowStepOfClass(7), -1);
    server.push({101, R"({"uid": 1, "gameProgress_change": {"7": -5, "8": 0, "9": 3},)"
                      R"( "tasks": {"5": {"step": 100, "time": "2026-01-02"}, "6": 99},)"
                      R"( "dicOjbect": {"a_b_12": {"n": 1}, "x_y_13_z": {"n": 2}}})"});
    ASSERT_TRUE(waitFor([&] { return player.ID == 1; }));
    EXPECT_EQ(player.getNowStepOfClass(7), -1);
    EXPECT_EQ(player.getNowStepOfClass(8), 0);
    EXPECT_EQ(player.getNowStepOfClass(9), 3);
    EXPECT_EQ(player.getNowStepOfClass(10), -1);
    EXPECT_EQ(player.getTaskStep(5), 100);
    EXPECT_EQ(player.getTaskCompTime(5), "2026-01-02");
    EXPECT_EQ(player.getTaskCompTime(6), "");
    EXPECT_EQ(player.getItemByBaseID(13).get("n").toNumber(), 2);
    EXPECT_TRUE(player.getItemByBaseID(14).isNull());
    player.onSendCustomRecord("StartLearn_5");
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    const auto record = server.requests().back();
    EXPECT_EQ(record.number, 108);
    EXPECT_EQ(record.sequence, 0);
    EXPECT_EQ(record.json().get("类型").toString(), "StartLearn_5");
}

TEST_F(PlayerServiceTest, approvedListSettingIsEmptyByDefaultAndRefusesBadDigests) {
    EXPECT_TRUE(NetSettings::approvedPopupScripts().empty());
    EXPECT_FALSE(NetSettings::isApprovedPopupScript(kPopup));
    const std::string digest = pf::sha256Hex(kPopup);
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string text;
        bool accepted;
        std::size_t size;
    };
    const Case cases[] = {
        {" " + upper + " , " + std::string(64, '0'), true, 2},
        {digest + ",", true, 1},
        {digest.substr(1), false, 1},
        {std::string(63, 'a') + "g", false, 1},
        {digest + ",,", false, 1},
        {"", true, 0},
    };
    ASSERT_TRUE(NetSettings::setApprovedPopupScripts(digest));
    for (const Case& c : cases) {
        EXPECT_EQ(NetSettings::setApprovedPopupScripts(c.text), c.accepted) << c.text;
        EXPECT_EQ(NetSettings::approvedPopupScripts().size(), c.size) << c.text;
    }
    ASSERT_TRUE(NetSettings::setApprovedPopupScripts(upper));
    EXPECT_TRUE(NetSettings::isApprovedPopupScript(kPopup));
    EXPECT_FALSE(NetSettings::isApprovedPopupScript(kPopup + " "));
}

}  // namespace
