// The two layer stacks: the GPU root's teardown and the classic layers' life.
#include <gtest/gtest.h>

#include <memory>

#include "DisplayFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"

namespace {

using LayerStackTest = DisplayFixture;

// Creating the root announces it and sets the shared instance. Its teardown empties the two layers
// but keeps them in place, removes what was added straight to the root, and leaves the instance
// set.
TEST_F(LayerStackTest, gpuRootTeardownEmptiesBothLayersAndDropsStrayChildren) {
    startLoop();
    int started = 0;
    // Listen before creating the root, because the event is sent during create().
    MainManager::getInstence().MEM->addListenF("gpu启动", pf::Fn::make([&] { ++started; }));
    auto root = LayerGpuManager::create();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(LayerGpuManager::instance, root);
    root->LayerView->addChild(std::make_shared<pf::gpu::Sprite>());
    root->LayerView->addChild(std::make_shared<pf::gpu::Quad>(4, 4));
    root->LayerTop->addChild(std::make_shared<pf::gpu::Sprite>());
    // The test keeps its own reference, so the parent can still be asked for after the root has
    // let go.
    auto stray = std::make_shared<pf::gpu::Quad>(4, 4);
    root->addChild(stray);

    root->destroyF();
    EXPECT_EQ(root->LayerView->numChildren(), 0);
    EXPECT_EQ(root->LayerTop->numChildren(), 0);
    ASSERT_EQ(root->numChildren(), 2);
    EXPECT_EQ(root->getChildAt(1), root->LayerTop);
    EXPECT_EQ(stray->parent(), nullptr);
    EXPECT_EQ(LayerGpuManager::instance, root);
}

// Teardown clears the first classic layer and takes the second off the stage. The instance fetched
// afterwards has no view layer, so a second teardown finds nothing and the count stays at 1.
TEST_F(LayerStackTest, classicTeardownRunsOnceAndLeavesFreshInstance) {
    startLoop();
    ASSERT_EQ(classicLayers.size(), 2u);
    LayerManager::getInstence().destroyF();
    EXPECT_EQ(classicLayers[0]->cleared, 1);
    EXPECT_FALSE(classicLayers[1]->onStage);
    EXPECT_EQ(LayerManager::getInstence().viewLayer, nullptr);
    LayerManager::getInstence().destroyF();  // the frame loop's own teardown: nothing left to do
    EXPECT_EQ(classicLayers[0]->cleared, 1);
}

TEST_F(LayerStackTest, aSecondInitKeepsTheLayersAndMakesNone) {
    startLoop();
    ASSERT_EQ(classicLayers.size(), 2u);
    // The pointer is kept for comparison: the count alone would not show a layer that was swapped
    // for another.
    const auto view = LayerManager::getInstence().viewLayer;
    LayerManager::getInstence().init(Config::mStage);
    EXPECT_EQ(classicLayers.size(), 2u);
    EXPECT_EQ(LayerManager::getInstence().viewLayer, view);
}

// The target is 1000 wide and the visible width 1500, so cover fit scales both axes by 1500 / 1000
// = 1.5. With fit type 0 the same call leaves the scale at 1.
TEST_F(LayerStackTest, fitToScreenScalesToVisibleWidthOnlyInCoverFit) {
    auto target = std::make_shared<pf::gpu::Quad>(1000, 400);
    Config::stageScaleInfo = pf::Value::object({{"屏幕w", pf::Value(1500)}, {"屏幕h", pf::Value(640)}});
    LayerManager::getInstence().onFitToScreen(pf::Value(target));
    EXPECT_DOUBLE_EQ(target->scaleX(), 1);  // fit type 0: nothing

    Config::TypeFit = 2;
    LayerManager::getInstence().onFitToScreen(pf::Value(target));
    EXPECT_DOUBLE_EQ(target->scaleX(), 1.5);
    EXPECT_DOUBLE_EQ(target->scaleY(), 1.5);
    EXPECT_DOUBLE_EQ(target->y(), 120);
}

}  // namespace
