// The content pack's fight scene as the app's engine meets it: the content
// builder writes content/fight into a packaged folder, the asset manager
// loads it from there (atlases into real textures of a headless GPU), the
// scene stands on the 1280 × 640 stage, and its frame is drawn and read
// back (written as content_scene.png, for a person to look at, to the
// folder of pictures the log names).
#include <gtest/gtest.h>

#include <filesystem>

#include "GpuSceneFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/FightHooks.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/LoopDisplayLogic.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Stage.h"
#include "support/TempDir.h"

namespace {

using pf::Value;

using ContentSceneTest = GpuSceneFixture;

TEST_F(ContentSceneTest, theMeadowLoadsFromThePackagedFolderAndDrawsSkyHillsPathAndFence) {
    auto got = addRecorded("caodi", Value("scene"));
    assets().loadStart();
    ASSERT_TRUE(stepUntil([&] { return !got->empty(); }));
    ASSERT_TRUE(got->front().isObject()) << "the library answered null";
    EXPECT_TRUE(errors.empty()) << errors.front();

    auto scene = KWorld::create(got->front());
    gpu_->stage().addChild(scene);  // takes the stage's size
    ASSERT_DOUBLE_EQ(scene->width(), 1280);
    EXPECT_DOUBLE_EQ(scene->bgScale(), 1);
    EXPECT_DOUBLE_EQ(scene->line2, 440);
    EXPECT_DOUBLE_EQ(scene->line1, 590);
    EXPECT_DOUBLE_EQ(scene->stageUp(), 160);
    EXPECT_DOUBLE_EQ(scene->minCameraScale, 0.8);
    ASSERT_TRUE(scene->bBgSp && scene->fBgSp);
    EXPECT_EQ(scene->bBgSp->layers().size(), 3u);
    EXPECT_EQ(scene->bgSp->layers().size(), 3u) << "the ground, the area movie and the slope";
    EXPECT_TRUE(scene->getAreaBorderObjectById("排挤_石墙").isObject()) << "the named areas are filed";
    EXPECT_TRUE(std::dynamic_pointer_cast<LoopDisplayLogic>(scene->fBgSp->layers().front()->loopSp))
        << "the fence is a tiled strip";
    EXPECT_TRUE(scene->bBgSp->layers()[1]->moveStrip()) << "the clouds drift";
    std::size_t dust = 0;
    for (KWorldBackground* layer : scene->bgSp->layers()) dust += layer->dustEmitters().size();
    EXPECT_EQ(dust, 1u) << "the wood's dust area";
    EXPECT_TRUE(std::filesystem::exists(dir / "app" / "res" / "other" / "shuaxiao.png")) << "the brush picture";

    scene->cameraMoveToP(1700, 320, std::nan(""), 0.2, 500);
    for (int i = 0; i < 40; ++i) step();
    EXPECT_DOUBLE_EQ(scene->getCameraX(), 1700);

    auto bmp = gpu_->drawToBitmap();
    ASSERT_TRUE(bmp);
    bmp->savePng(pf::test::picturePath("content_scene.png"));
    auto rgb = [&](int x, int y) {
        const std::uint32_t p = bmp->getPixel32(x, y);
        return std::array<int, 3>{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                  static_cast<int>(p & 0xFF)};
    };
    const auto sky = rgb(20, 200), path = rgb(640, 520), grass = rgb(640, 420);
    EXPECT_GT(sky[2], sky[0] + 60) << "sky blue above";
    EXPECT_GT(path[0], path[2] + 40) << "the sandy walking band";
    EXPECT_GT(grass[1], grass[0]) << "grass above the band";
    EXPECT_GT(grass[1], grass[2]);
}

}  // namespace
