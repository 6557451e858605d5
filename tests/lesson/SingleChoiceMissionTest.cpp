// A single-choice mission played by a recorded touch script in the host,
// headless, with the step reported to the test game server: a wrong choice
// reports the failure and shakes, the right one ticks, flies the stars and
// completes the step with command 102, and the host goes on to the next
// mission or the pass window. Missions that cannot be solved and lessons
// with more games than star places end in a log line, never a dead screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "LessonFixture.h"
#include "core/CoreHooks.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "lesson/ClickTool.h"
#include "lesson/GameEvents.h"
#include "lesson/MyGame_SingleSelect.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/BitmapData.h"
#include "ui/BTN_Gpu.h"

namespace {

// 9001 and 9002 give no "answers" and a tap on btn_1 solves them, while the empty list in 9003
// makes that mission unsolvable and 9004 needs both buttons. Only 9001 has a "音效" entry, so an
// empty soundTitle is how a test tells the second mission from the first.
const char* kMissions = R"({
  "9001": {"类型": "单选", "title": "找出 a", "音效": "title_9001", "数据": {"swf": "SWF_t1"}},
  "9002": {"类型": "单选", "title": "再找 a", "数据": {"swf": "SWF_t1"}},
  "9003": {"类型": "单选", "title": "找不到", "数据": {"swf": "SWF_t1", "answers": []}},
  "9004": {"类型": "单选", "title": "两个", "数据": {"swf": "SWF_t1", "answers": ["btn_1", "btn_2"]}}
})";

// btn_1 stands at (300, 300) and btn_2 at (600, 300), each 120 × 120.
const char* kWrongThenRight = R"(# wrong choice, then the right one
0 press 660 360
1 release 660 360
3 mark shaking
40 press 360 360
41 move 362 361
42 release 362 361
44 mark ticking
)";

}  // namespace

// Adds two lookups on the fixture's host. Both read the host afresh on each call, so they follow
// it when it changes from one mission's game to the next.
class SingleChoiceMissionTest : public LessonFixture {
protected:
    // The cast gives null both when the host has no game and when the game is of another kind, so
    // ASSERT_TRUE(game()) checks for the two at once.
    std::shared_ptr<MyGame_SingleSelect> game() const {
        return std::dynamic_pointer_cast<MyGame_SingleSelect>(host->game());
    }
    // Searches the whole list of sounds played so far: it tells that a sound was played at some
    // time, not when or how often.
    bool played(const std::string& sound) const {
        const auto& s = host->soundsPlayed();
        return std::find(s.begin(), s.end(), sound) != s.end();
    }
};

