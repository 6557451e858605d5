// The frame driver: phase order, registration changes during a pass, exact
// virtual-clock stepping, activation, exit and the headless switch.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/CommandLine.h"
#include "platform/runtime/RealClock.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf {
namespace {

// Fixture with a runtime on a virtual clock and a log that hooks and timers write to. Frames run
// when a test asks for them, so the log shows exactly what ran and in what order.
class RuntimeFrameTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Runtime rt{clock};
    std::vector<std::string> log;

    // The returned function owns a copy of the text, so it stays valid after the argument is gone.
    std::function<void()> note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

TEST_F(RuntimeFrameTest, phasesRunInFixedOrderWhateverTheRegistrationOrder) {
    rt.addHook(Phase::AfterFrame, note("after"));
    rt.addHook(Phase::EnterFrame, note("enter"));
    rt.addHook(Phase::Timers, note("timers-hook"));
    rt.addHook(Phase::Poll, note("poll"));
    rt.addHook(Phase::Input, note("input"));
    // A timer with no delay is due in the first frame. It runs in the Timers phase, ahead of the
    // hook registered for that phase, although it was created last.
    rt.setTimeout(0, note("timer"));

    rt.step(1);

    EXPECT_EQ(log, (std::vector<std::string>{"input", "poll", "timer", "timers-hook", "enter", "after"}));
}

TEST_F(RuntimeFrameTest, hookAddedDuringPassFirstRunsInNextFrame) {
    rt.addHook(Phase::EnterFrame, [&] {
        log.push_back("outer");
        // Limited to frame 1, otherwise each frame would add another hook. Added during the pass
        // of frame 1, "added" first runs in frame 2, after "outer".
        if (rt.frameCount() == 1) rt.addHook(Phase::EnterFrame, note("added"));
    });
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer", "added"}));
}

TEST_F(RuntimeFrameTest, hookRemovedDuringPassIsNotCalledAfterItsRemoval) {
    // Captured by reference and filled in after the first hook is registered; the hook reads it
    // when the frame runs, by which time it holds the real id.
    HookId later{};
    rt.addHook(Phase::EnterFrame, [&] {
        log.push_back("first");
        // Limited to the first frame because a second removal of the same id would return false
        // and fail the check.
        if (rt.frameCount() == 1) {
            EXPECT_TRUE(rt.removeHook(later));
        }
    });
    later = rt.addHook(Phase::EnterFrame, note("later"));
    rt.step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "first"}));
}

TEST_F(RuntimeFrameTest, hookRemovingItselfRunsOnceAndOthersKeepRunning) {
    HookId self{};
    self = rt.addHook(Phase::Poll, [&] {
        log.push_back("self");
        // Removing the running hook must not make the pass skip its neighbour: "other" still runs
        // in the same frame.
        rt.removeHook(self);
    });
    rt.addHook(Phase::Poll, note("other"));
    rt.step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "other", "other"}));
    EXPECT_FALSE(rt.hasHook(self));
}

TEST_F(RuntimeFrameTest, idsAreNeverReusedSoStaleIdsRemoveNothing) {
    const HookId before = rt.addHook(Phase::EnterFrame, note("old"));
    // The reset drops the old hook but does not restart the ids. If it did, the stale id could
    // match the new hook and removeHook would take away the wrong one.
    rt.reset(clock);
    const HookId after = rt.addHook(Phase::EnterFrame, note("new"));
    EXPECT_NE(before, after);
    EXPECT_FALSE(rt.removeHook(before));
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"new"}));
}

TEST_F(RuntimeFrameTest, thirtyStepsAreExactlyOneSecondFromAnyStart) {
    rt.step(30);
    // Compared for exact equality although a frame of 1000/30 ms has no exact binary value. Adding
    // up a rounded step could drift off the whole second.
    EXPECT_EQ(clock->now(), 1000.0);
    EXPECT_EQ(rt.frameCount(), 30u);
    // Moves the clock off the whole second without running a frame. The 60 steps then go from 1005
    // to exactly 3005.
    rt.advance(5);
    rt.step(60);
    EXPECT_EQ(clock->now(), 3005.0);
    EXPECT_EQ(rt.frameTime(), 3005.0);
}

TEST_F(RuntimeFrameTest, frameCountDuringFirstFrameIsOne) {
    // Read in Input, the earliest phase, so the counter must have gone up before any hook runs.
    std::uint64_t seen = 0;
    rt.addHook(Phase::Input, [&] { seen = rt.frameCount(); });
    rt.step(1);
    EXPECT_EQ(seen, 1u);
}

TEST_F(RuntimeFrameTest, hookThatThrowsLeavesRuntimeUsable) {
    bool thrown = false;
    rt.addHook(Phase::EnterFrame, [&] {
        // Throws just once, so the same hook can show in the next frame that it is still
        // registered and still called.
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("boom");
        }
        log.push_back("ok");
    });
    EXPECT_THROW(rt.step(1), std::runtime_error);
    // The exception passes out through step, and the in-frame mark must be cleared on the way.
    // Left set, it would make the next frame look nested.
    EXPECT_FALSE(rt.inFrame());
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ok"}));
}

