// The tween driver: frame tweens stepped once per frame while stored, the
// pause switch, and temporary tweens that outlive stopAll and take their pass
// off the frame loop once they have ended.
#include <gtest/gtest.h>

#include <memory>

#include "CoreTestFixture.h"
#include "core/FrameTween.h"
#include "core/MyTweenerManager.h"
#include "core/TemporaryTween.h"

namespace {

// Counts how often MyTweenerManager steps its tweens while the frame loop runs. The tweens here
// animate nothing: one kind counts its moves until it is removed, the other counts steps and
// reports its end after a given number. The driver is the loop's MTM, so SetUp has to start the
// loop before a test can use it.
class CountingFrameTween : public FrameTween {
public:
    void moveF() override { ++moves; }
    int moves = 0;
};

class EndingTween : public TemporaryTween {
public:
    explicit EndingTween(int length) : length(length) {}
    void enterF() override { ++steps; }
    // The end is derived from the step count, so a length of 3 is over after the third enterF.
    bool isEnd() const override { return steps >= length; }
    void destroyF() override {}
    int steps = 0;
    int length;
};

class MyTweenerManagerTest : public CoreTestFixture {
protected:
    void SetUp() override {
        CoreTestFixture::SetUp();
        startLoop();
    }
    // Looks the driver up on each call, because clearF on the loop replaces it.
    MyTweenerManager& driver() { return *MainManager::getInstence().MTM; }
};

TEST_F(MyTweenerManagerTest, frameTweenMovesOncePerFrameUntilRemovedAndStandsStillWhilePaused) {
    int target = 0;
    auto tween = std::make_shared<CountingFrameTween>();
    // The address of target is the key under which the tween is stored; its value plays no part.
    driver().newTween(&target, tween);
    runtime.step(3);
    EXPECT_EQ(tween->moves, 3);

    // Pausing stops the moves but keeps the tween stored.
    driver().Pause = true;
    runtime.step(2);
    EXPECT_EQ(tween->moves, 3);
    driver().Pause = false;

    // Storing a null tween is the way to remove the one a target has.
    driver().newTween(&target, nullptr);
    EXPECT_FALSE(driver().hasTween(&target));
    runtime.step(2);
    EXPECT_EQ(tween->moves, 3);
}

TEST_F(MyTweenerManagerTest, replacingATargetsTweenMovesOnlyTheNewOne) {
    int target = 0;
    auto first = std::make_shared<CountingFrameTween>();
    auto second = std::make_shared<CountingFrameTween>();
    driver().newTween(&target, first);
    // A target has one tween at a time, so first is dropped before a frame has moved it.
    driver().newTween(&target, second);
    runtime.step(2);
    EXPECT_EQ(first->moves, 0);
    EXPECT_EQ(second->moves, 2);
}

TEST_F(MyTweenerManagerTest, stopAllLeavesTemporaryTweensRunningUntilTheyEnd) {
    int target = 0;
    auto frameTween = std::make_shared<CountingFrameTween>();
    auto tween = std::make_shared<EndingTween>(3);
    driver().newTween(&target, frameTween);
    driver().addTmpTween(tween);
    driver().addTmpTween(tween);
    runtime.step(1);
    driver().stopAll();
    // The temporary tween has taken one of its three steps and is still running, so countNum
    // leaves such tweens out.
    EXPECT_EQ(driver().countNum(), 0);
    runtime.step(5);
    EXPECT_EQ(frameTween->moves, 1);
    // Six frames have passed, one before stopAll and five after, yet the steps end at the length
    // of 3.
    EXPECT_EQ(tween->steps, 3);
}

}  // namespace
