// The frame loop: frame arithmetic of delays, per-frame functions changed
// during a frame, the background pause, script slots, the stage's mouse-up,
// the exiting event, errors inside a frame and the GPU-context watchdog.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "core/GpuLayer.h"
#include "core/MyEventManager.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/ScriptError.h"

namespace {

using pf::Fn;
using pf::Value;

// Drives the MainManager singleton on a runtime that is stepped by hand and checks what each frame
// does to delays, per-frame functions, script slots and stage events. Most tests take the loop
// from startLoop(), register callbacks that write into local variables, call runtime.step(n) and
// compare. The frame number is the loop's Time, which is 1 in the first frame after the start. The
// callbacks capture locals by reference, so none of them may run once its test body has returned.
class MainManagerTest : public CoreTestFixture {
protected:
    // A function that notes the frame in which it runs.
    Fn noteFrame(std::vector<int>& frames) {
        // Time is read when the function runs, not when it is made. The vector is held by
        // reference and must outlive the registration.
        return Fn::make([&frames] { frames.push_back(MainManager::getInstence().Time); });
    }
};

TEST_F(MainManagerTest, delayOfNFramesRunsInFrameNPlusOne) {
    MainManager& loop = startLoop();
    for (unsigned delay : {1u, 2u, 5u}) {
        std::vector<int> frames;
        // The same loop goes on through the three rounds, so Time is not zero in the later ones
        // and frames are counted from here.
        const int start = loop.Time;
        loop.add_delayFunction(Value(noteFrame(frames)), delay);
        // The run is due in frame delay + 1, so this goes two frames further and would catch a
        // second run: 8 steps for a delay of 5, due in frame 6.
        runtime.step(static_cast<int>(delay) + 3);
        ASSERT_EQ(frames.size(), 1u) << "delay " << delay;
        EXPECT_EQ(frames[0] - start, static_cast<int>(delay) + 1) << "delay " << delay;
    }
}

TEST_F(MainManagerTest, delayOfZeroRunsAtOnceWithItsValue) {
    MainManager& loop = startLoop();
    std::vector<Value> got;
    // No frame is stepped before the check, so the call has to happen inside add_delayFunction
    // itself.
    loop.add_delayFunction(Value(Fn::make([&](const Value& v) { got.push_back(v); })), 0, Value("v"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Value("v"));
}

TEST_F(MainManagerTest, delayOfZeroRunsACallbackObjectThroughRunWith) {
    MainManager& loop = startLoop();
    std::vector<Value> received;
    // A callback may also be an object whose runWith takes all arguments as one array.
    Value callback = Value::object(
        {{"runWith", Value(Fn::make([&](const Value& args) { received.push_back(args); }))}});

    loop.add_delayFunction(callback, 0, Value(7));
    // Without a value the array is empty and does not hold a null: the first call gives [7], this
    // one [].
    loop.add_delayFunction(callback, 0);

    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(deepEquals(received[0], Value::array({Value(7)})));
    EXPECT_TRUE(deepEquals(received[1], Value::array({})));
}

TEST_F(MainManagerTest, sameDelayedFunctionTwiceRunsTwiceAndRemovalTakesBoth) {
    MainManager& loop = startLoop();
    int runs = 0;
    Value f(Fn::make([&] { ++runs; }));
    // Each addition is an entry with its own countdown, so f runs in frame 2 and again in frame 3.
    loop.add_delayFunction(f, 1);
    loop.add_delayFunction(f, 2);
    runtime.step(4);
    EXPECT_EQ(runs, 2);

    loop.add_delayFunction(f, 1);
    loop.add_delayFunction(f, 2);
    // Removal goes by function, not by delay, so one call has to drop both pending entries and the
    // count stays at 2.
    loop.remove_delayFunction(f);
    runtime.step(4);
    EXPECT_EQ(runs, 2);
}

TEST_F(MainManagerTest, delayAddedByADelayedFunctionIsCountedInTheSameWalk) {
    MainManager& loop = startLoop();
    std::vector<int> frames;
    Fn inner = noteFrame(frames);
    loop.add_delayFunction(Value(Fn::make([&] { loop.add_delayFunction(Value(inner), 1); })), 1);
    runtime.step(5);
    // The outer one runs in frame 2; the inner one is lowered in that same
    // walk and runs in frame 3.
    EXPECT_EQ(frames, std::vector<int>{3});
}

TEST_F(MainManagerTest, functionRemovedDuringFrameStillRunsInItButNotInTheNext) {
    MainManager& loop = startLoop();
    std::vector<std::string> calls;
    Fn second = Fn::make([&] { calls.push_back("second"); });
    Fn first = Fn::make([&] {
        calls.push_back("first");
        // The request comes before second has had its turn in this frame. The list being walked is
        // not changed under the walk, so second is still called once.
        loop.removeEnterFrameFun(second);
    });
    loop.addEnterFrameFun(first);
    loop.addEnterFrameFun(second);

    runtime.step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(loop.hasEnterFrameFun(second));
    runtime.step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
}

TEST_F(MainManagerTest, functionRemovedAndAddedAgainWithinOneFrameStaysRegistered) {
    MainManager& loop = startLoop();
    int runs = 0;
    Fn counted = Fn::make([&] { ++runs; });
    // churn is registered first, so both requests are made before counted has its turn. They have
    // to be settled in the order they were made, since an addition followed by the removal would
    // leave counted off the list.
    Fn churn = Fn::make([&] {
        loop.removeEnterFrameFun(counted);
        loop.addEnterFrameFun(counted);
    });
    loop.addEnterFrameFun(churn);
    loop.addEnterFrameFun(counted);
    runtime.step(3);
    EXPECT_TRUE(loop.hasEnterFrameFun(counted));
    // Three frames give exactly three runs, so the repeated adding does not double the entry
    // either.
    EXPECT_EQ(runs, 3);
}

TEST_F(MainManagerTest, functionAddedDuringFrameStartsWithTheNext) {
    MainManager& loop = startLoop();
    std::vector<int> frames;
    Fn late = noteFrame(frames);
    // late is asked for in frame 1 and first runs in frame 2. The adding function asks again in
    // frame 2, which does not lead to a second call there.
    loop.addEnterFrameFun(Fn::make([&] { loop.addEnterFrameFun(late); }));
    runtime.step(2);
    EXPECT_EQ(frames, std::vector<int>{2});
}

TEST_F(MainManagerTest, nothingRunsWhileInactiveOrPaused) {
    MainManager& loop = startLoop();
    int perFrame = 0;
    loop.addEnterFrameFun(Fn::make([&] { ++perFrame; }));
    std::vector<int> frames;
    // Counted from Time 0, a delay of 2 falls due in frame 3.
    loop.add_delayFunction(Value(noteFrame(frames)), 2);

    runtime.step(1);
    Config::Active = false;
    // The runtime goes through ten frames, but Time stands still, and the delay is not lowered
    // either.
    runtime.step(10);
    EXPECT_EQ(loop.Time, 1);
    EXPECT_EQ(perFrame, 1);
    EXPECT_TRUE(frames.empty());

    Config::Active = true;
    loop.pause = true;
    runtime.step(10);
    EXPECT_EQ(loop.Time, 1);

    loop.pause = false;
    // One frame was counted before the standstill and two are counted here, so Time reaches 3, the
    // frame in which the delay of 2 is due.
    runtime.step(2);
    EXPECT_EQ(loop.Time, 3);
    EXPECT_EQ(frames, std::vector<int>{3});
}

TEST_F(MainManagerTest, withoutAStageNothingRunsPerFrame) {
    MainManager& loop = MainManager::getInstence();
    // With no stage the bus is still created and registrations are still accepted, but there is
    // nothing to drive them.
    loop.init(nullptr);
    int runs = 0;
    loop.addEnterFrameFun(Fn::make([&] { ++runs; }));
    runtime.step(3);
    EXPECT_EQ(runs, 0);
    EXPECT_NE(loop.MEM, nullptr);
}

// A script component as the frame loop sees it: a host answering ____getEvent.
class FakeComponent : public pf::Host {
public:
    std::string_view className() const override { return "CorviScript_component"; }
    Value callMethod(std::string_view name, std::span<const Value> args) override {
        // args[0] is read without a look at the length, so a call by this name must bring at least
        // one argument. Calls by other names are not recorded.
        if (name == "____getEvent") events.push_back(args[0].toString());
        return Value();
    }
    std::vector<std::string> events;
};

TEST_F(MainManagerTest, scriptSlotsReuseTheLastFreedAndRestartAfterClear) {
    MainManager& loop = startLoop();
    auto a = std::make_shared<FakeComponent>();
    auto b = std::make_shared<FakeComponent>();
    auto c = std::make_shared<FakeComponent>();
    // Slot numbers start at 1.
    EXPECT_EQ(loop.script_addEnterF(Value(a)), 1);
    EXPECT_EQ(loop.script_addEnterF(Value(b)), 2);
    EXPECT_EQ(loop.script_addEnterF(Value(c)), 3);
    loop.script_removeEnterF(1);
    // Freed numbers are handed out again like a stack: after freeing 1 and then 3, the next
    // additions get 3, then 1, and only then the new number 4.
    loop.script_removeEnterF(3);
    loop.script_removeEnterF(3);  // not held any more: not freed twice
    EXPECT_EQ(loop.script_addEnterF(Value(c)), 3);
    EXPECT_EQ(loop.script_addEnterF(Value(a)), 1);
    EXPECT_EQ(loop.script_addEnterF(Value(a)), 4);

    runtime.step(1);
    // b has kept slot 2 through all the changes around it and gets one event for one frame.
    EXPECT_EQ(b->events, std::vector<std::string>{"enter"});

    loop.clearF();
    std::vector<int> slots;
    for (int i = 0; i < 3; ++i) slots.push_back(loop.script_addEnterF(Value(a)));
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 3}));
    runtime.step(1);
    // clearF also dropped b from its slot, so the second frame adds no event to the one it had.
    EXPECT_EQ(b->events.size(), 1u);
}

