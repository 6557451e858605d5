// Frame tweens stepped by the app's frames: flicks with their deceleration
// and spring-back, property steps, named-property steps, and GPU-layer
// tweens counted in app frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../layers/DisplayFixture.h"
#include "bundle/tween/MyTween.h"
#include "bundle/tween/TmpTween.h"
#include "core/MyTweenerManager.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Tween.h"

namespace {

using pf::Fn;
using pf::Value;

// Holds the sprite that the tests tween and a count of end callbacks. Tests call countEnd for a
// fresh callback and compare ends with an exact number, so a callback that runs twice fails as
// surely as one that is missed.
class FrameTweenTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startLoop();
        target = std::make_shared<pf::gpu::Sprite>();
    }
    Value role() const { return Value(target); }
    Fn countEnd() {
        // The callback captures the fixture itself, so it may run only while the fixture lives. A
        // test that reuses it for several tweens must reset ends between them.
        return Fn::make([this] { ++ends; });
    }
    // Steps frames, noting x after each.
    std::vector<double> stepX(int frames) {
        // Entry i is the position after frame i + 1, so xs[14] belongs to the fifteenth frame.
        std::vector<double> xs;
        for (int i = 0; i < frames; ++i) {
            runtime.step();
            xs.push_back(target->x());
        }
        return xs;
    }

    std::shared_ptr<pf::gpu::Sprite> target;
    int ends = 0;
};

TEST_F(FrameTweenTest, fastFlickIsClampedDeceleratesBy2AndStopsAfter15Frames) {
    auto tween = MyTween::create(role(), Value(countEnd()));
    tween->initXYLine(45, 0, -10000, 10000, 0, 0, true, false);
    // The speed of 45 is cut to 30, and a fifteenth of that is the loss per frame: 30 / 15 = 2.
    // The moves are then 30, 28, 26 and so on down to 2, which add up to 240.
    EXPECT_DOUBLE_EQ(tween->FR, 2);
    const std::vector<double> xs = stepX(15);
    EXPECT_DOUBLE_EQ(xs[0], 30);
    EXPECT_DOUBLE_EQ(xs[1], 58);
    EXPECT_DOUBLE_EQ(xs[14], 240);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(MainManager::getInstence().MTM->hasTween(target.get()));
}

TEST_F(FrameTweenTest, everyWholeSpeedEndsInTheFifteenthFrameAfterEightTimesItsSpeed) {
    // Repeated decelerations leave the speed a rounding error above 0 for
    // many start speeds; the flick must still end in its 15th frame.
    int finished = 0;
    // The listener stays registered for all the cases and holds finished by reference, so the
    // loops reset the counter instead of declaring a new one.
    MainManager::getInstence().MEM->addListenF("Tween结束", Fn::make([&](const Value&) { ++finished; }));
    struct Axis {
        const char* name;
        double sign;
        bool horizontal;
    };
    for (const Axis axis : {Axis{"+x", 1, true}, Axis{"-x", -1, true}, Axis{"+y", 1, false}}) {
        for (int speed = 1; speed <= 32; ++speed) {
            SCOPED_TRACE(std::string(axis.name) + " " + std::to_string(speed));
            target->setX(0);
            target->setY(0);
            ends = 0;
            finished = 0;
            const double v = axis.sign * speed;
            auto tween = MyTween::create(role(), Value(countEnd()));
            tween->initXYLine(axis.horizontal ? v : 0, axis.horizontal ? 0 : v, -10000, 10000, -10000, 10000,
                              axis.horizontal, !axis.horizontal);
            // Fourteen frames must not end the flick and the next one must. Checking both sides
            // pins the end to one frame, which a single check after fifteen would not.
            runtime.step(14);
            ASSERT_EQ(ends, 0);
            ASSERT_EQ(finished, 0);
            runtime.step();
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(finished, 1);
            const double travel = axis.horizontal ? target->x() : target->y();
            // The moves are 15/15, 14/15 and so on down to 1/15 of the speed, so they sum to
            // 120/15, or 8 times it. Speeds 31 and 32 are cut to 30 and travel 240 like 30 itself.
            EXPECT_NEAR(travel, 8 * axis.sign * std::min(speed, 30), 1e-9);
            // One more frame shows that an ended flick neither moves the sprite nor reports again.
            runtime.step();
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(axis.horizontal ? target->x() : target->y(), travel);
        }
    }
}

