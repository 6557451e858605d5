// The three line missions of the content pack ("连线" 1012 and "单对多连线"
// 1013, steps 2 and 3 of lesson 101; "一对多连线" 1073, step 3 of lesson
// 107), each played in the host by a
// recorded touch script from the packaged bundles, voices and course
// fixture, with the step reported to the test game server: wrong lines give
// the failure event and leave no line, right ones keep their line and the
// last one completes the step. Missions whose configuration is missing or
// leaves nothing to solve do not start and say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LessonFixture.h"
#include "core/GpuLayer.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "lesson/GameEvents.h"
#include "lesson/LineGame.h"
#include "lesson/MyGame_FindOneToMany.h"
#include "platform/gpu/Painter.h"
#include "lesson/MyGame_LineConnection.h"
#include "lesson/MyGame_LineOneToMore.h"
#include "platform/gpu/BitmapData.h"
#include "support/BundleBuilder.h"
#include "ui/MyMouseEventGpu.h"

namespace {

// The title voice is left to end before the first line (the host plays no
// "cuowu" over it).
constexpr int kVoice = 240;

// A drag from (x0, y0) to (x1, y1) starting on `frame`: press, three moves,
// release; six frames.
std::string dragLine(int frame, int x0, int y0, int x1, int y1) {
    std::string s;
    auto line = [&](int f, const char* what, int x, int y) {
        s += std::to_string(frame + f) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    line(0, "press", x0, y0);
    for (int i = 1; i <= 3; ++i) line(i, "move", x0 + (x1 - x0) * i / 3, y0 + (y1 - y0) * i / 3);
    line(5, "release", x1, y1);
    return s;
}

// A kept line's end, from its whole-degree turn and whole-pixel length, is
// within a degree of where it was aimed.
void expectEnd(const LineOne& line, double x, double y, const std::string& what) {
    const double slack = 1 + line.length() * 0.0175;
    EXPECT_NEAR(line.end().x, x, slack) << what;
    EXPECT_NEAR(line.end().y, y, slack) << what;
}

std::string mark(int frame, const std::string& name) { return std::to_string(frame) + " mark " + name + "\n"; }

}  // namespace

class LineMissionTest : public LessonFixture {
protected:
    LineMissionTest() {
        packaged = true;
        nowClass = 101;
    }

    std::shared_ptr<LineGame> game() const { return std::dynamic_pointer_cast<LineGame>(host->game()); }
    bool played(const std::string& sound) const {
        const auto& s = host->soundsPlayed();
        return std::find(s.begin(), s.end(), sound) != s.end();
    }
    std::shared_ptr<pf::gpu::BitmapData> screen() {
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        return layer ? layer->gpu().drawToBitmap() : nullptr;
    }
    // The first wrong line of a script: the failure event, and "cuowu" from
    // the host, the title voice having ended.
    void expectFirstWrong() {
        EXPECT_EQ(count(GameEvents::StepFailed), 1);
        EXPECT_TRUE(played("cuowu"));
        EXPECT_FALSE(game()->drawing()) << "a wrong line goes";
    }
    // Plays the script and checks the step report: one "完成步骤" of the
    // lesson for this step, and the star of the game done.
    void playToStepReport(const std::string& script, const std::function<void(const std::string&)>& onMark) {
        int step = nowStep;
        play(script, onMark);
        ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 30));
        EXPECT_TRUE(game()->solved());
        EXPECT_TRUE(game()->tracker()->pausing) << "no input after the solve";
        EXPECT_TRUE(host->flying());
        ASSERT_TRUE(waitFor([&] { return !requests102().empty(); }));
        EXPECT_EQ(requests102()[0].get("操作").toString(), "完成步骤");
        EXPECT_EQ(requests102()[0].get("课程id").toInt32(), nowClass);
        EXPECT_EQ(requests102()[0].get("步骤").toInt32(), step);
        EXPECT_TRUE(host->starDone(step - 1)) << "the lesson starts with its animation";
    }
};