TEST_F(MainManagerTest, clearFEmptiesDelaysAndFunctionsButKeepsBusAndMouseUp) {
    MainManager& loop = startLoop();
    int runs = 0;
    int ups = 0;
    int heard = 0;
    loop.addEnterFrameFun(Fn::make([&] { ++runs; }));
    loop.add_delayFunction(Value(Fn::make([&] { ++runs; })), 1);
    loop.addStageUpFun(Fn::make([&] { ++ups; }));
    loop.MEM->addListenF("e", Fn::make([&] { ++heard; }));
    // clearF puts another tween driver in place of this one, so code must read MTM again
    // afterwards and not hold on to it.
    auto oldDriver = loop.MTM;

    loop.clearF();
    // Three frames are more than the delay of 1 needs, which would be due in frame 2, so a count
    // of 0 shows that both entries are gone.
    runtime.step(3);
    stage->dispatchMouseUp();
    loop.MEM->dispatchF("e");

    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(heard, 1);
    EXPECT_NE(loop.MTM, oldDriver);
}

TEST_F(MainManagerTest, mouseUpFunctionsRunLastAddedFirstWithoutDuplicates) {
    MainManager& loop = startLoop();
    std::vector<int> order;
    Fn one = Fn::make([&] { order.push_back(1); });
    Fn two = Fn::make([&] { order.push_back(2); });
    loop.addStageUpFun(one);
    loop.addStageUpFun(two);
    // Adding one again neither doubles nor moves it. The list stays one, two and is walked from
    // its end, giving 2, 1; had one been moved to the end, the order would be 1, 2.
    loop.addStageUpFun(one);
    stage->dispatchMouseUp();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));

    loop.removeStageUpFun(one);
    loop.removeStageUpFun(two);
    // Once the last function is removed, the loop takes its own listener off the stage too.
    EXPECT_FALSE(stage->hasEventListener(AppStage::Event::MouseUp));
}

