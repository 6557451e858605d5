// The course map of the pinyin course from the content pack: nodes, locks
// and stars from the course tables and the player's progress, a node tap that
// starts its lesson with command 102, panning and the camera's memory, the
// star gain of a node whose stars rose, the section row and its jumps, the
// login a map makes for itself, and the exit and report windows.
#include <gtest/gtest.h>

#include <atomic>

#include "CourseMapFixture.h"
#include "app/MainClass.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/map/MyMap.h"
#include "bundle/swf/SwfMovieClip.h"
#include "core/MySceneManager.h"
#include "core/util/LSOManager.h"
#include "hall/CloseProgram.h"
#include "hall/Hall_ClassOne.h"
#include "hall/ReportWindow.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "ui/AlertWindow.h"
#include "ui/MyViewAllCompsController.h"

namespace {

using pf::Value;

class CourseMapTest : public CourseMapFixture {
protected:
    int frameOf(int node, int star) const { return map->Arr_one.at(node)->dicMc.at(star)->currentFrame(); }
    std::string sceneName() const {
        auto scene = MySceneManager::Scene().asHost<pf::Host>();
        return scene ? std::string(scene->className()) : std::string();
    }
    void tapAlertOk() {
        ASSERT_TRUE(AlertWindow::Instance);
        step(10);  // the pop-in
        tapButton("b1", LayerGpuManager::instance.get());
    }
};

TEST(StarCountTest, starsFollowTheCountedStepsAndTheTaskStep) {
    const Value tenWithAnimation = pf::Json::parseOrNull(R"(["a", 1, 2, 3, 4, 5, 6, 7, 8, 9])");
    const Value tenMissions = pf::Json::parseOrNull("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]");
    const Value animationOnly = pf::Json::parseOrNull(R"(["a"])");
    struct Case {
        Value steps;
        int progress, task, stars;
    } cases[] = {
        {tenWithAnimation, -1, 0, 0}, {tenWithAnimation, 2, 0, 0},  {tenWithAnimation, 3, 0, 1},
        {tenWithAnimation, 6, 0, 2},  {tenWithAnimation, 9, 0, 3},  {tenMissions, 9, 0, 2},
        {animationOnly, 5, 0, 0},     {animationOnly, 0, 99, 3},    {animationOnly, 0, 100, 3},
        {tenWithAnimation, 0, 99, 3}, {tenWithAnimation, 0, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hall_ClassOne::starCount(c.steps, c.progress, c.task), c.stars)
            << pf::Json::stringify(c.steps).value_or("") << " progress " << c.progress << " task " << c.task;
}

// Lesson 120 as a lesson not ready yet: without steps.
void withoutSteps120() {
    SData_Class::getInstance().Dic.get("拼音").set(
        "120", pf::Json::parseOrNull(R"({"name": "声母 x", "nameOrder": 20, "步骤": []})"));
}

TEST_F(CourseMapTest, nodesLocksAndStarsComeFromTheCourseAndTheProgress) {
    login();
    withoutSteps120();
    // Lesson 101 all seven games done, 102 three of its seven.
    pushProgress(R"({"101": 7, "102": 3})");
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    ASSERT_EQ(map->Arr_one.size(), 56u);  // the whole course, from node 1
    const auto& first = map->Arr_one[1];
    EXPECT_EQ(first->ID, 101);
    EXPECT_FALSE(first->isLocked);
    EXPECT_EQ(first->step, 3);  // 7 of 7 counted steps
    EXPECT_EQ(map->Arr_one[2]->step, 1);
    EXPECT_LE(map->Arr_one[3]->step, 0);  // no progress yet
    for (int star = 1; star <= 3; ++star) {
        EXPECT_EQ(frameOf(1, star), 1);
        EXPECT_EQ(frameOf(2, star), star == 1 ? 1 : 0);
        EXPECT_EQ(frameOf(3, star), 0);
    }
    EXPECT_FALSE(first->sprBack->getChildByName("lock")->visible());
    EXPECT_EQ(std::dynamic_pointer_cast<SwfMovieClip>(first->sprBack->getChildByName("mcName"))->currentFrame(), 1);
    // A lesson without steps is locked: its lock shows and its stars hide.
    const auto& locked = map->Arr_one[20];
    EXPECT_TRUE(locked->isLocked);
    EXPECT_TRUE(locked->sprBack->getChildByName("lock")->visible());
    EXPECT_FALSE(locked->dicMc.at(1)->visible());
    // The first map after a start remembers what it found and animates nothing.
    EXPECT_EQ(View_Map::lastClassStep.at(101), 3);
    EXPECT_EQ(View_Map::lastClassStep.at(102), 1);
    EXPECT_EQ(first->gainClips, 0);
    EXPECT_TRUE(trailHas("Hall.可以操作"));
}

TEST_F(CourseMapTest, courseTablesThatComeAfterTheMapOpenItsLessonsThen) {
    // A server slow with its push: the map is up before the course tables.
    login(false);
    pushProgress(R"({"101": 2})");
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    ASSERT_TRUE(map->Arr_one[1]->isLocked);
    pushCourse();
    ASSERT_TRUE(stepUntil([&] { return !map->Arr_one[1]->isLocked; }));
    EXPECT_EQ(map->Arr_one[1]->step, 3);
    EXPECT_EQ(frameOf(1, 3), 1);
    EXPECT_TRUE(map->Arr_one[20]->isLocked) << "a lesson without steps stays locked";
}

TEST_F(CourseMapTest, aTapOnAnOpenNodeStartsItsLessonWithCommand102) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    tapNode(1);
    ASSERT_TRUE(waitFor([&] { return requests(102).size() == 1; }));
    const Value sent = requests(102)[0];
    EXPECT_EQ(sent.get("操作").toString(), "开始课程");
    EXPECT_EQ(sent.get("课程id").toInt32(), 101);
    EXPECT_EQ(sent.get("步骤").toInt32(), 0);
    EXPECT_EQ(LSOManager::get(View_Map::kLastClassKey).toInt32(), 101);
    EXPECT_EQ(LSOManager::get(View_Map::kOldClickKey).get("拼音").toInt32(), 1);
    // The reply's first step is the lesson animation: the player replaces the map.
    ASSERT_TRUE(waitFor([&] { return sceneName() == "View_Animate"; }));
    EXPECT_EQ(MainClass::nowClass, 101);
}

TEST_F(CourseMapTest, aLockedNodeIsNotReadyAndLeavesTheStartedNodeAsItWas) {
    login();
    withoutSteps120();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    tapNode(20);
    EXPECT_EQ(LSOManager::get(View_Map::kLastClassKey).toInt32(), 120);
    EXPECT_TRUE(LSOManager::get(View_Map::kOldClickKey).isNullish());
    EXPECT_TRUE(map->busy);
    ASSERT_TRUE(stepUntil([] { return AlertWindow::Instance != nullptr; }));
    EXPECT_TRUE(trailHas("AlertWin-showF:正在开发中!"));
    tapAlertOk();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    step(5);
    EXPECT_TRUE(requests(102).empty());
}

TEST_F(CourseMapTest, dragsPanTheCameraWithinTheMapAndTheNextMapOpensAtTheLastNode) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    // First opening: the camera stands at the left end.
    EXPECT_DOUBLE_EQ(map->map->camera.x, 640);
    drag(900, 545, {880, 800, 700});
    ASSERT_TRUE(stepUntil([&] { return !map->map->moving(); }, 120));
    const double panned = map->map->camera.x;
    EXPECT_GE(panned, 840);
    EXPECT_LE(panned, 15200 - 640);
    // A drag to the left end stops at the edge.
    drag(100, 545, {300, 600, 900, 1200});
    ASSERT_TRUE(stepUntil([&] { return !map->map->moving(); }, 120));
    EXPECT_DOUBLE_EQ(map->map->camera.x, 640);