TEST_F(LineMissionTest, lineConnectionPlaysToItsStepReport) {
    nowStep = 2;
    openHost();
    auto g = std::dynamic_pointer_cast<MyGame_LineConnection>(host->game());
    ASSERT_TRUE(g) << "mission 1012 joins a o e to their twins";
    EXPECT_EQ(g->soundTitle, "title_1012");
    EXPECT_EQ(Config::NowGpu->antiAliasing(), 4) << "the lines are drawn smoothed while the game runs";
    ASSERT_EQ(count(GameEvents::Start), 1);
    EXPECT_EQ(g->pairCount(), 3);
    // Centres: pictures a o e at (310|640|970, 205); targets a (970, 495), o (310, 495), e (640, 495).
    std::string script = dragLine(kVoice, 310, 205, 310, 495)  // a to o: wrong
                         + mark(kVoice + 8, "wrong") +
                         "270 press 310 205\n271 move 500 300\n272 move 700 400\n" + mark(273, "drawing") +
                         "274 move 970 495\n276 release 970 495\n"  // a to a
                         + dragLine(290, 310, 495, 640, 205)            // o from its target
                         + "310 press 970 205\n311 release 970 205\n" + mark(314, "tap")  // a tap is wrong
                         + "320 press 970 205\n321 move 640 495\n322 release 640 495\n";  // e, one long step
    playToStepReport(script, [&](const std::string& m) {
        if (m == "wrong") {
            expectFirstWrong();
            EXPECT_TRUE(g->lines().empty());
        }
        if (m == "drawing") {
            ASSERT_TRUE(g->drawing());
            EXPECT_TRUE(g->drawing()->visible());
            expectEnd(*g->drawing(), 700, 400, "the line follows the finger");
        }
        if (m == "tap") {
            EXPECT_EQ(count(GameEvents::StepFailed), 2);
            EXPECT_EQ(count(GameEvents::StepDone), 2);
            // The kept line a–a runs from centre to centre, drawn in the line colour.
            ASSERT_EQ(g->lines().size(), 2u);
            expectEnd(*g->lines()[0], 970, 495, "a–a");
            auto shot = screen();
            ASSERT_TRUE(shot);
            auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
            EXPECT_EQ(layer->gpu().painter()->samplesInUse(), 4);
            std::uint32_t c = shot->getPixel32(640, 350);
            EXPECT_GT((c >> 16) & 0xFF, 0xF0u) << std::hex << c;
            EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x8C, 0x18) << std::hex << c;
            EXPECT_LT(c & 0xFF, 0x20u) << std::hex << c;
        }
    });
    EXPECT_EQ(count(GameEvents::StepDone), 3) << "the last line reports its step before the solve";
    EXPECT_EQ(count(GameEvents::StepFailed), 2);
    EXPECT_EQ(g->lines().size(), 3u);
    g->destroyF();
    EXPECT_EQ(Config::NowGpu->antiAliasing(), 0) << "and back to none when it goes";
}

// A second press while a line is drawn (the mouse pressed again elsewhere,
// the exit button say) takes the line away at once, as no failure; the next
// drag draws and connects as ever.
TEST_F(LineMissionTest, aSecondPressDuringALineDragTakesTheLineAway) {
    nowStep = 2;
    openHost();
    auto g = std::dynamic_pointer_cast<MyGame_LineConnection>(host->game());
    ASSERT_TRUE(g);
    const std::string script = "250 press 310 205\n251 move 420 260\n252 move 520 300\n" + mark(253, "drawing") +
                               "254 press 640 350\n" + mark(255, "second") + "256 release 640 350\n" +
                               dragLine(270, 310, 205, 970, 495) + mark(280, "joined");
    play(script, [&](const std::string& m) {
        if (m == "drawing") {
            ASSERT_TRUE(g->drawing());
        }
        if (m == "second") {
            EXPECT_FALSE(g->drawing()) << "the line went with the lost press";
            EXPECT_EQ(count(GameEvents::StepFailed), 0);
        }
        if (m == "joined") {
            EXPECT_EQ(count(GameEvents::StepDone), 1) << "a to a";
            EXPECT_EQ(g->lines().size(), 1u);
            EXPECT_FALSE(g->drawing());
        }
    });
    EXPECT_EQ(count(GameEvents::StepFailed), 0);
}

