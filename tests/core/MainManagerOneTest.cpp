// Per-owner registries: once-per-second arithmetic, owner delays, changes
// during the owner pass, teardown from inside a pass, and temporary tweens.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CoreTestFixture.h"
#include "core/MainManagerOne.h"
#include "core/MyTweenerManager.h"
#include "core/TemporaryTween.h"
#include "platform/dyn/ScriptError.h"

namespace {

using pf::Fn;
using pf::Value;

// Starts the frame loop for every test, since a MainManagerOne cannot be made without one.
class MainManagerOneTest : public CoreTestFixture {
protected:
    void SetUp() override {
        // Must come first: it creates the stage that startLoop hands to the loop.
        CoreTestFixture::SetUp();
        startLoop();
    }
    // Returns a function that notes the loop's frame number at each call. It holds a reference, so
    // the vector must outlive the registration.
    Fn noteFrame(std::vector<int>& frames) {
        return Fn::make([&frames] { frames.push_back(MainManager::getInstence().Time); });
    }
};

TEST_F(MainManagerOneTest, creatingOneWithoutFrameLoopRaises) {
    // Undoes the start made in SetUp, so the constructor finds no running loop and raises.
    MainManager::getInstence().destroyF();
    try {
        MainManagerOne registry;
        FAIL() << "made a registry without a frame loop";
    } catch (const pf::ScriptError& e) {
        EXPECT_STREQ(e.what(), "无法新建");
    }
}

TEST_F(MainManagerOneTest, oncePerSecondRunsOnThe31stFrameThenEvery31) {
    MainManagerOne registry;
    std::vector<int> frames;
    registry.addEnterSecondFun(noteFrame(frames));
    // Steps 98 frames: runs fall on 31, 62 and 93, and the next would be due on 124.
    runtime.step(31 * 3 + 5);
    EXPECT_EQ(frames, (std::vector<int>{31, 62, 93}));
}

// The count is checked before it is used up, so a delay of 2 fires on frame 3 and a delay of 0 on
// frame 1, never inside the add call itself.
TEST_F(MainManagerOneTest, delayOfNRunsOnPassNPlusOneAndZeroInTheNextFrame) {
    MainManagerOne registry;
    std::vector<int> zero, two;
    registry.add_delayFunction(Value(noteFrame(zero)), 0);
    registry.add_delayFunction(Value(noteFrame(two)), 2);
    EXPECT_TRUE(zero.empty());
    runtime.step(5);
    EXPECT_EQ(zero, std::vector<int>{1});
    EXPECT_EQ(two, std::vector<int>{3});
}

TEST_F(MainManagerOneTest, delayRunsACallbackObjectWithItsValue) {
    MainManagerOne registry;
    Value received;
    // A record with a runWith function is accepted in place of a plain function. The value "x"
    // reaches it wrapped in an array.
    Value callback = Value::object({{"runWith", Value(Fn::make([&](const Value& args) { received = args; }))}});
    registry.add_delayFunction(callback, 1, Value("x"));
    runtime.step(2);
    EXPECT_TRUE(deepEquals(received, Value::array({Value("x")})));
}

// The same function may be queued twice. One removal leaves the other entry, so it still runs
// once.
TEST_F(MainManagerOneTest, removeDelayTakesOnlyTheFirstEntry) {
    MainManagerOne registry;
    int runs = 0;
    Value f(Fn::make([&] { ++runs; }));
    registry.add_delayFunction(f, 1);
    registry.add_delayFunction(f, 1);
    registry.remove_delayFunction(f);
    runtime.step(3);
    EXPECT_EQ(runs, 1);
}

// A removal takes effect from the next pass. In frame 1 "second" is removed but still runs; in
// frame 2 only "first" is left, and removing an absent function changes nothing.
TEST_F(MainManagerOneTest, functionRemovedDuringPassStillRunsInThatPass) {
    MainManagerOne registry;
    std::vector<std::string> calls;
    Fn second = Fn::make([&] { calls.push_back("second"); });
    registry.addEnterFrameFun(Fn::make([&] {
        calls.push_back("first");
        registry.removeEnterFrameFun(second);
    }));
    registry.addEnterFrameFun(second);
    runtime.step(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
}

TEST_F(MainManagerOneTest, passLeavesTheFrameLoopWhenEmptyAndReturnsWithNewWork) {
    MainManagerOne registry;
    // Captured by reference and assigned afterwards, so that the function can remove itself.
    Fn once;
    once = Fn::make([&] { registry.removeEnterFrameFun(once); });
    registry.addEnterFrameFun(once);
    EXPECT_TRUE(registry.isListen());
    runtime.step(1);
    EXPECT_FALSE(registry.isListen());
}

// In frame 1 the registry's only function ends, then new work arrives before the frame is over.
// Its first run is in frame 2, so the registry must not drop out of the loop after it was given
// work.
TEST_F(MainManagerOneTest, registryWhoseLastFunctionEndsKeepsRunningWhenGivenWorkInTheSameFrame) {
    auto registry = std::make_unique<MainManagerOne>();
    std::vector<int> frames;
    Fn next = noteFrame(frames);
    Fn last;
    last = Fn::make([&] { registry->removeEnterFrameFun(last); });
    registry->addEnterFrameFun(last);
    // Runs after the registry's pass in the same frame's work.
    MainManager::getInstence().addEnterFrameFun(Fn::make([&] {
        if (MainManager::getInstence().Time == 1) registry->addEnterFrameFun(next);
    }));
    runtime.step(3);
    EXPECT_EQ(frames, (std::vector<int>{2, 3}));
    EXPECT_TRUE(registry->isListen());
}

// The delay of 3 would fire on frame 4, within the five steps, so a count of 0 shows that destroyF
// dropped it.
TEST_F(MainManagerOneTest, destroyDuringPassLetsTheRestOfThePassRunThenStopsEverything) {
    MainManagerOne registry;
    std::vector<std::string> calls;
    int delayed = 0;
    registry.addEnterFrameFun(Fn::make([&] {
        calls.push_back("destroy");
        registry.destroyF();
    }));
    registry.addEnterFrameFun(Fn::make([&] { calls.push_back("rest"); }));
    registry.add_delayFunction(Value(Fn::make([&] { ++delayed; })), 3);
    runtime.step(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"destroy", "rest"}));
    EXPECT_EQ(delayed, 0);
    EXPECT_FALSE(registry.isListen());
}