TEST_F(RuntimeFrameTest, framesDoNotNestAndStepNeedsVirtualClock) {
    rt.addHook(Phase::EnterFrame, [&] { EXPECT_THROW(rt.runFrame(), std::logic_error); });
    rt.step(1);
    Runtime real(std::make_shared<RealClock>());
    // A real clock cannot be moved by hand, so step and advance throw instead of doing nothing.
    EXPECT_THROW(real.step(1), std::logic_error);
    EXPECT_THROW(real.advance(10), std::logic_error);
}

TEST_F(RuntimeFrameTest, activationListenersHearOnlyChanges) {
    std::vector<bool> heard;
    const ListenerId id = rt.addActivationListener([&](bool active) { heard.push_back(active); });
    EXPECT_TRUE(rt.isActive());
    // The runtime starts active, so this is no change and is not reported. Of the four calls, two
    // change the state, which gives false and then true.
    rt.setActive(true);
    rt.setActive(false);
    rt.setActive(false);
    EXPECT_FALSE(rt.isActive());
    rt.setActive(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));

    EXPECT_TRUE(rt.removeActivationListener(id));
    rt.setActive(false);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(RuntimeFrameTest, framesKeepRunningWhileInactive) {
    int frames = 0;
    rt.addHook(Phase::Poll, [&] { ++frames; });
    rt.setActive(false);
    rt.step(3);
    EXPECT_EQ(frames, 3);
}

TEST_F(RuntimeFrameTest, exitRequestedInFrameEndsRunAfterThatFrameWithItsCode) {
    rt.addHook(Phase::EnterFrame, [&] {
        if (rt.frameCount() == 3) rt.requestExit(7);
    });
    // Runs after the phase that asks for the exit, so "after3" in the log proves that frame 3 was
    // finished and not cut short.
    rt.addHook(Phase::AfterFrame, [&] { log.push_back("after" + std::to_string(rt.frameCount())); });

    EXPECT_EQ(rt.run(), 7);
    EXPECT_EQ(rt.frameCount(), 3u);
    EXPECT_EQ(log.back(), "after3");
}

TEST_F(RuntimeFrameTest, firstExitCodeStandsAndStepStopsAtExit) {
    rt.addHook(Phase::EnterFrame, [&] {
        if (rt.frameCount() == 2) {
            rt.requestExit(3);
            rt.requestExit(9);
        }
    });
    // Returns the number of frames actually run: 2 of the 10 asked for, as the exit came in frame
    // 2.
    EXPECT_EQ(rt.step(10), 2);
    EXPECT_EQ(rt.exitCode(), 3);
    // The exit request still stands, so no further frame runs.
    EXPECT_EQ(rt.step(1), 0);
}

TEST_F(RuntimeFrameTest, resetForgetsEverything) {
    rt.addHook(Phase::EnterFrame, note("hook"));
    rt.setTimeout(10, note("timer"));
    rt.addActivationListener([&](bool) { log.push_back("listener"); });
    rt.setHeadless(true);
    rt.requestExit(1);
    // With an exit already requested this runs no frame, so the hook and the timer have not logged
    // anything before the reset.
    rt.step(1);

    auto fresh = std::make_shared<VirtualClock>(500);
    rt.reset(fresh);
    // A listener that had survived the reset would log here, and the old hook and timer would log
    // in the next two frames. The empty log below covers all three.
    rt.setActive(false);
    // Both frames run only if the earlier exit request is forgotten as well.
    EXPECT_EQ(rt.step(2), 2);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(rt.isHeadless());
    EXPECT_EQ(rt.frameCount(), 2u);
    EXPECT_EQ(rt.virtualClock(), fresh.get());
}

TEST(RuntimeConfigure, headlessComesFromFlagOrEnvironment) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        bool headless;
    };
    // The bare flag switches headless on, and so does a variable with a value such as "1" or
    // "yes". An empty value, "0" and "false" count as off.
    const Case cases[] = {
        {{}, {}, false},
        {{"--headless"}, {}, true},
        {{"--headless=1"}, {}, false},  // a bare flag, not a value
        {{}, {{"PF_HEADLESS", "1"}}, true},
        {{}, {{"PF_HEADLESS", "0"}}, false},
        {{}, {{"PF_HEADLESS", "false"}}, false},
        {{}, {{"PF_HEADLESS", ""}}, false},
        {{"--frames=3"}, {{"PF_HEADLESS", "yes"}}, true},
    };
    for (const auto& c : cases) {
        Runtime rt(std::make_shared<VirtualClock>());
        rt.configure(CommandLine::withEnvironment(c.args, c.env));
        EXPECT_EQ(rt.isHeadless(), c.headless) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(CommandLineTest, valuesTakeTheLastOccurrenceAndNeedTheEqualsSign) {
    // The name must match in full up to the first equals sign: "--app-dirx=/b" is a different
    // option, "/c=d" keeps its second sign, and the bare "--app-dir" is a flag that leaves the
    // value alone.
    const CommandLine cl({"--app-dir=/a", "--app-dirx=/b", "--app-dir", "--app-dir=/c=d", "--storage-dir="});
    EXPECT_EQ(cl.value("--app-dir"), "/c=d");
    // An option given with nothing after the sign has an empty value, which is distinct from the
    // nullopt of one that is absent.
    EXPECT_EQ(cl.value("--storage-dir"), "");
    EXPECT_EQ(cl.value("--frames"), std::nullopt);
    EXPECT_TRUE(cl.hasFlag("--app-dir"));
    EXPECT_FALSE(cl.hasFlag("--app"));
}

}  // namespace
}  // namespace pf