TEST_F(LineMissionTest, oneToManyPlaysToItsStepReport) {
    nowClass = 107;
    nowStep = 3;
    openHost();
    auto g = std::dynamic_pointer_cast<MyGame_FindOneToMany>(host->game());
    ASSERT_TRUE(g) << "mission 1073 joins b a o to the syllables that hold them";
    EXPECT_EQ(Config::NowGpu->antiAliasing(), 0) << "this kind keeps the layer's level";
    ASSERT_EQ(count(GameEvents::Start), 1);
    // Pictures b a o at (310|640|970, 205); targets bo ba pa at (310|640|970, 495).
    std::string script = dragLine(kVoice, 970, 205, 640, 495)  // o to ba: wrong
                         + mark(kVoice + 8, "wrong") + dragLine(260, 310, 205, 310, 495)  // b–bo
                         + dragLine(280, 640, 495, 310, 205)                             // ba–b, from the target
                         + dragLine(300, 640, 205, 640, 495)                             // a–ba
                         + dragLine(320, 640, 205, 970, 495)                             // a–pa
                         + dragLine(340, 310, 205, 310, 495)                             // b–bo again: wrong
                         + mark(348, "again") + dragLine(360, 970, 205, 310, 495);       // o–bo
    playToStepReport(script, [&](const std::string& m) {
        if (m == "wrong") {
            expectFirstWrong();
            EXPECT_EQ(g->linksMade(), 0);
        }
        if (m == "again") {
            EXPECT_EQ(count(GameEvents::StepFailed), 2);
            EXPECT_EQ(g->linksMade(), 4);
            EXPECT_TRUE(g->complete("mc1") && g->complete("mc2"));
            EXPECT_FALSE(g->complete("mc3"));
        }
    });
    // Each right line ends a tenth of the target's width (180) further right:
    // (links made − 2) × 18 from the target's centre.
    const double ends[][2] = {{310 - 36, 495}, {310, 205}, {640, 495}, {970 + 18, 495}, {310 + 36, 495}};
    ASSERT_EQ(g->lines().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) expectEnd(*g->lines()[i], ends[i][0], ends[i][1], "line " + std::to_string(i));
    EXPECT_EQ(g->lines()[1]->x(), 640 - 18) << "a line from a target starts at its centre moved for the links made";
    EXPECT_EQ(count(GameEvents::StepDone), 5);
}

TEST_F(LineMissionTest, singleToManyPlaysToItsStepReport) {
    nowStep = 3;
    openHost();
    auto g = std::dynamic_pointer_cast<MyGame_LineOneToMore>(host->game());
    ASSERT_TRUE(g) << "mission 1013 joins a and o to their tones";
    EXPECT_EQ(Config::NowGpu->antiAliasing(), 4);
    ASSERT_EQ(count(GameEvents::Start), 1);
    // Pictures a (250, 185), o (250, 455); targets à (640, 165), ō (920, 165), ó (640, 445), ā (920, 445).
    std::string script = dragLine(kVoice, 250, 185, 920, 165)  // a to ō: wrong
                         + mark(kVoice + 8, "wrong") + dragLine(260, 250, 185, 640, 165)  // a–à
                         + dragLine(280, 920, 445, 250, 185)                             // ā–a, from the target
                         // a is all linked: no line starts
                         + "300 press 250 185\n301 move 380 178\n302 move 510 172\n" + mark(303, "none") +
                         "303 move 640 165\n305 release 640 165\n" + mark(308, "after") + dragLine(320, 250, 455, 920, 165)  // o–ō
                         + dragLine(340, 640, 445, 250, 455);                                          // ó–o
    playToStepReport(script, [&](const std::string& m) {
        if (m == "wrong") expectFirstWrong();
        if (m == "none") {
            EXPECT_FALSE(g->drawing()) << "a picture whose targets are all linked starts no line";
        }
        if (m == "after") {
            EXPECT_TRUE(g->allSuccess(1));
            EXPECT_FALSE(g->allSuccess(2));
            EXPECT_EQ(count(GameEvents::StepFailed), 1) << "a line that never started is no move";
            EXPECT_EQ(count(GameEvents::StepDone), 2);
        }
    });
    EXPECT_EQ(g->lines().size(), 4u);
}

TEST_F(LineMissionTest, linesOfTheMissionBundleOrTheDefaultOne) {
    nowStep = 2;
    openHost();
    ASSERT_TRUE(game());
    play(dragLine(0, 310, 205, 970, 495));
    ASSERT_EQ(game()->lines().size(), 1u);
    ASSERT_TRUE(game()->lines()[0]->image()) << "SWF_1012 has no line picture: SWF_Default's";
    EXPECT_EQ(game()->lines()[0]->image()->height(), 12);
    EXPECT_EQ(game()->lines()[0]->image()->y(), -6) << "its middle runs along the line";
}