TEST_F(MainManagerTest, runtimeExitRaisesProgramCloseOnTheBus) {
    MainManager& loop = startLoop();
    int heard = 0;
    bus().addListenF("程序关闭", Fn::make([&] { ++heard; }));
    runtime.step(1);
    EXPECT_EQ(heard, 0);
    loop.add_delayFunction(Value(Fn::make([&] { runtime.requestExit(0); })), 1);
    // The delay of 1 runs in the second of these frames. The exit asked for there ends the
    // stepping, so the result is 2 and not 5.
    EXPECT_EQ(runtime.step(5), 2);
    EXPECT_EQ(heard, 1);
}

TEST_F(MainManagerTest, errorInAFrameFunctionReachesTheErrorHandlingAndLeavesTheWorkingState) {
    MainManager& loop = startLoop();
    std::vector<std::string> errors;
    CoreHooks::uncaughtError = [&](std::exception_ptr e) {
        try {
            // An exception_ptr can't be read directly; throwing it again is the way to get at its
            // message.
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            errors.push_back(ex.what());
        }
        // Clearing the loop from inside the handler is what takes failing off the list, as checked
        // below.
        MainManager::getInstence().clearF();
    };
    int afterRuns = 0;
    Fn after = Fn::make([&] { ++afterRuns; });
    Fn failing = Fn::make([&] {
        // This removal is still waiting when the error is thrown. The error also ends the walk, so
        // after is not called in this frame.
        loop.removeEnterFrameFun(after);
        throw pf::ScriptError("坏了");
    });
    loop.addEnterFrameFun(failing);
    loop.addEnterFrameFun(after);

    // The error goes to the hook and does not come out of step().
    EXPECT_NO_THROW(runtime.step(1));
    EXPECT_EQ(errors, std::vector<std::string>{"坏了"});
    EXPECT_EQ(afterRuns, 0);
    EXPECT_FALSE(loop.hasEnterFrameFun(failing));

    // Out of its working state, a removal applies at once.
    Fn later = Fn::make([] {});
    loop.addEnterFrameFun(later);
    loop.removeEnterFrameFun(later);
    EXPECT_FALSE(loop.hasEnterFrameFun(later));
}