// Starts at step 0 of two. The script taps btn_2 first and btn_1 from frame 40, when the shake
// must be over; the marks at frames 3 and 44 check the state in between. After that the test
// follows the completion to the server and on to mission 9002.
TEST_F(SingleChoiceMissionTest, wrongShakesAndFailsRightFliesStarsAndCompletesTheStepOnTheServer) {
    setLesson("[9001, 9002]", kMissions, 0);
    openHost();
    ASSERT_EQ(count(GameEvents::Start), 1);
    ASSERT_TRUE(game());
    EXPECT_EQ(game()->soundTitle, "title_9001");
    ASSERT_EQ(host->starMcs().size(), 3u);
    EXPECT_TRUE(host->starMcs()[0]->visible() && host->starMcs()[1]->visible());
    EXPECT_FALSE(host->starMcs()[2]->visible()) << "two games, two stars";
    EXPECT_GT(host->starMcs()[0]->y(), host->starMcs()[1]->y()) << "the lowest star is the first game's";

    // Taken before the script runs, so that both marks look at the same button and can compare its
    // x with the resting place, 600.
    auto wrong = game()->choice("btn_2");
    std::vector<std::filesystem::path> shots;
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    // Must stop the test here, as the next line reads the gpu through this pointer.
    ASSERT_NE(layer, nullptr);
    auto screenshot = pf::test::TouchScript::screenshots(layer->gpu(), dir.path(), &shots);
    // The screenshot comes first at each mark, so shots[0] belongs to "shaking" and shots[1] to
    // "ticking".
    play(kWrongThenRight, [&](const std::string& mark) {
        screenshot(mark);
        if (mark == "shaking") {
            EXPECT_EQ(count(GameEvents::StepFailed), 1);
            EXPECT_TRUE(played("cuowu"));
            EXPECT_NE(wrong->x(), 600) << "the wrong choice shakes";
            EXPECT_TRUE(ClickTool::ins().isShaking(wrong.get()));
            EXPECT_TRUE(game()->busy());
        }
        // Frame 44 is two frames after the release at 42: the choice has been taken, but Complete
        // is sent only once the tick has ended.
        if (mark == "ticking") {
            EXPECT_EQ(wrong->x(), 600) << "back at its place after the shake";
            EXPECT_EQ(count(GameEvents::Complete), 0) << "the tick plays first";
        }
    });
    // An ASSERT, because shots[1] is read below.
    ASSERT_EQ(shots.size(), 2u) << "a screenshot at each mark";
    // The tick (green) stands over the right choice in the second screenshot.
    auto ticking = pf::gpu::BitmapData::load(shots[1]);
    ASSERT_TRUE(ticking);
    // The mask drops the alpha byte, so only the colour is compared. The point is the middle of
    // btn_1: 300 + 120 / 2 = 360 on both axes.
    EXPECT_EQ(ticking->getPixel32(360, 360) & 0xFFFFFF, 0x00C000u);
    ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 60));
    EXPECT_EQ(count(GameEvents::StepFailed), 1);
    EXPECT_TRUE(host->flying()) << "the star flight runs";
    EXPECT_TRUE(host->busy());
    EXPECT_TRUE(host->starDone(0));
    EXPECT_TRUE(played("zhengque"));

    // Waits for two requests, since the second one is sent only after the reply to the first.
    ASSERT_TRUE(waitFor([&] { return requests102().size() >= 2; }));
    auto sent = requests102();
    EXPECT_EQ(sent[0].get("操作").toString(), "完成步骤");
    EXPECT_EQ(sent[0].get("课程id").toInt32(), 101);
    EXPECT_EQ(sent[0].get("步骤").toInt32(), 0);
    // The reply and the voice's end bring the next step: the lesson goes on.
    EXPECT_EQ(sent[1].get("操作").toString(), "开始课程");
    EXPECT_EQ(sent[1].get("步骤").toInt32(), 1);
    // The title of 9001 is not empty, so an empty one shows that 9002 has taken its place. The
    // null check comes first because the condition is polled while the games change over.
    ASSERT_TRUE(waitFor([&] { return game() && game()->soundTitle.empty() && !host->busy(); }));
    EXPECT_EQ(nowStep, 1);
    EXPECT_EQ(requests102().size(), 2u) << "one completion per solved mission";
}

// Starts at index 1, the last of the two missions, so solving it brings nowStep to 2, the number
// of missions. Star 0 counts as done although its game was not played in this run.
TEST_F(SingleChoiceMissionTest, lastStepShowsThePassWindow) {
    setLesson("[9001, 9002]", kMissions, 1);
    openHost();
    ASSERT_TRUE(game());
    play("0 press 360 360\n1 release 360 360\n");
    ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 80));
    ASSERT_TRUE(waitFor([&] { return host->passWindow() != nullptr; }));
    EXPECT_TRUE(played("tongguanyinyue"));
    EXPECT_EQ(nowStep, 2);
    EXPECT_TRUE(host->starDone(0) && host->starDone(1));
    // Only the completion: no lesson start after the last step.
    EXPECT_EQ(requests102().size(), 1u);
    play("0 press 530 320\n1 release 530 320\n");
    EXPECT_EQ(mapOpened, 1) << "no lesson 102 in the table: OK goes back to the map";
}

// The back key on the pass window goes back to the map, as its map button
// does; it asks no leave question over the window.
TEST_F(SingleChoiceMissionTest, theBackKeyOnThePassWindowGoesBackToTheMap) {
    int asked = 0;
    // Counts the questions and never calls the answer function, so a leave question could not lead
    // to the map by itself.
    CoreHooks::askAlert = [&](const std::string&, std::function<void(bool)>) { ++asked; };
    setLesson("[9001, 9002]", kMissions, 1);
    openHost();
    ASSERT_TRUE(game());
    play("0 press 360 360\n1 release 360 360\n");
    ASSERT_TRUE(waitFor([&] { return host->passWindow() != nullptr; }));
    ASSERT_FALSE(MySceneManager::Fun_keyboard.isNullish()) << "the window takes the back key";
    // Calls the registered handler directly with the key's value; the map must be open as soon as
    // it returns.
    Tool_Function::onRunFunction(MySceneManager::Fun_keyboard, pf::Value(MySceneManager::kBackKey));
    EXPECT_EQ(mapOpened, 1);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(MySceneManager::Fun_keyboard.isNullish()) << "and gives it back";
}