    tapNode(3);
    ASSERT_TRUE(waitFor([&] { return requests(102).size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return sceneName() == "View_Animate"; }));
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    EXPECT_DOUBLE_EQ(map->map->camera.x, map->Arr_one[3]->x());
}

TEST_F(CourseMapTest, aNodeWhoseStarsRoseSinceTheLastOpeningPlaysItsGain) {
    login();
    // Lesson 104 with nine counted steps: progress 3 is one star, 6 two.
    SData_Class::getInstance().Dic.get("拼音").set(
        "104", pf::Json::parseOrNull(R"({"name": "四", "nameOrder": 4, "步骤": ["a", 1, 2, 3, 4, 5, 6, 7, 8, 9]})"));
    pushProgress(R"({"104": 3})");
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    EXPECT_EQ(View_Map::lastClassStep.at(104), 1);
    EXPECT_EQ(map->Arr_one[4]->gainClips, 0);

    pushProgress(R"({"104": 6})");
    map = open();
    const auto node = map->Arr_one[4];
    EXPECT_EQ(node->step, 2);
    EXPECT_TRUE(map->busy);
    // Stars 1 and 2 play, three frames apart; a tap meanwhile is ignored.
    EXPECT_EQ(node->gainClips, 1);
    tapNode(1);
    step(2);
    EXPECT_EQ(node->gainClips, 2);
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }, 60));
    EXPECT_EQ(View_Map::lastClassStep.at(104), 2);
    EXPECT_TRUE(requests(102).empty());
    // The next opening has nothing new to show.
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    EXPECT_EQ(map->Arr_one[4]->gainClips, 0);
}

