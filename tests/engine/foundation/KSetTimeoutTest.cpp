// Engine timeouts and intervals on the engine clock, stepped frame by frame
// on the virtual clock.
#include "EngineFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"

namespace {

// Runs the timeout service on a clock that moves only when a test moves it. Two steps are kept
// apart: the runtime's clock decides what is due, and advanceTime runs it; frame does both, while
// some tests advance the clock alone to pile up overdue work. The service is a singleton, so the
// setup disposes it before noting the start time.
class Timeouts : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Without this, ids and waiting entries of an earlier test would carry over, and the
        // checks on the first id and on timeoutLen would fail.
        KSetTimeout::dispose();
        start = Util::timestamp();
    }
    KSetTimeout& service() { return KSetTimeout::getInstance(); }
    // One frame: the runtime's frame, then the animation clock's step.
    void frame() {
        step();
        // The interval is in milliseconds and advanceTime takes seconds.
        service().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    double elapsed() { return Util::timestamp() - start; }
    double start = 0;
};

TEST_F(Timeouts, idsCountFromTwoAndAnEmptyClosureGivesZero) {
    EXPECT_EQ(service().setTimeout(KSetTimeout::Native{}, 100), 0);
    EXPECT_EQ(service().setTimeout([] {}, 100), 2);
    EXPECT_EQ(service().setInterval([] {}, 100), 3);
    // The refused empty closure used up neither an id nor a place in the list.
    EXPECT_EQ(service().timeoutLen(), 2);
}

TEST_F(Timeouts, aTimeoutRunsOnceOnTheFirstFrameItIsDue) {
    std::vector<double> at;
    service().setTimeout([&] { at.push_back(elapsed()); }, 100);
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_GE(at[0], 100);
    // The first frame at or after 100 ms lies less than one frame interval beyond it.
    EXPECT_LT(at[0], 100 + pf::Runtime::kFrameIntervalMs);
}

TEST_F(Timeouts, dueTimeoutsRunInCreationOrderAndZeroDelayRunsInTheSameFrame) {
    std::vector<std::string> order;
    service().setTimeout([&] { order.push_back("first"); }, 300);
    runtime.advance(295);
    service().setTimeout([&] {
        order.push_back("second");
        service().setTimeout([&] { order.push_back("nested"); }, 0);
    }, 10);
    // The first timeout is due at 300 and the second, made at 295, at 305. This moves the clock to
    // 315, so both are overdue, yet neither runs before advanceTime.
    runtime.advance(20);
    std::size_t before = order.size();
    service().advanceTime(0.001);
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "nested"}));
}

TEST_F(Timeouts, pausedServiceHoldsItsTimeoutsAndLocalTime) {
    int runs = 0;
    service().setTimeout([&] { ++runs; }, 2000);
    frame();
    service().stop();
    double local = service().localNow();
    // This is eight seconds of frames, well past the 2000 ms delay.
    for (int i = 0; i < 8 * 30; ++i) frame();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(service().localNow(), local);
    service().play();
    // One frame is enough, because the delay ran out during the pause; stopping holds the callback
    // back but does not extend its delay.
    frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(Timeouts, anIntervalBehindRunsOncePerFrame) {
    int runs = 0;
    service().setInterval([&] { ++runs; }, 100);
    runtime.advance(1000);
    service().advanceTime(0.001);
    EXPECT_EQ(runs, 1);
    service().advanceTime(0.001);
    EXPECT_EQ(runs, 2);
    for (int i = 0; i < 20; ++i) service().advanceTime(0.001);
    // The 1000 ms jump makes ten runs due. Two have happened, and of the twenty further steps
    // eight make up the rest while the others find nothing due.
    EXPECT_EQ(runs, 10);  // caught up: due again only after 100 ms more
}

TEST_F(Timeouts, clearingByIdOrFunctionAndIgnoredIds) {
    int runs = 0;
    pf::Fn f = pf::Fn::make([&runs] { ++runs; });
    service().setTimeout(f, 10);
    service().setTimeout(f, 10);
    double id = service().setTimeout([&] { runs += 10; }, 10);
    for (double ignored : {0.0, -1.0, Util::NaN}) service().clearTimeout(ignored);
    service().clearTimeout(f);
    service().clearTimeout(id);
    for (int i = 0; i < 3; ++i) frame();
    // Clearing by function removes one of the two entries that share f, so one run remains. If the
    // entry cleared by id had survived, it would have added 10.
    EXPECT_EQ(runs, 1);
}

TEST_F(Timeouts, aThrowingCallbackDoesNotStopTheOthers) {
    int runs = 0;
    service().setTimeout([] { throw std::runtime_error("boom"); }, 10);
    service().setTimeout([&] { ++runs; }, 10);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(runs, 1);
    // The entry that threw is gone as well, so it is not tried again.
    EXPECT_EQ(service().timeoutLen(), 0);
}

TEST_F(Timeouts, theClockMovesAtMostTenSecondsInOneStep) {
    double before = Util::timestamp();
    runtime.advance(3600 * 1000.0);  // no reads, no frames (the tick timer cannot run)
    EXPECT_EQ(Util::timestamp() - before, Util::kMaxClockStepMs);
}

TEST_F(Timeouts, theTickTimerKeepsTheClockWithTheRuntime) {
    double before = Util::timestamp();
    for (int i = 0; i < 60 * 30; ++i) step();  // a minute of frames, no reads
    // A frame lasts 60000 / 1800, about 33 ms, so the tolerance allows roughly one frame of lag.
    EXPECT_NEAR(Util::timestamp() - before, 60000, 40);
}

TEST_F(Timeouts, aRuntimeClockThatStartsEarlierDoesNotMoveTheClockBack) {
    runtime.advance(5000);
    double before = Util::timestamp();
    auto earlier = std::make_shared<pf::VirtualClock>(0);
    pf::Runtime other(earlier);
    Util::hostRuntime = [&other]() -> pf::Runtime& { return other; };
    EXPECT_GE(Util::timestamp(), before);
    // The hook must point back at the fixture's runtime before other goes out of scope, or it
    // would keep a dangling reference.
    Util::hostRuntime = [this]() -> pf::Runtime& { return runtime; };
}

}  // namespace