// Taps btn_2, btn_2 again, then btn_1. The repeat is reported as a failure but does not undo the
// first tap, so btn_1 alone is then enough to complete the step.
TEST_F(SingleChoiceMissionTest, answerListNeedsEveryAnswerOnceInAnyOrder) {
    setLesson("[9004]", kMissions, 0);
    openHost();
    ASSERT_TRUE(game());
    play("0 press 660 360\n1 release 660 360\n");
    // Each round waits until the game is no longer busy before the next tap, so that the tap meets
    // a game ready for it.
    ASSERT_TRUE(stepUntil([&] { return !game()->busy(); }, 80)) << "the tick ends";
    EXPECT_EQ(count(GameEvents::Complete), 0);
    play("0 press 660 360\n1 release 660 360\n", {}, 5);
    EXPECT_EQ(count(GameEvents::StepFailed), 1) << "a choice taken before counts as wrong";
    ASSERT_TRUE(stepUntil([&] { return !game()->busy(); }, 80)) << "the shake ends";
    play("0 press 360 360\n1 release 360 360\n");
    EXPECT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 80));
}

// The failure is reported on opening, before any tap, and Start is not sent. A later tap on btn_1
// changes neither count, while the tap at (40, 30) on the exit button still opens the map.
TEST_F(SingleChoiceMissionTest, unsolvableMissionReportsFailureAndLeavesTheExitWorking) {
    setLesson("[9003]", kMissions, 0);
    openHost();
    ASSERT_TRUE(game());
    EXPECT_TRUE(game()->unsolvable());
    EXPECT_EQ(count(GameEvents::StepFailed), 1);
    EXPECT_EQ(count(GameEvents::Start), 0);
    EXPECT_TRUE(logged("关卡数据无法完成,mid:9003 swf:SWF_t1"));
    play("0 press 360 360\n1 release 360 360\n", {}, 30);
    EXPECT_EQ(count(GameEvents::Complete), 0);
    EXPECT_EQ(count(GameEvents::StepFailed), 1) << "taps no longer count";
    play("0 press 40 30\n1 release 40 30\n");
    EXPECT_EQ(mapOpened, 1);
}

// The host has three star places, indexes 0 to 2, so the fourth game, index 3, has none. The pass
// window must come all the same, which shows that going on does not depend on a flight.
TEST_F(SingleChoiceMissionTest, gameBeyondTheStarPlacesFliesNoStarButReportsItsStep) {
    setLesson("[9002, 9002, 9002, 9001]", kMissions, 3);
    openHost();
    ASSERT_TRUE(game());
    play("0 press 360 360\n1 release 360 360\n");
    ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 80));
    EXPECT_FALSE(host->flying());
    EXPECT_TRUE(logged("没有星星位置可飞,index:3"));
    ASSERT_TRUE(waitFor([&] { return host->passWindow() != nullptr; }));
    ASSERT_EQ(requests102().size(), 1u);
    EXPECT_EQ(requests102()[0].get("步骤").toInt32(), 3);
}

TEST_F(SingleChoiceMissionTest, hostLeftDuringTheStarFlightGoesNoFurther) {
    setLesson("[9001, 9002]", kMissions, 0);
    openHost();
    ASSERT_TRUE(game());
    play("0 press 360 360\n1 release 360 360\n");
    ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 80));
    ASSERT_TRUE(host->flying());
    // Leaves the host in the middle of the flight, after the completion was sent: first off the
    // stage, then destroyed. The fixture's pointer still holds the object, so its state can be
    // read afterwards.
    host->removeFromParent();
    Tool_ObjUtils::destroyF_One(host);
    EXPECT_FALSE(host->flying());
    EXPECT_EQ(host->numChildren(), 0);
    // The completion's reply still comes; nothing starts after it.
    ASSERT_TRUE(waitFor([&] { return completionReplies == 1; }));
    step(60);
    EXPECT_EQ(requests102().size(), 1u);
    EXPECT_EQ(nowStep, 0);
}