// ----- missing configuration -----

struct MissingCase {
    const char* name;
    const char* kind;
    const char* data;
    const char* log;    // the line that says why
    const char* alert;  // "" for none
    int failures;       // "课程步骤失败" sent (an unsolvable mission says so once)
};

// Named in test lists by the case, not by its bytes.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

// The packaged bundles under missions of the fixture's own lesson 101.
class LineMissingConfigTest : public LineMissionTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    LineMissingConfigTest() { nowClass = 101; }
};

TEST_P(LineMissingConfigTest, missionDoesNotStartAndSaysWhy) {
    const MissingCase& c = GetParam();
    setLesson("[9100]", std::string(R"({"9100": {"类型": ")") + c.kind + R"(", "音效": "title_1012", "数据": )" +
                            c.data + "}}");
    openHost(40);
    step(20);
    ASSERT_TRUE(game()) << "the host builds the kind";
    EXPECT_FALSE(game()->started());
    EXPECT_FALSE(game()->tracker()) << "no touches";
    EXPECT_EQ(count(GameEvents::Start), 0);
    EXPECT_EQ(count(GameEvents::StepFailed), c.failures);
    EXPECT_TRUE(logged(c.log)) << c.log;
    const std::string trail = MySceneManager::getControllMess();
    if (*c.alert) {
        EXPECT_NE(trail.find(std::string("AlertWin-showF:") + c.alert), std::string::npos) << c.alert;
    } else {
        EXPECT_EQ(trail.find("AlertWin-showF:"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LineMissingConfigTest,
    ::testing::Values(
        MissingCase{"lineWithoutBundleName", "连线", "{}", "关卡数据缺少swf,mid:9100 swf:", "", 0},
        MissingCase{"lineWithoutMissionSprite", "连线", R"({"swf": "SWF_none"})",
                    "关卡数据缺少spr_mission,mid:9100 swf:SWF_none",
                    "SWF_none中缺少spr_mission", 0},
        // SWF_1013's pictures have no "tarN": no pair to join.
        MissingCase{"lineWithoutPairs", "连线", R"({"swf": "SWF_1013"})", "关卡数据无法完成,mid:9100 swf:SWF_1013", "", 1},
        MissingCase{"oneToManyWithoutBundleName", "一对多连线", "{}", "关卡数据缺少swf,mid:9100 swf:", "", 0},
        MissingCase{"oneToManyWithoutMissionSprite", "一对多连线", R"({"swf": "SWF_none"})",
                    "关卡数据缺少spr_mission,mid:9100 swf:SWF_none", "", 0},
        // SWF_1012's sprite has no relation.
        MissingCase{"oneToManyWithoutRelation", "一对多连线", R"({"swf": "SWF_1012"})",
                    "关卡数据缺少关系,mid:9100 swf:SWF_1012", "", 0},
        MissingCase{"singleToManyWithoutBundleName", "单对多连线", "{}", "关卡数据缺少swf,mid:9100 swf:", "", 0},
        MissingCase{"singleToManyWithoutMissionSprite", "单对多连线", R"({"swf": "SWF_none"})",
                    "关卡数据缺少spr_mission,mid:9100 swf:SWF_none",
                    "SWF_none中缺少spr_mission", 0},
        // SWF_1012's pictures have no "tarN_k".
        MissingCase{"singleToManyWithoutTargets", "单对多连线", R"({"swf": "SWF_1012"})",
                    "关卡数据无法完成,mid:9100 swf:SWF_1012", "", 1}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// ----- layouts from a bundle made here -----

// Pictures mc1 (100, 100) and mc2 (400, 100) over their targets tar1
// (100, 400) and tar2 (400, 400), targets tar1_0 (700, 100) and tar2_0
// (700, 400) of the single-to-many kind, and a relation naming a target the
// sprite lacks; every piece is 120 × 120. Its line picture is 20 px high.
class LineLayoutTest : public LessonFixture {
protected:
    void SetUp() override {
        LessonFixture::SetUp();
        pf::test::BundleBuilder b("SWF_lines");
        b.picture("img_a", 120, 120, 0xFF3080C0).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_pic", UiFixture::imageClip(1));
        b.picture("img_线", 40, 20, 0xFF20A020).sectionJson("img", "img_线", "[0, 0]");
        std::string pieces;
        for (auto [name, x, y] : {std::tuple{"mc1", 100, 100}, {"mc2", 400, 100}, {"tar1", 100, 400}, {"tar2", 400, 400},
                                  {"tar1_0", 700, 100}, {"tar2_0", 700, 400}})
            pieces += ", " + place("mc", "mc_pic", name, x, y);
        b.sectionJson("spr", "spr_mission", R"([{"关系": {"mc1": ["tar1", "tar9"]}})" + pieces + "]");
        loadBundle(b);
    }
    void TearDown() override {
        LineGame::pick = nullptr;
        LessonFixture::TearDown();
    }
    std::shared_ptr<LineGame> open(const std::string& kind, const std::string& keep) {
        setLesson("[9200]", R"({"9200": {"类型": ")" + kind + R"(", "数据": {"swf": "SWF_lines")" +
                                (keep.empty() ? std::string() : ", \"不交换\": " + keep) + "}}}");
        openHost();
        return std::dynamic_pointer_cast<LineGame>(host->game());
    }
    double x(const LineGame& g, const char* name) const { return g.sprView()->getChildByName(name)->x(); }
};

TEST_F(LineLayoutTest, lineConnectionSwapsPairsUnlessKeptAndRetriesUntilTheOrdersDiffer) {
    // Always the first of the pool: mc1 and mc2 trade places; the targets'
    // first swap gives the pictures' order again, the second one not.
    LineGame::pick = [](int) { return 0; };
    struct Case {
        const char* keep;
        bool shuffled;
    };
    for (const Case& c : {Case{"", true}, Case{"0", true}, Case{"false", true}, Case{"true", false}, Case{"1", false}}) {
        auto g = open("连线", c.keep);
        ASSERT_TRUE(g && g->started()) << c.keep;
        EXPECT_EQ(x(*g, "mc1"), c.shuffled ? 400 : 100) << c.keep;
        EXPECT_EQ(x(*g, "tar1"), 100) << c.keep << ": swapped twice, back where it was";
        host->removeFromParent();
        Tool_ObjUtils::destroyF_One(host);
        events.clear();
    }
}

TEST_F(LineLayoutTest, lineOfTheMissionBundleRunsFromCentreToCentre) {
    auto g = open("连线", "true");
    ASSERT_TRUE(g && g->started());
    play("0 press 160 160\n1 move 160 200\n2 move 160 300\n4 release 160 460\n");
    ASSERT_EQ(g->lines().size(), 1u);
    const LineOne& line = *g->lines()[0];
    ASSERT_TRUE(line.image());
    EXPECT_EQ(line.image()->height(), 20);
    EXPECT_EQ(line.x(), 160);
    EXPECT_EQ(line.y(), 160);
    EXPECT_EQ(line.length(), 300);
    EXPECT_NEAR(line.end().x, 160, 1e-9);
    EXPECT_NEAR(line.end().y, 460, 1e-9) << "straight down: 180 degrees, turned by 90";
    EXPECT_EQ(count(GameEvents::StepDone), 1);
}

TEST_F(LineLayoutTest, singleToManyDealsPicturesAndTargetsTheirPoolsPlaces) {
    // Always the last of the pool: each kind's order turns round.
    LineGame::pick = [](int n) { return n - 1; };
    auto g = open("单对多连线", "");
    ASSERT_TRUE(g && g->started());
    EXPECT_EQ(x(*g, "mc1"), 400);
    EXPECT_EQ(x(*g, "mc2"), 100);
    EXPECT_EQ(g->sprView()->getChildByName("tar1_0")->y(), 400);
    EXPECT_EQ(g->sprView()->getChildByName("tar2_0")->y(), 100);
    EXPECT_EQ(x(*g, "tar1"), 100) << "not a target of this kind";
}

TEST_F(LineLayoutTest, relationNamingAMissingTargetIsUnsolvable) {
    auto g = open("一对多连线", "");
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->unsolvable());
    EXPECT_EQ(count(GameEvents::StepFailed), 1);
    EXPECT_TRUE(logged("关卡数据无法完成,mid:9200 swf:SWF_lines"));
    play("0 press 40 30\n1 release 40 30\n");
    EXPECT_EQ(mapOpened, 1) << "the exit button is the way out";
}
