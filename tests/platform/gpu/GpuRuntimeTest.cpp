// The GPU layer's runtime object: the root made in the first frame, the
// order of a frame's work, start and stop, losing and restoring the drawing
// context, profiles and disposal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderTexture.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu::test {
namespace {

// A runtime of its own, for what the shared one must not go through.
struct OwnRuntime {
    // Declared ahead of gpu, which is constructed on it: members are destroyed in reverse order,
    // so rt outlives gpu.
    pf::Runtime rt{std::make_shared<pf::VirtualClock>()};
    std::unique_ptr<GpuRuntime> gpu;
    std::vector<std::string> log;

    OwnRuntime() {
        rt.setHeadless(true);
        GpuRuntime::Options o;
        o.stageWidth = 32;
        o.stageHeight = 32;
        // The callbacks capture this, so an OwnRuntime has to stay where it was built; copying or
        // moving it would leave them pointing at the old object.
        gpu = std::make_unique<GpuRuntime>(
            rt,
            [this] {
                log.push_back("root made");
                auto root = std::make_shared<Sprite>();
                root->addEventListener(Event::kEnterFrame, [this](Event& e) {
                    // The event carries the passed time in seconds. One frame of 1/30 s is 33.3
                    // ms, logged as 33, which keeps the comparison on whole numbers.
                    log.push_back("enterFrame " + std::to_string(std::lround(e.data().toNumber() * 1000)));
                });
                return root;
            },
            o);
    }
};

TEST(GpuRuntimeTest, rootComesInTheFirstFrameAndEachFrameKeepsItsOrder) {
    OwnRuntime own;
    ASSERT_TRUE(own.gpu->isValid()) << own.gpu->error();
    own.gpu->addEventListener(Event::kRootCreated, [&](Event&) { own.log.push_back("rootCreated"); });
    own.rt.addHook(pf::Phase::EnterFrame, [&] { own.log.push_back("framework"); });
    // The interval equals one frame, so the call comes due once in each step and marks where the
    // juggler runs.
    own.gpu->juggler().repeatCall(AnimationCallback{[&] { own.log.push_back("clock"); }, {}, {}}, 1.0 / 30);
    EXPECT_EQ(own.gpu->root(), nullptr);  // not before the first frame
    own.gpu->start();
    own.rt.step(2);
    // The hook runs first and the juggler last, after the enterFrame event. The two root entries
    // occur in the first frame only, before the root hears its first enterFrame.
    EXPECT_EQ(own.log, (std::vector<std::string>{"framework", "root made", "rootCreated", "enterFrame 33", "clock",
                                                 "framework", "enterFrame 33", "clock"}));
    EXPECT_EQ(own.gpu->stage().getChildAt(0), own.gpu->root());
}

TEST(GpuRuntimeTest, stoppedRuntimeNeitherAdvancesNorWhenSuspendedDraws) {
    OwnRuntime own;
    own.gpu->start();
    own.rt.step(1);
    own.gpu->stop();
    // Drops the root and enterFrame entries of the first frame, so that whatever is logged from
    // here on comes from a stopped runtime.
    own.log.clear();
    auto q = std::make_shared<Quad>(4, 4);
    own.gpu->stage().addChild(q);
    const auto drawn = own.gpu->framesDrawn();
    own.rt.step(1);
    EXPECT_TRUE(own.log.empty());
    EXPECT_EQ(own.gpu->framesDrawn(), drawn + 1);  // still drawing the change
    // With true, drawing stops as well: the move below stays undrawn through two frames, until
    // start() is called again.
    own.gpu->stop(true);
    q->setX(3);
    own.rt.step(2);
    EXPECT_EQ(own.gpu->framesDrawn(), drawn + 1);
    own.gpu->start();
    own.rt.step(1);
    // Three frames passed while stopped, yet the first event after the restart reports 33 ms:
    // stopped time is not made up.
    EXPECT_EQ(own.log, std::vector<std::string>{"enterFrame 33"});
    EXPECT_EQ(own.gpu->framesDrawn(), drawn + 2);
}

// One frame drawn in four: a change waits for the fourth frame, a frame with
// nothing changed is not drawn but the next change then draws at once, and a
// read-back draws whatever the interval says.
TEST(GpuRuntimeTest, aDrawIntervalDrawsOneChangedFrameInSoManyAndReadBacksStillDraw) {
    OwnRuntime own;
    own.gpu->start();
    own.rt.step(1);
    own.gpu->setDrawInterval(4);
    auto q = std::make_shared<Quad>(4, 4);
    own.gpu->stage().addChild(q);
    const auto drawn = own.gpu->framesDrawn();
    // The quad moves in each frame, so what holds back a draw here is the interval and not a lack
    // of changes.
    for (int frame = 1; frame <= 8; ++frame) {
        q->setX(frame);
        own.rt.step(1);
    }
    EXPECT_EQ(own.gpu->framesDrawn(), drawn + 2);  // frames 4 and 8
    own.rt.step(6);                                // nothing changes
    EXPECT_EQ(own.gpu->framesDrawn(), drawn + 2);
    // Six idle frames have gone by since the draw in frame 8, more than the interval of 4, so this
    // change need not wait.
    q->setX(20);
    own.rt.step(1);
    EXPECT_EQ(own.gpu->framesDrawn(), drawn + 3);  // past its interval: drawn at once
    q->setColor(0xFF0000);
    const auto picture = own.gpu->drawToBitmap();
    ASSERT_TRUE(picture);
    // The quad is 4 wide and stands at x = 20, so column 21 lies inside it. Its new colour was set
    // after the last step, so only the read-back can have drawn it.
    EXPECT_EQ(picture->getPixel32(21, 1) & 0xFFFFFF, 0xFF0000u);
    own.gpu->setDrawInterval(0);  // taken as 1: every changed frame
    q->setX(21);
    own.rt.step(1);
    // The one changed frame accounts for the whole rise from 3 to 4: the read-back above does not
    // count as a frame drawn.
    EXPECT_EQ(own.gpu->framesDrawn(), drawn + 4);
}

TEST(GpuRuntimeTest, disposalEndsEverythingAndSaysDisposed) {
    OwnRuntime own;
    own.gpu->start();
    own.rt.step(1);
    EXPECT_NE(own.gpu->driverInfo(), "Disposed");
    own.gpu->dispose();
    EXPECT_EQ(own.gpu->driverInfo(), "Disposed");
    EXPECT_TRUE(own.gpu->isDisposed());
    own.rt.step(2);  // no hooks left behind
    // After disposal a read-back yields null, so callers have to check the result.
    EXPECT_EQ(own.gpu->drawToBitmap(), nullptr);
}

using ContextTest = GpuFixture;

TEST_F(ContextTest, lostContextComesBackInTheNextFrameWithTexturesRestored) {
    // Three textures with different means of recovery: one made from a bitmap, one from bare
    // pixels, and one whose hook paints it again.
    auto fromPicture = Texture::fromBitmapData(std::make_shared<BitmapData>(8, 8, 0xFF00FF00));
    std::vector<std::uint8_t> px(8 * 8 * 4, 255);
    auto raw = Texture::fromPixels(8, 8, px);
    int hookCalls = 0;
    auto withHook = Texture::empty(8, 8);
    withHook->setOnRestore([&](ConcreteTexture& t) {
        ++hookCalls;
        t.clear(0x0000FF, 1.0);
    });
    // Setting the hook does not run it, as the count of 1 further down shows, so the first content
    // is painted by hand.
    withHook->clear(0x0000FF, 1.0);
    auto rt = std::make_shared<RenderTexture>(8, 8);
    bool rtRestored = false;
    rt->setOnRestore([&](RenderTexture&) { rtRestored = true; });

    // Each image is 8 wide and they start at 0, 16 and 32, so the columns 4, 20 and 36 probed
    // below fall in the middle of each.
    for (auto [tex, x] : {std::pair<std::shared_ptr<Texture>, int>{fromPicture, 0}, {raw, 16}, {withHook, 32}}) {
        auto img = std::make_shared<Image>(tex);
        img->setX(x);
        stage().addChild(img);
    }
    std::vector<std::string> events;
    // The listeners refer to a local vector while the GPU runtime outlives the test, so both ids
    // are kept and removed at the end.
    auto lostId = gpu().addEventListener(Event::kContextLost, [&](Event&) { events.push_back("lost"); });
    auto madeId = gpu().addEventListener(Event::kContextCreated, [&](Event&) { events.push_back("created"); });

    gpu().simulateContextLoss();
    EXPECT_EQ(gpu().driverInfo(), "Disposed");
    EXPECT_FALSE(gpu().hasContext());
    EXPECT_TRUE(fromPicture->isContentLost());
    EXPECT_EQ(gpu().drawToBitmap(), nullptr);

    // The loss is visible at once, but the new context and the restored textures come only with
    // the next frame.
    runtime().step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "created"}));
    EXPECT_NE(gpu().driverInfo(), "Disposed");
    EXPECT_FALSE(fromPicture->isContentLost());
    EXPECT_TRUE(raw->isContentLost());  // nothing could bring it back
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(rtRestored);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 4, 4, 0x00FF00));
    // The raw texture has no content left, so the black of the stage is what shows in its place.
    EXPECT_TRUE(pixelNear(*f, 20, 4, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 36, 4, 0x0000FF));
    gpu().removeEventListener(Event::kContextLost, lostId);
    gpu().removeEventListener(Event::kContextCreated, madeId);
}

TEST_F(ContextTest, disposedContextStaysAwayUntilRequestedWithAProfile) {
    EXPECT_EQ(gpu().profile(), "standardExtended");  // "auto" on a device with 4096-pixel textures
    // With false the context is not brought back by itself: two frames later it is still gone.
    // With true, further down, one frame restores it.
    gpu().disposeContext(false);
    runtime().step(2);
    EXPECT_EQ(gpu().driverInfo(), "Disposed");
    gpu().requestContext("baselineExtended");
    runtime().step(1);
    EXPECT_TRUE(gpu().hasContext());
    EXPECT_EQ(gpu().profile(), "baselineExtended");
    gpu().disposeContext(true);
    runtime().step(1);
    EXPECT_TRUE(gpu().hasContext());
    // Puts the shared runtime back on its usual profile; otherwise later tests would run on
    // baselineExtended.
    gpu().requestContext("auto");
    runtime().step(1);
    EXPECT_EQ(gpu().profile(), "standardExtended");
}

}  // namespace
}  // namespace pf::gpu::test
