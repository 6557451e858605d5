// The single-choice mission of the content pack, played in the host from the
// packaged bundles, voices and course fixture by a recorded touch script,
// with the step reported to the test game server.
#include <gtest/gtest.h>

#include <algorithm>

#include "LessonFixture.h"
#include "core/GpuRuntimeLayer.h"
#include "lesson/GameEvents.h"
#include "core/tools/Tool_ObjUtils.h"
#include "lesson/MyGame_SingleSelect.h"
#include "platform/gpu/BitmapData.h"

namespace {

// Lesson 101, step 1: find "a" among o, a, e (each 200 × 200 at y 300, from
// x 240, 540 and 840). The title voice is left to end before the wrong tap.
const char* kScript = R"(0 mark start
120 press 340 340
121 release 340 340
124 mark wrong
170 press 640 340
171 release 640 340
)";

}  // namespace

class PackagedMissionTest : public LessonFixture {
protected:
    PackagedMissionTest() { packaged = true; }
};

TEST_F(PackagedMissionTest, packagedSingleChoiceMissionPlaysToItsStepReport) {
    nowStep = 1;
    openHost();
    auto game = std::dynamic_pointer_cast<MyGame_SingleSelect>(host->game());
    ASSERT_TRUE(game) << "mission 1011 is a single choice";
    EXPECT_EQ(game->soundTitle, "title_1011");
    EXPECT_EQ(count(GameEvents::Start), 1);

    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    std::vector<std::filesystem::path> shots;
    auto screenshot = pf::test::TouchScript::screenshots(layer->gpu(), dir.path(), &shots);
    play(kScript, [&](const std::string& mark) {
        screenshot(mark);
        if (mark == "wrong") {
            EXPECT_EQ(count(GameEvents::StepFailed), 1);
            const auto& s = host->soundsPlayed();
            EXPECT_NE(std::find(s.begin(), s.end(), "cuowu"), s.end()) << "the title voice had ended";
            EXPECT_NE(game->choice("btn_2")->x(), 240) << "o shakes";
        }
    });
    ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 90));
    EXPECT_TRUE(host->flying());
    ASSERT_TRUE(waitFor([&] { return !requests102().empty(); }));
    EXPECT_EQ(requests102()[0].get("操作").toString(), "完成步骤");
    EXPECT_EQ(requests102()[0].get("课程id").toInt32(), 101);
    EXPECT_EQ(requests102()[0].get("步骤").toInt32(), 1);
    EXPECT_TRUE(host->starDone(0)) << "the lesson starts with its animation: the first game has the lowest star";
    ASSERT_EQ(shots.size(), 2u);
    if (const char* keep = std::getenv("PF_KEEP_SCREENSHOTS"))
        for (const auto& shot : shots) std::filesystem::copy_file(shot, std::filesystem::path(keep) / shot.filename(),
                                                                 std::filesystem::copy_options::overwrite_existing);
}

// The content pack's missions of the other bundle kinds, each played by a
// recorded touch script to its step report (lesson 101 steps 4, 6 and 7,
// lesson 102 step 5, each lesson opening with its animation).
TEST_F(PackagedMissionTest, packagedMissionOfEachBundleKindPlaysToItsStepReport) {
    struct Case {
        int lesson, step;
        const char* kind;
        const char* script;
        int failures;  // the colour fill reports no wrong move
    };
    const Case cases[] = {
        {101, 4, "MyGame_DragToPoint",
         "0 press 320 440\n1 move 330 440\n2 move 880 440\n3 release 880 440\n"
         "10 press 320 440\n11 move 330 440\n12 move 880 200\n13 release 880 200\n"
         "20 press 320 200\n21 move 330 200\n22 move 880 440\n23 release 880 440\n",
         1},
        // The two o among the letters, at (680, 380) and (920, 140).
        {102, 5, "MyGame_GameFindpic", "0 press 520 220\n1 release 520 220\n10 press 760 460\n11 release 760 460\n"
                                       "20 press 1000 220\n21 release 1000 220\n",
         1},
        // The pictures of the word at (90, 105), (90, 495) and (330, 400);
        // another word's at (90, 300) does not move and counts no drop.
        {101, 6, "MyGame_DragSamePicToBox",
         "0 press 160 365\n1 move 170 365\n2 move 860 330\n3 release 860 330\n4 mark other\n"
         "10 press 160 170\n11 move 170 170\n12 move 560 600\n13 release 560 600\n"
         "20 press 160 170\n21 move 170 180\n22 move 860 330\n23 release 860 330\n"
         "30 press 160 560\n31 move 170 560\n32 move 860 330\n33 release 860 330\n"
         "40 press 400 465\n41 move 410 465\n42 move 860 330\n43 release 860 330\n",
         1},
        // The balloons of a: the first and the last.
        {101, 7, "MyGame_ColorFill", "0 press 260 200\n1 release 260 200\n2 mark filled\n10 press 640 565\n11 release 640 565\n"
                                     "20 press 1020 200\n21 release 1020 200\n",
         0},
    };
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        events.clear();
        const std::size_t sent = requests102().size();
        nowClass = c.lesson;
        nowStep = c.step;
        openHost();
        ASSERT_TRUE(host->game());
        EXPECT_EQ(host->game()->className(), c.kind);
        std::vector<std::filesystem::path> shots;
        auto screenshot = pf::test::TouchScript::screenshots(layer->gpu(), dir.path(), &shots);
        play(c.script, [&](const std::string& mark) {
            screenshot(std::string(c.kind) + "_" + mark);
            if (mark == "other") {
                EXPECT_EQ(count(GameEvents::StepFailed), 0);
                EXPECT_EQ(count(GameEvents::StepDone), 0);
                return;
            }
            auto filled = pf::gpu::BitmapData::load(shots.back());
            ASSERT_TRUE(filled);
            EXPECT_EQ(filled->getPixel32(260, 200) & 0xFFFFFF, 0xFF4040u) << "the balloon is red at once";
        });
        ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 60));
        EXPECT_EQ(count(GameEvents::StepFailed), c.failures);
        ASSERT_TRUE(waitFor([&] { return requests102().size() > sent; }));
        const pf::Value report = requests102()[sent];
        EXPECT_EQ(report.get("操作").toString(), "完成步骤");
        EXPECT_EQ(report.get("课程id").toInt32(), c.lesson);
        EXPECT_EQ(report.get("步骤").toInt32(), c.step);
        EXPECT_TRUE(host->starDone(c.step - 1));
        screenshot(std::string(c.kind) + "_done");
        if (const char* keep = std::getenv("PF_KEEP_SCREENSHOTS"))
            for (const auto& shot : shots)
                std::filesystem::copy_file(shot, std::filesystem::path(keep) / shot.filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        host->removeFromParent();
        Tool_ObjUtils::destroyF_One(host);
        host = nullptr;
    }
}