TEST_F(FrameTweenTest, flickPastBoundBrakesTwiceAsHardThenSpringsBackInFiveFrames) {
    auto tween = MyTween::create(role(), Value(countEnd()));
    tween->initXYLine(6, 0, 0, 20, 0, 0, true, false);
    EXPECT_DOUBLE_EQ(tween->FR, 0.4);
    // Moves of 6, 5.6, 5.2 and 4.8 bring x to 21.6, past the bound of 20. With the loss doubled,
    // 4, 3.2, 2.4, 1.6 and 0.8 add another 12, which gives the 33.6 checked at xs[9].
    const std::vector<double> xs = stepX(15);
    EXPECT_DOUBLE_EQ(xs[3] - xs[2], 4.8);               // inside: 0.4 per frame
    EXPECT_NEAR((xs[4] - xs[3]) - (xs[5] - xs[4]), 0.8, 1e-9);  // outside: 0.8
    EXPECT_NEAR(xs[9], 33.6, 1e-9);                    // stopped 13.6 beyond
    // Each return step is the overshoot divided by 4.5, so four steps leave 0.5/4.5 of it, about
    // 1.5. The fifth covers that rest and lands on the bound exactly.
    for (int i = 10; i < 14; ++i) EXPECT_NEAR(xs[i - 1] - xs[i], 13.6 / 4.5, 1e-9);
    EXPECT_DOUBLE_EQ(xs[14], 20);
    EXPECT_EQ(ends, 1);
}

TEST_F(FrameTweenTest, flickThatMayNotPassStopsOnBoundInFrameItPasses) {
    auto tween = MyTween::create(role(), Value(countEnd()));
    // The last argument forbids passing the bound. The first six moves, 6 down to 4, add up to 30,
    // and a seventh would carry x to 33.6, so xs[6] shows that it is held.
    tween->initXYLine(6, 0, 0, 30, 0, 0, true, false, false);
    const std::vector<double> xs = stepX(7);
    EXPECT_DOUBLE_EQ(xs[5], 30);
    EXPECT_DOUBLE_EQ(xs[6], 30);
    EXPECT_EQ(ends, 1);
}

TEST_F(FrameTweenTest, stillFlickOutsideSpringsBackInFiveFrames) {
    // An overshoot of 9 steps back by 2 a frame to 101 and then arrives. The 0.4 case shows that
    // an overshoot below one pixel takes five frames too and is not snapped back early.
    for (const double beyond : {9.0, 0.4}) {
        target->setX(100 + beyond);
        ends = 0;
        auto tween = MyTween::create(role(), Value(countEnd()));
        tween->initXYLine(0, 0, 0, 100, 0, 0, true, false);
        const std::vector<double> xs = stepX(5);
        EXPECT_NEAR(xs[0], 100 + beyond - beyond / 4.5, 1e-9) << beyond;
        EXPECT_GT(xs[3], 100) << beyond;
        EXPECT_DOUBLE_EQ(xs[4], 100) << beyond;
        EXPECT_EQ(ends, 1) << beyond;
    }
}

TEST_F(FrameTweenTest, stillFlickInsideEndsBeforeSetUpReturnsAndNeverRegisters) {
    int finished = 0;
    // This has to be registered before initXYLine, because the finish event is sent while that
    // call is still running.
    MainManager::getInstence().MEM->addListenF("Tween结束", Fn::make([&](const Value& list) {
        ASSERT_TRUE(list.isArray());
        ++finished;
    }));
    auto tween = MyTween::create(role(), Value(countEnd()));
    // The y speed of 8 does not keep this tween going: both axis flags are on, and the x axis,
    // still and inside its bounds, ends it at once.
    tween->initXYLine(0, 8, 0, 100, 0, 100, true, true);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(MainManager::getInstence().MTM->hasTween(target.get()));
    EXPECT_TRUE(tween->role.isNull());
}

