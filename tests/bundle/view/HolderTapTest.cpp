// Play-once holders of the GPU layer that end by a tap, under real touches
// through the GPU layer's touch processor: "点击" on the holder after the
// clip's end, "屏幕点击" anywhere on the stage after it, and "循环点击" on
// the holder at any time.
#include <gtest/gtest.h>

#include <memory>

#include "../layers/DisplayFixture.h"
#include "FakeEngineClip.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/view/MyKMovieClip.h"
#include "bundle/view/TmpMovieClip.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/TouchProcessor.h"

namespace bundle_test {
namespace {

using pf::gpu::TouchPhase;

class HolderTapTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        setDevice(1280, 640);
        startLoop();
        startGpu();
    }
    void tap(double x, double y) {
        auto& touches = dynamic_cast<GpuRuntimeLayer&>(*Config::NowGpu).gpu().touchProcessor();
        touches.enqueue(1, TouchPhase::Began, x, y);
        runtime.step();
        touches.enqueue(1, TouchPhase::Ended, x, y);
        runtime.step();
    }
};

TEST_F(HolderTapTest, tapTypesCallBackOnceOnTheirTapAndTheHolderGoes) {
    struct Case {
        const char* type;
        bool still;          // a still bundle sprite, else an engine clip played to its end
        bool waitsForEnd;    // taps before the clip's end do nothing
        bool anywhere;       // a tap off the holder counts
    };
    for (const Case& c : {Case{"点击", false, true, false}, Case{"屏幕点击", false, true, true},
                          Case{"点击", true, false, false}, Case{"循环点击", true, false, false},
                          Case{"循环点击", false, false, false}}) {
        SCOPED_TRACE(std::string(c.type) + (c.still ? " still" : " engine"));
        std::shared_ptr<FakeEngineClip> engine;
        std::shared_ptr<pf::gpu::DisplayObject> clip;
        // A 100 × 100 face at (100, 100) to tap on.
        auto face = std::make_shared<pf::gpu::Quad>(100, 100);
        if (c.still) {
            auto still = std::make_shared<SwfSprite>();
            still->addChild(face);
            clip = still;
        } else {
            engine = std::make_shared<FakeEngineClip>(5);
            engine->addChild(face);
            clip = std::make_shared<MyKMovieClip>(engine);
        }
        int calls = 0;
        auto holder = TmpMovieClip::create(clip, pf::Fn::make([&] { ++calls; }), c.type);
        holder->setX(100);
        holder->setY(100);
        LayerGpuManager::instance->LayerView->addChild(holder);
        runtime.step();
        if (c.waitsForEnd) {
            tap(150, 150);
            EXPECT_EQ(calls, 0) << "the clip has not ended";
            for (int i = 0; i < 10; ++i) engine->advance();
            EXPECT_EQ(calls, 0) << "the end waits for a tap";
        }
        tap(900, 500);
        EXPECT_EQ(calls, c.anywhere ? 1 : 0) << "a tap off the holder";
        if (!c.anywhere) tap(150, 150);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(holder->End);
        EXPECT_EQ(holder->parent(), nullptr);
        tap(150, 150);
        tap(900, 500);
        EXPECT_EQ(calls, 1) << "at most once";
    }
}

TEST_F(HolderTapTest, holderDestroyedWhileWaitingForATapNeverCallsBack) {
    for (const char* type : {"点击", "屏幕点击"}) {
        SCOPED_TRACE(type);
        auto engine = std::make_shared<FakeEngineClip>(3);
        engine->addChild(std::make_shared<pf::gpu::Quad>(100, 100));
        int calls = 0;
        auto holder =
            TmpMovieClip::create(std::make_shared<MyKMovieClip>(engine), pf::Fn::make([&] { ++calls; }), type);
        LayerGpuManager::instance->LayerView->addChild(holder);
        for (int i = 0; i < 5; ++i) engine->advance();
        holder->destroyF();
        tap(50, 50);
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace
}  // namespace bundle_test
