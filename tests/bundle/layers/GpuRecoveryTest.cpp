// The GPU layer's start, its texture-loss overlay with the forced
// restoration, the recovery after the background, and its end.
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "core/GpuLayer.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/GpuRuntime.h"

namespace {

// Common start of the GPU tests: a 1280 by 640 device, a running loop and hooks that count overlay
// calls, so a test can tell one shown overlay from two.
class GpuRecoveryTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        setDevice(1280, 640);
        startLoop();
        CoreHooks::showLossOverlay = [this](const pf::Value&) {
            ++overlaysShown;
            return pf::Value("overlay");
        };
        CoreHooks::removeLossOverlay = [this](const pf::Value&) { ++overlaysRemoved; };
        Config::ClassLostContext = pf::Value("LostContextClip");
    }
    // A missing root counts as not showing, so the check can run before the start without touching
    // a null pointer.
    bool rootShows() const { return LayerGpuManager::instance && LayerGpuManager::instance->visible(); }
    void send(const char* event) { MainManager::getInstence().MEM->dispatchF(event); }

    int overlaysShown = 0;
    int overlaysRemoved = 0;
};

TEST_F(GpuRecoveryTest, startAnnouncesRootFitsLayersAndKeepsFullProfile) {
    startGpu();
    // Stops here on null, since the lines below go through the pointer.
    ASSERT_NE(LayerGpuManager::instance, nullptr);
    EXPECT_EQ(LayerGpuManager::instance->numChildren(), 2);
    EXPECT_EQ(LayerGpuManager::instance->getChildAt(0), LayerGpuManager::instance->LayerView);
    // The headless context offers large textures: not a low-end device.
    EXPECT_FALSE(Config::isLowphone);
    EXPECT_TRUE(Config::is4096);
    EXPECT_TRUE(logged("gpu启动成功：  standardExtended"));
    // A second start only calls back.
    bool again = false;
    // The flag is read straight after the call with no frame between, so the callback of a second
    // start runs within initGpu itself.
    Config::initGpu(pf::Fn::make([&] { again = true; }));
    EXPECT_TRUE(again);
}

// Two losses less one restoration leave one open, so the root stays hidden. The overlay is shown
// for the first loss and not again for the second.
TEST_F(GpuRecoveryTest, twoLossesAndOneRestorationWaitForForcedRestorationOn151stFrame) {
    startGpu();
    send("纹理丢失");
    send("纹理丢失");
    EXPECT_FALSE(rootShows());
    EXPECT_TRUE(Config::isRecoveringGpu());
    EXPECT_EQ(overlaysShown, 1);

    send("纹理恢复");
    EXPECT_FALSE(rootShows());
    // Frame 150 is the last one that still waits; the single step after it is the forced
    // restoration.
    runtime.step(150);
    EXPECT_FALSE(rootShows());
    EXPECT_TRUE(Config::isRecoveringGpu());
    runtime.step();
    EXPECT_TRUE(rootShows());
    EXPECT_FALSE(Config::isRecoveringGpu());
    EXPECT_EQ(overlaysRemoved, 1);
}

// Two losses and two restorations balance, so the root shows at once, within the last send and
// without a frame.
TEST_F(GpuRecoveryTest, restorationThatReachesZeroCancelsForcedOne) {
    startGpu();
    send("纹理丢失");
    send("纹理丢失");
    send("纹理恢复");
    runtime.step(10);
    send("纹理恢复");
    EXPECT_TRUE(rootShows());

    // A new loss later is not ended by the cancelled forced restoration.
    send("纹理丢失");
    // 200 frames is well past 151, so a leftover countdown from the first round would have shown
    // the root by now.
    runtime.step(200);
    EXPECT_FALSE(rootShows());
    send("纹理恢复");
    EXPECT_TRUE(rootShows());
}

TEST_F(GpuRecoveryTest, backgroundStopsLayerAndResumptionWaits500ms) {
    startGpu();
    int resumed = 0;
    Config::addActiveFun(pf::Fn::make([&] { ++resumed; }));
    // Going to the background twice in a row must still lead to one resumption.
    runtime.setActive(false);
    runtime.setActive(false);
    EXPECT_FALSE(Config::NowGpu->isStarted());
    runtime.setActive(true);
    EXPECT_TRUE(Config::NowGpu->isStarted());
    // A recovery asked for while the check waits starts no second timer.
    Config::onRecoverGpuFromANE(pf::Fn());
    // The clock is moved by hand and a frame lets due work run: 499 ms is just short, one more
    // makes 500.
    clock->advance(499);
    runtime.runFrame();
    EXPECT_EQ(resumed, 0);
    clock->advance(1);
    runtime.runFrame();
    EXPECT_EQ(resumed, 1);
    // Thirty more frames would bring out a second callback.
    runtime.step(30);
    EXPECT_EQ(resumed, 1);
}

// The loss is visible as soon as the call returns; the next frame brings a context with the same
// profile as before.
TEST_F(GpuRecoveryTest, forcedNewContextComesBackInNextFrame) {
    startGpu();
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    Config::onForceCreateNewContext();
    EXPECT_TRUE(Config::NowGpu->contextLost());
    runtime.step();
    EXPECT_FALSE(Config::NowGpu->contextLost());
    EXPECT_EQ(layer->profile(), "standardExtended");
}

// Closing leaves no layer to resize, so the stage listener has to go along with it.
TEST_F(GpuRecoveryTest, closeGpuDisposesLayerAndStopsFollowingResizes) {
    startGpu();
    Config::closeGpu();
    EXPECT_EQ(Config::NowGpu, nullptr);
    EXPECT_FALSE(stage->hasEventListener(AppStage::Event::Resize));
}

}  // namespace