// 9999 stands in the lesson but not in the mission table, so the gap shows only when the host goes
// on from the solved first game.
TEST_F(SingleChoiceMissionTest, missingMissionRecordIsReportedAndTheSolvedGameStays) {
    setLesson("[9002, 9999]", kMissions, 0);
    openHost();
    // Holds the game itself, so the comparison further down shows that the host kept this very
    // object and did not build another of the same kind.
    auto solved = game();
    ASSERT_TRUE(solved);
    play("0 press 360 360\n1 release 360 360\n");
    ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 80));
    ASSERT_TRUE(waitFor([&] {
        // Kept in a local so that begin and end come from the same list.
        auto all = server.requests();
        return std::any_of(all.begin(), all.end(), [](const auto& r) { return r.number == 106; });
    }));
    for (const auto& r : server.requests())
        if (r.number == 106) {
            EXPECT_EQ(r.json().get("操作").toString(), "缺少关卡数据");
            EXPECT_EQ(r.json().get("按钮").toString(), "9999");
        }
    EXPECT_EQ(game(), solved);
    EXPECT_FALSE(host->busy());
    play("0 press 40 30\n1 release 40 30\n");
    EXPECT_EQ(mapOpened, 1) << "the exit button still works";
}

TEST_F(SingleChoiceMissionTest, missingFirstMissionAlertsAndBuildsNoGame) {
    setLesson("[9999]", kMissions, 0);
    openHost(10);
    EXPECT_FALSE(host->game());
    EXPECT_NE(MySceneManager::getControllMess().find("AlertWin-showF:没有找到此游戏的配置,mid:9999"), std::string::npos);
}

// Sends Complete by hand, with a function and a star point as its data, instead of solving the
// mission. The host hands that function its own go-on function and stays busy at step 0 until it
// is called, even though the server's reply has come.
TEST_F(SingleChoiceMissionTest, beforeFunctionHoldsTheGoOnUntilItCallsIt) {
    setLesson("[9002, 9002]", kMissions, 0);
    openHost();
    ASSERT_TRUE(game());
    pf::Value goOn;
    int calls = 0;
    // The function writes to goOn and calls by reference, so both are declared before it and live
    // until the test ends.
    pf::Value before = pf::Value(pf::Fn::make([&](const pf::Value& go) {
        ++calls;
        goOn = go;
    }));
    GameEvents::send(GameEvents::Complete,
                     pf::Value::array({before, pf::Value::object({{"x", pf::Value(100)}, {"y", pf::Value(100)}})}));
    ASSERT_TRUE(waitFor([&] { return completionReplies == 1; }));
    step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nowStep, 0) << "the host waits for its before-function";
    EXPECT_TRUE(host->busy());
    // Takes effect at once: nowStep is checked with no frame in between. The second call below
    // must leave it at 1, or a mission would be skipped.
    Tool_Function::onRunFunction(goOn);
    EXPECT_EQ(nowStep, 1);
    Tool_Function::onRunFunction(goOn);
    EXPECT_EQ(nowStep, 1) << "it goes on once";
    EXPECT_EQ(calls, 1);
}

TEST(TouchScriptTest, linesThatCannotBeReadAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {Case{"x press 1 2", "line 1: no frame number"}, Case{"3 press 1 2\n2 release 1 2", "line 2: frames fall"},
                          Case{"1 tap 1 2", "line 1: unknown entry \"tap\""}, Case{"1 move 5", "line 1: touch without a point"},
                          Case{"1 mark", "line 1: mark without a name"}}) {
        std::string error;
        EXPECT_FALSE(pf::test::TouchScript::parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // The comment and the blank line give no entries, which leaves three. Two entries may share
    // frame 2, as only a falling frame number is refused, and a coordinate may have a fraction.
    auto script = pf::test::TouchScript::parse("# a tap\n\n0 press 10 20\n2 release 10.5 20\n2 mark done\n");
    ASSERT_TRUE(script);
    ASSERT_EQ(script->entries().size(), 3u);
    EXPECT_EQ(script->entries()[1].x, 10.5);
    EXPECT_EQ(script->lastFrame(), 2);
}