// The registry is deleted while its own pass is on the call stack, so the pass must not touch its
// members afterwards. The delay of 0 was due in that same frame and must not run: the count stays
// at 1.
TEST_F(MainManagerOneTest, ownerMayDropItsRegistryFromInsideItsOwnFunction) {
    auto registry = std::make_unique<MainManagerOne>();
    int runs = 0;
    registry->addEnterFrameFun(Fn::make([&] {
        ++runs;
        registry.reset();
    }));
    registry->add_delayFunction(Value(Fn::make([&] { ++runs; })), 0);
    runtime.step(3);
    EXPECT_EQ(runs, 1);
}

// Unlike the enter-frame pass, which finishes its list after destroyF, the delay pass stops at
// once: the second entry, due in the same frame, never runs.
TEST_F(MainManagerOneTest, delayedFunctionThatDestroysTheRegistryEndsTheDelayPass) {
    MainManagerOne registry;
    int later = 0;
    registry.add_delayFunction(Value(Fn::make([&] { registry.destroyF(); })), 0);
    registry.add_delayFunction(Value(Fn::make([&] { ++later; })), 0);
    runtime.step(3);
    EXPECT_EQ(later, 0);
}

// Ends after a given number of steps. The destroyed flag is set only by destroyF, which tells a
// tween that ran out from one that was cut short.
class CountingTween : public TemporaryTween {
public:
    explicit CountingTween(int length) : length(length) {}
    void enterF() override { ++steps; }
    bool isEnd() const override { return steps >= length; }
    void destroyF() override { destroyed = true; }
    int steps = 0;
    int length;
    bool destroyed = false;
};

TEST_F(MainManagerOneTest, temporaryTweensEndWithoutCompletionWhenTheOwnerGoes) {
    std::vector<std::shared_ptr<CountingTween>> made;
    // Turns seconds into frames at 30 per second: 0.1 gives 3 steps and 1.0 gives 30. The tween is
    // handed to the loop's tween manager, and the test keeps a reference to read it later.
    CoreHooks::makeTmpTween = [&](const Value&, double seconds, const Value&) {
        auto tween = std::make_shared<CountingTween>(static_cast<int>(seconds * Config::playSpeedTrue));
        MainManager::getInstence().MTM->addTmpTween(tween);
        made.push_back(tween);
        return tween;
    };
    auto registry = std::make_unique<MainManagerOne>();
    registry->addTmpTween(Value(), 0.1, Value::object());
    registry->addTmpTween(Value(), 1.0, Value::object());
    // After five frames the short tween has stopped at 3 steps without destroyF, while the long
    // one is still running.
    runtime.step(5);
    EXPECT_EQ(made[0]->steps, 3);
    EXPECT_FALSE(made[0]->destroyed);

    // Destroying the owner reaches the tween that is still running, well before its 30 steps are
    // done.
    registry->destroyF();
    EXPECT_TRUE(made[1]->destroyed);
    EXPECT_FALSE(registry->isListen());
}

}  // namespace
