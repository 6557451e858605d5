// Wall-clock timers on the frame thread: due order, cancel, repetition and
// the no-burst rule for repeating timers that fell behind.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf {
namespace {

// Fixture with a runtime on a virtual clock. Since a step is 1000/30 ms, the frame in which a
// timer fires can be worked out beforehand and compared exactly.
class RuntimeTimerTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Runtime rt{clock};
    std::vector<std::string> log;

    // Records a name with the frame it happened in.
    std::function<void()> note(std::string what) {
        // The frame number is read when the callback runs, not when note is called.
        return [this, what] { log.push_back(what + "@" + std::to_string(rt.frameCount())); };
    }
};

TEST_F(RuntimeTimerTest, dueTimersFireBeforeEnterFrameInDueOrderTiesByCreation) {
    rt.addHook(Phase::EnterFrame, note("enter"));
    // Frame 1 is at 33.3 ms, so the delays 0, 20 and 20 are due there and 50 waits for frame 2 at
    // 66.7 ms. Within a frame the due time decides, not the order of creation.
    rt.setTimeout(50, note("a50"));
    rt.setTimeout(20, note("b20"));
    rt.setTimeout(20, note("c20"));
    rt.setTimeout(0, note("d0"));

    rt.step(2);

    EXPECT_EQ(log, (std::vector<std::string>{"d0@1", "b20@1", "c20@1", "enter@1", "a50@2", "enter@2"}));
}

TEST_F(RuntimeTimerTest, oneSecondTimeoutFiresInFrameThirtyAndOnlyOnce) {
    int calls = 0;
    const TimerId id = rt.setTimeout(1000, [&] { ++calls; });
    rt.step(29);
    EXPECT_EQ(calls, 0);
    rt.step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(rt.hasTimer(id));
    rt.step(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(RuntimeTimerTest, timerCancelledByEarlierTimerInSamePassNeverFires) {
    TimerId victim{};
    // Both timers are due by frame 1, at 33.3 ms, so the victim is cancelled when it could already
    // have been picked to fire. The pass must check again before calling it.
    rt.setTimeout(10, [&] {
        log.push_back("killer");
        EXPECT_TRUE(rt.cancelTimer(victim));
    });
    victim = rt.setTimeout(20, note("victim"));
    rt.step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
    // The id is already gone, so a second cancel reports false.
    EXPECT_FALSE(rt.cancelTimer(victim));
}

TEST_F(RuntimeTimerTest, repeatingTimerCancellingItselfStopsAfterThatCall) {
    int calls = 0;
    TimerId id{};
    id = rt.setInterval(100, [&] {
        if (++calls == 2) rt.cancelTimer(id);
    });
    // Sixty frames are 2000 ms, room for 20 ticks, so a count of 2 shows that cancelling from
    // inside the callback holds.
    rt.step(60);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(rt.hasTimer(id));
}

TEST_F(RuntimeTimerTest, repeatingTimerFiresOncePerIntervalOnItsGrid) {
    std::vector<double> times;
    // An interval of 100 ms is exactly three frames, so the calls fall at 100, 200 and so on up to
    // 1000, ten in all.
    rt.setInterval(100, [&] { times.push_back(rt.frameTime()); });
    rt.step(30);
    ASSERT_EQ(times.size(), 10u);
    EXPECT_EQ(times.front(), 100.0);
    EXPECT_EQ(times.back(), 1000.0);
}

TEST_F(RuntimeTimerTest, repeatingTimerThatFellBehindFiresOnceThenKeepsItsGrid) {
    int calls = 0;
    rt.setInterval(100, [&] { ++calls; });
    rt.advance(1050);  // ten ticks missed
    rt.step(1);        // t = 1083.3
    EXPECT_EQ(calls, 1);
    // The grid still counts from the start: the next tick is 1100, not 100 ms after the late call
    // at 1083.3.
    rt.step(1);  // t = 1116.7: the tick at 1100
    EXPECT_EQ(calls, 2);
    rt.step(2);  // t = 1183.3: the tick at 1200 is not yet due
    EXPECT_EQ(calls, 2);
    // The clock is now at 1216.7 ms, past the tick at 1200.
    rt.step(1);
    EXPECT_EQ(calls, 3);
}

TEST_F(RuntimeTimerTest, timerArmedDuringTimersPassWaitsForNextFrame) {
    rt.setTimeout(0, [&] {
        log.push_back("first@" + std::to_string(rt.frameCount()));
        // Due at once, yet held back until frame 2. Otherwise a callback that keeps arming a timer
        // with no delay could hold the frame forever.
        rt.setTimeout(0, note("armed"));
    });
    rt.step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "armed@2"}));
}

TEST_F(RuntimeTimerTest, timerArmedInPollPhaseFiresInSameFrame) {
    // Poll comes before Timers, so a timer armed here is seen by the same frame's timer pass.
    rt.addHook(Phase::Poll, [&] {
        if (rt.frameCount() == 1) rt.setTimeout(0, note("from-poll"));
    });
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"from-poll@1"}));
}

TEST_F(RuntimeTimerTest, zeroIntervalRunsOncePerFrameNotForever) {
    int calls = 0;
    rt.setInterval(0, [&] { ++calls; });
    rt.step(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(RuntimeTimerTest, oddDelaysAreTolerated) {
    int calls = 0;
    // A negative delay and NaN both count as already due and fire once.
    rt.setTimeout(-50, [&] { ++calls; });
    rt.setTimeout(std::numeric_limits<double>::quiet_NaN(), [&] { ++calls; });
    // An infinite delay does not come due but is still a live timer that can be cancelled. It adds
    // 100 so that a wrong call could not pass for one of the other two.
    const TimerId never = rt.setTimeout(std::numeric_limits<double>::infinity(), [&] { calls += 100; });
    rt.step(100);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(rt.cancelTimer(never));
}

TEST_F(RuntimeTimerTest, advanceWithoutFrameFiresNothingUntilNextFrame) {
    int calls = 0;
    rt.setTimeout(200, [&] { ++calls; });
    // Passes the due time at 200 ms without a frame. The callback waits for the next timer pass,
    // so moving the clock does not run it by itself.
    rt.advance(500);
    EXPECT_EQ(calls, 0);
    rt.step(1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pf