TEST_F(MainManagerTest, destroyFromInsideAFrameEndsTheLoopSafely) {
    MainManager& loop = startLoop();
    int after = 0;
    loop.addEnterFrameFun(Fn::make([] { MainManager::getInstence().destroyF(); }));
    // This would be due in frame 2, within the three steps, if the loop went on after being
    // destroyed in frame 1.
    loop.add_delayFunction(Value(Fn::make([&] { ++after; })), 1);
    runtime.step(3);
    // The checks use the static pointer and the stage, not loop, because the singleton is gone by
    // now.
    EXPECT_EQ(MainManager::_instence, nullptr);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(stage->hasEventListener(AppStage::Event::EnterFrame));
}

// A GPU layer whose drawing context can be taken away.
class FakeGpu : public GpuLayer {
public:
    bool isStarted() const override { return started; }
    void start() override { started = true; }
    void stop() override { started = false; }
    // Both context queries read the same flag, so they can't contradict each other.
    bool hasContext() const override { return !lost; }
    bool contextLost() const override { return lost; }
    void disposeContextForRebuild() override {}
    void requestNewContext() override { ++contextRequests; }
    void dispose() override {}
    bool started = true;
    bool lost = false;
    int contextRequests = 0;
};

TEST_F(MainManagerTest, watchdogAsksForRecoveryOnThe61stFrameWithoutContext) {
    startLoop();
    auto gpu = std::make_shared<FakeGpu>();
    Config::NowGpu = gpu;
    gpu->lost = true;

    runtime.step(60);
    EXPECT_TRUE(std::find(logLines.begin(), logLines.end(), "recoverGpuF..") == logLines.end());
    runtime.step(1);
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "recoverGpuF.."), 1);

    // The count starts again after a request.
    runtime.step(60);
    // Frames 62 to 121 make 60 again, one short of the next request, so the line is still there
    // once.
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "recoverGpuF.."), 1);
}

}  // namespace