TEST_F(CourseMapTest, theSectionRowFollowsTheCameraAndItsButtonsJump) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    // This product never shows the title: section 1 lit, the others small.
    EXPECT_EQ(map->getMinKey(), "btn_step1_s");
    EXPECT_TRUE(visible("btn_step1"));
    EXPECT_FALSE(visible("btn_step1_s"));
    EXPECT_TRUE(visible("btn_step2_s") && visible("btn_step5_s") && visible("dbg"));
    EXPECT_FALSE(visible("btn_title"));

    tapButton("btn_step4_s");
    EXPECT_TRUE(visible("btn_step4"));
    EXPECT_TRUE(map->busy);
    EXPECT_TRUE(map->map->moving());
    step(16);  // 0.5 s
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }, 5));
    EXPECT_DOUBLE_EQ(map->map->camera.x, map->Arr_one[36]->x());
    EXPECT_EQ(map->getMinKey(), "btn_step4_s");

    // Between node 7 and node 27 the row shows section 2.
    map->map->changeCameraPositionDirect(map->Arr_one[7]->x() + 10, 320);
    EXPECT_EQ(map->getMinKey(), "btn_step2_s");
    EXPECT_TRUE(visible("btn_step2"));
    EXPECT_FALSE(visible("btn_step2_s") || visible("btn_step4"));
    EXPECT_TRUE(visible("btn_step1_s") && visible("btn_step3_s") && visible("btn_step4_s") && visible("btn_step5_s"));
}

TEST_F(CourseMapTest, anotherProductShowsTheTitleInTheFirstSection) {
    Config::NameProgram = "Ziver识字";
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    EXPECT_TRUE(visible("btn_title"));
    EXPECT_FALSE(visible("dbg") || visible("btn_step1") || visible("btn_step2_s"));
}

TEST_F(CourseMapTest, theExitWindowHoldsTheMapUntilItsOtherButtonClosesIt) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    tapButton("btn_退出");
    ASSERT_TRUE(map->closeWindow);
    EXPECT_TRUE(map->busy);
    auto window = map->closeWindow;
    EXPECT_DOUBLE_EQ(window->x(), Config::stageRealW / 2.0 - window->width() / 2);
    tapNode(1);
    tapButton("btn_举报");
    EXPECT_FALSE(map->reportWindow);
    tapButton("btn_取消", window.get());
    EXPECT_TRUE(window->destroyed());
    EXPECT_FALSE(map->busy);
    step(5);
    EXPECT_TRUE(requests(102).empty());
}

TEST_F(CourseMapTest, theReportWindowHidesItsConfirmButtonAndLeavesTheMapUsable) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    tapButton("btn_举报");
    ASSERT_TRUE(map->reportWindow);
    auto window = map->reportWindow;
    EXPECT_EQ(window->type(), "举报");
    EXPECT_FALSE(window->ac()->getChildByName("btn_确定")->visible());
    EXPECT_FALSE(map->busy);
    tapButton("btn_exit", window->ac()->sprite().get());
    EXPECT_TRUE(window->destroyed());
    EXPECT_NE(sceneName(), "View_Home");
    // With or without it the map takes node taps.
    tapNode(2);
    ASSERT_TRUE(waitFor([&] { return requests(102).size() == 1; }));
    EXPECT_EQ(requests(102)[0].get("课程id").toInt32(), 102);
}

TEST_F(CourseMapTest, aMapOpenedBeforeTheLoginLogsInAndItsAlertRetries) {
    // Answered on the server's thread.
    std::atomic<int> logins = 0;
    server.answer(100, [&logins](const pf::test::GameServer::Request&) {
        const int n = ++logins;
        return std::vector<pf::test::GameServer::Reply>{
            {100, n == 1 ? R"({"结果": false, "失败原因": "账号错误"})" : R"({"结果": true})"}};
    });
    PlayerMain::getPlayer().LoginName = "1:2";
    map = open();
    EXPECT_TRUE(trailHas("Hall开始登录"));
    ASSERT_TRUE(waitFor([&] { return trailHas("Hall.登录失败:账号错误"); }));
    ASSERT_TRUE(stepUntil([] { return AlertWindow::Instance != nullptr; }));
    EXPECT_TRUE(trailHas("AlertWin-showF:登录失败！账号错误"));
    tapAlertOk();
    ASSERT_TRUE(waitFor([&] { return trailHas("Hall.登录成功"); }));
    EXPECT_FALSE(map->busy);
    EXPECT_EQ(requests(100).size(), 2u);
}

TEST_F(CourseMapTest, theMapExitButtonAndTheHomeButtonGoHome) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    tapButton("btn_exit", map->sprView.get());
    ASSERT_TRUE(stepUntil([&] { return sceneName() == "View_Home"; }, 30));
}

TEST_F(CourseMapTest, theMapButtonAtTheEndOfTheRoadGoesHome) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    ASSERT_EQ(map->Arr_mapBtns.size(), 1u);
    const auto& sign = map->Arr_mapBtns[0];
    map->map->changeCameraPositionDirect(15200, 320);
    step();
    const auto [x, y] = screenOf(sign->x() + sign->width() / 2, sign->y() + sign->height() / 2);
    tap(x, y);
    ASSERT_TRUE(stepUntil([&] { return sceneName() == "View_Home"; }, 30));
}

}  // namespace
