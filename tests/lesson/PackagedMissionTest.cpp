// The single-choice mission of the content pack, played in the host from the
// packaged bundles, voices and course fixture by a recorded touch script,
// with the step reported to the test game server.
#include <gtest/gtest.h>

#include <algorithm>

#include "LessonFixture.h"
#include "core/GpuRuntimeLayer.h"
#include "lesson/GameEvents.h"
#include "lesson/MyGame_SingleSelect.h"
#include "platform/gpu/BitmapData.h"

namespace {

// Lesson 101, step 1: find "a" among o, a, e (each 200 × 200 at y 240, from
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
