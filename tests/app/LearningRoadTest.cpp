// The main road of the app, end to end: the launcher with the real main
// module and the packaged content in temporary roots, against the test game
// server and the update side, driven by recorded touch scripts as a window
// gives them (each touch reaches the GPU layer and the classic stage). The
// agreement, the device login, the pinyin course map, a tap on the first
// lesson, its animation under the player's bar (pause, seek, skip to the
// end), its single-choice mission answered and its letters joined to their
// pictures, the step reports of each, back to the map with the star the
// server's pushed progress earns, and an announcement pushed on
// the way that shows on the top layer.
#include "AppRoad.h"

namespace pf::test {
namespace {

constexpr std::string_view kNews = "今天学习单韵母 a o e";

class LearningRoadTest : public AppRoad {
protected:
    gpu::DisplayObject* node101() { return node(101); }
};

TEST_F(LearningRoadTest, agreementLoginMapLessonAnimationMissionAndBackToTheMapWithTheStars) {
    launcher = launchModule(runtime, stage, accept);
    ASSERT_TRUE(accept) << "the agreement is asked on a first start";
    accept();
    // A touch while the logo plays: the classic stage hovers the logo's
    // movie, whose module is unloaded after it.
    runtime.step(5);
    tap(640, 360);

    // The device login leads to the product's first screen: the course map.
    ASSERT_TRUE(runUntil([this] { return mapOpen(); }, 1800)) << sceneName();
    EXPECT_LE(node101()->getProperty("step").toInt32(), 0) << "no progress yet";
    EXPECT_EQ(starFrames(*node101()), (std::vector<int>{0, 0, 0}));
    runtime.step(60);  // the map's camera and its opening settle
    const gpu::Rectangle nodeAt = node101()->getBounds(&gpu->stage());
    tapGpuCentre(nodeAt);

    // The lesson's first step is its animation, under the player's bar:
    // pause, seek, and the skip button (top right, on the stage itself)
    // ends the movie: the step reports, the end clip plays and the mission
    // step follows.
    playAnimation(101, 0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_GameMain"; })) << sceneName();
    EXPECT_TRUE(sent("开始课程", 101, 1));

    // The single choice: "a" in the middle, once the title has been read.
    runtime.step(150);
    const gpu::Point answer = windowOf({road::kWidth / 2, 382});
    tap(answer.x, answer.y);
    ASSERT_TRUE(runUntil([this] { return sent("完成步骤", 101, 1); })) << "the mission's step reports";

    // The next game joins each letter to its picture: with it three of the
    // lesson's seven games are done, the first star's share.
    gpu::DisplayObject* lines = nullptr;
    ASSERT_TRUE(runUntil([&] {
        return sent("开始课程", 101, 2) && (lines = ofClass("MyGame_LineConnection")) && named("tar3", lines);
    })) << sceneName();
    runtime.step(150);
    lines = ofClass("MyGame_LineConnection");
    ASSERT_NE(lines, nullptr);
    for (int pair = 1; pair <= 3; ++pair)
        drag(windowCentre(*named("mc" + std::to_string(pair), lines)), windowCentre(*named("tar" + std::to_string(pair), lines)));
    ASSERT_TRUE(runUntil([this] { return sent("完成步骤", 101, 2); })) << "the line game's step reports";

    // The server pushed the progress; the host's exit leads back to the map.
    ASSERT_NO_FATAL_FAILURE(syncGame());
    runtime.step(120);
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_GameMain" && gpu->stage().numChildren() > 0; }));
    gpu::DisplayObject* exit = findGpu(gpu->stage(), [](gpu::DisplayObject& o) { return o.name() == "btn_exit"; });
    ASSERT_NE(exit, nullptr);
    const gpu::Rectangle exitAt = exit->getBounds(&gpu->stage());
    tapGpuCentre(exitAt);
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_Map" && node101(); })) << sceneName();
    runtime.step(90);  // the star gain
    const int stars = node101()->getProperty("step").toInt32();
    EXPECT_GE(stars, 1) << "the pushed progress shows";
    std::vector<int> lit;
    for (int star = 1; star <= 3; ++star) lit.push_back(star <= stars ? 1 : 0);
    EXPECT_EQ(starFrames(*node101()), lit);

    // An announcement pushed now shows over everything, on the top layer.
    game.push({4, road::json(Value::object({{"内容", Value(std::string(kNews))}}))});
    ASSERT_TRUE(waitUntil(runtime, [this] { return showsText(*stage, kNews); }));
    runtime.step(15);
    classic::DisplayObject* shown = findShownText(*stage, kNews);
    ASSERT_NE(shown, nullptr);
    classic::DisplayObject* layer = shown;
    while (layer->parent() && layer->parent() != stage.get()) layer = layer->parent();
    EXPECT_EQ(stage->getChildIndex(layer), stage->numChildren() - 1) << "the top layer is the stage's last child";
}

}  // namespace
}  // namespace pf::test