TEST_F(FrameTweenTest, propertyStepsArriveThenEndOneFrameLater) {
    int steps = 0;
    auto tween = MyTween::create(role(), Value(countEnd()), Value::null(), Value(Fn::make([&] { ++steps; })));
    // The arguments go in pairs of step and end value. From 0 in steps of 10, the fourth move
    // would reach 40 and is cut to 35.
    tween->initMCChange(10, 35, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(stepX(4), (std::vector<double>{10, 20, 30, 35}));
    EXPECT_EQ(ends, 0);
    runtime.step();
    EXPECT_EQ(ends, 1);
    // The step callback runs in the four moving frames and also in the frame that ends the tween.
    EXPECT_EQ(steps, 5);
}

TEST_F(FrameTweenTest, namedStepOfZeroArrivesAtOnceAndNextItemStillMoves) {
    target->setAlpha(1);
    auto names = std::make_shared<pf::Array>(std::vector<Value>{Value("x"), Value("y")});
    auto endsList = std::make_shared<pf::Array>(std::vector<Value>{Value(50), Value(10)});
    auto stepsList = std::make_shared<pf::Array>(std::vector<Value>{Value(0), Value(4)});
    auto tween = MyTween::create(role(), Value(countEnd()));
    // The tween works on the caller's own array: a name is taken out once its property arrives, so
    // names shrinks to one entry after the first frame. Removing x must not make the same frame
    // skip y, which still gets its 4.
    tween->init指定参数Change(names, endsList, stepsList);
    runtime.step();
    EXPECT_DOUBLE_EQ(target->x(), 50);
    EXPECT_DOUBLE_EQ(target->y(), 4);
    EXPECT_EQ(names->length(), 1u);
    runtime.step(2);  // 8, then 10 arrives
    EXPECT_DOUBLE_EQ(target->y(), 10);
    EXPECT_EQ(ends, 0);
    runtime.step();
    EXPECT_EQ(ends, 1);
}

TEST_F(FrameTweenTest, secondTweenForSameTargetSilencesFirst) {
    int firstEnds = 0;
    auto first = MyTween::create(role(), Value(Fn::make([&] { ++firstEnds; })));
    first->initMCChange(1, 1000, 0, 0, 0, 0, 0, 0);
    runtime.step();
    auto second = MyTween::create(role(), Value(countEnd()));
    // A step of 0 leaves x alone even though its end value is 0, so x keeps the 1 that the first
    // tween gave it. y arrives in two frames and the tween ends in the third.
    second->initMCChange(0, 0, 5, 10, 0, 0, 0, 0);
    runtime.step(4);
    EXPECT_DOUBLE_EQ(target->x(), 1);
    EXPECT_DOUBLE_EQ(target->y(), 10);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(firstEnds, 0);
}

TEST_F(FrameTweenTest, tmpTweenCountsAppFramesNotTheGpuClock) {
    auto gpuTween = std::make_shared<pf::gpu::Tween>(target, 1.0);
    gpuTween->animate("x", 300);
    int done = 0;
    Value got;
    auto wrapper = TmpTween::create(gpuTween, Value(Fn::make([&](const Value& v) {
                                        ++done;
                                        got = v;
                                    })),
                                    Value("payload"));
    // Summed steps of 1/30 s first reach 1 s in the 31st frame.
    runtime.step(30);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(wrapper->isEnd());
    runtime.step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(got.toString(), "payload");
    EXPECT_TRUE(wrapper->isEnd());
    EXPECT_DOUBLE_EQ(target->x(), 300);
}

TEST_F(FrameTweenTest, destroyedTmpTweenNeverCallsBack) {
    auto gpuTween = std::make_shared<pf::gpu::Tween>(target, 0.5);
    gpuTween->animate("x", 100);
    int done = 0;
    auto wrapper = TmpTween::create(gpuTween, Value(Fn::make([&] { ++done; })));
    runtime.step(5);
    // The half second would be over after about 15 frames, so the tween is destroyed midway and
    // then stepped well past that point. isEnd is true after a destroy as well, so it does not
    // prove that the callback ran.
    wrapper->destroyF();
    runtime.step(30);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(wrapper->isEnd());
}

}  // namespace
