// Flying items: the frame schedule of makes, arrivals and the end, degenerate
// curves, null factories and an early end by the owner.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../layers/DisplayFixture.h"
#include "bundle/tools/MyFLyCoin.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Fn;
using pf::Value;

// Steps a display loop one frame at a time and records on which frame each flying item is made,
// arrives, and when the whole flight ends. The factory and report callbacks write into vectors
// held by the fixture, and run advances the frame number that they store. Each test builds a
// flight, calls initF, then runs frames and compares the recorded numbers with the curve's step
// count.
Value pt(double x, double y) { return Value::object({{"x", Value(x)}, {"y", Value(y)}}); }

class MyFLyCoinTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startLoop();
        parent = std::make_shared<pf::gpu::Sprite>();
    }

    // Frame numbers (1-based) on which items were made, arrived and the end came.
    std::vector<int> made, arrived, ended;
    int frame = 0;
    std::shared_ptr<pf::gpu::Sprite> parent;
    bool nullFactory = false;

    // The quad goes into the parent first, and the flight later wraps it in a sprite of its own.
    // The frame is recorded before the null check, so null makes are counted as well.
    Value factory() {
        return Value(Fn::make([this]() -> Value {
            made.push_back(frame);
            if (nullFactory) return Value::null();
            auto q = std::make_shared<pf::gpu::Quad>(20, 10);
            parent->addChild(q);
            return Value(q);
        }));
    }
    // One callback serves both events: true marks the end of the flight, false a single arrival.
    Value report() {
        return Value(Fn::make([this](bool end) { (end ? ended : arrived).push_back(frame); }));
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The number goes up before the step, so callbacks in the first step record frame 1.
            ++frame;
            runtime.step();
        }
    }
};

TEST_F(MyFLyCoinTest, fiveItemsOverTwelveStepsFollowTheFrameSchedule) {
    // Level start and end with the control point below: length 720 at the
    // default speed of 60 pixels a step gives 12 steps.
    MyFLyCoin fly(factory(), 5, pt(0, 0), pt(720, 0), report());
    // The control point must be set before initF, which builds the curve. It lies one pixel off
    // the level line, because a level flight without it gets zero steps, as a later test shows.
    fly.p1 = pt(360, 1);
    fly.initF();
    ASSERT_EQ(fly.curve()->step, 12u);
    run(50);
    // Makes are 7 frames apart and each item arrives 12 frames after its make: 1 + 12 = 13, 29 +
    // 12 = 41. The end follows one frame after the last arrival.
    EXPECT_EQ(made, (std::vector<int>{1, 8, 15, 22, 29}));
    EXPECT_EQ(arrived, (std::vector<int>{13, 20, 27, 34, 41}));
    EXPECT_EQ(ended, (std::vector<int>{42}));
    EXPECT_EQ(parent->numChildren(), 0);
}

TEST_F(MyFLyCoinTest, itemTurnsAboutTheMadeObjectsCentreAndEndsAtTheEndPoint) {
    MyFLyCoin fly(factory(), 1, pt(0, 0), pt(300, 200), report());
    fly.initF();
    const unsigned steps = fly.curve()->step;
    ASSERT_GT(steps, 1u);
    run(1);
    ASSERT_EQ(parent->numChildren(), 1);
    auto item = std::dynamic_pointer_cast<pf::gpu::Sprite>(parent->getChildAt(0));
    ASSERT_TRUE(item);
    auto quad = item->getChildAt(0);
    // The 20 × 10 quad is shifted by half its size, so the wrapper's origin is the quad's centre.
    EXPECT_DOUBLE_EQ(quad->x(), -10);
    EXPECT_DOUBLE_EQ(quad->y(), -5);
    EXPECT_DOUBLE_EQ(item->x(), 0);
    run(steps - 1);  // the last shown step, one before the end
    auto last = fly.curve()->anchor(steps - 1);
    EXPECT_NEAR(item->x(), last->x, 1e-9);
    EXPECT_NEAR(item->y(), last->y, 1e-9);
    EXPECT_TRUE(arrived.empty());
    run(1);
    EXPECT_EQ(arrived.size(), 1u);
    EXPECT_EQ(parent->numChildren(), 0);
}

TEST_F(MyFLyCoinTest, zeroStepCurveShowsEachItemOneFrameAtTheStart) {
    MyFLyCoin fly(factory(), 2, pt(10, 50), pt(400, 50), report());
    fly.initF();
    ASSERT_EQ(fly.curve()->step, 0u);
    run(1);
    auto item = parent->getChildAt(0);
    EXPECT_DOUBLE_EQ(item->x(), 10);
    EXPECT_DOUBLE_EQ(item->y(), 50);
    // Without steps an item lasts one frame, yet the 7-frame spacing still holds: made on 1 and 8,
    // gone on 2 and 9, end on 10.
    run(20);
    EXPECT_EQ(made, (std::vector<int>{1, 8}));
    EXPECT_EQ(arrived, (std::vector<int>{2, 9}));
    EXPECT_EQ(ended, (std::vector<int>{10}));
}

TEST_F(MyFLyCoinTest, noItemsOrNullItemsStillReportAsCounted) {
    {
        MyFLyCoin none(factory(), 0, pt(0, 0), pt(300, 200), report());
        none.initF();
        run(5);
        EXPECT_TRUE(arrived.empty());
        EXPECT_EQ(ended.size(), 1u);
    }
    // The record vectors belong to the fixture, so the first flight's end must be cleared before
    // the second is counted.
    arrived.clear();
    ended.clear();
    nullFactory = true;
    MyFLyCoin empties(factory(), 3, pt(0, 0), pt(300, 200), report());
    empties.initF();
    run(100);
    EXPECT_EQ(arrived.size(), 3u);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(MyFLyCoinTest, endingEarlyRemovesItemsAndReportsOnlyTheEndOnce) {
    MyFLyCoin fly(factory(), 5, pt(0, 0), pt(900, 300), report());
    fly.initF();
    // Items are made on frames 1 and 8. The straight distance is about 949 pixels, at least 15
    // steps of 60, so neither has arrived yet.
    run(10);
    ASSERT_EQ(parent->numChildren(), 2);
    fly.destroyF();
    EXPECT_EQ(parent->numChildren(), 0);
    fly.destroyF();
    // A third item would have been due on frame 15; these frames show that neither makes nor
    // reports go on after the end.
    run(30);
    EXPECT_TRUE(arrived.empty());
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(made.size(), 2u);
}

}  // namespace
