#pragma once
// pf::Runtime: the frame driver of the process. One thread runs everything;
// each frame walks the phases below in order, and every callback of the
// platform (input, network, file reads, timers, the stage's enter-frame,
// drawing) arrives from one of them.
//
//   Input       window and input events (SDL's event queue)
//   Poll        non-blocking pollers: the io_context, curl, async file reads
//   Timers      the wall-clock timers that are due, then hooks of this phase
//   EnterFrame  the stage's "enter frame" event, 30 times a second
//   AfterFrame  the GPU layer's animation clock step and drawing
//
// Registration returns an id that removes exactly that registration. Changes
// made while a phase runs follow one rule (see CallbackList): an addition
// waits for the next pass, a removal takes effect at once, so a callback
// whose removal was requested is never called afterwards.
//
// Frames keep running while the app is inactive, so that network and file
// callbacks still arrive; the layers above pause themselves on deactivation.
//
// One instance serves the process (`instance()`); tests make their own with a
// VirtualClock, or `reset()` the process one, and step frames by hand.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/runtime/CallbackList.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/TimerQueue.h"

namespace pf {

class CommandLine;
class VirtualClock;

enum class Phase : std::uint8_t { Input, Poll, Timers, EnterFrame, AfterFrame };

// Registration ids. Zero is never handed out, and ids are never reused, not
// even across reset(), so a stale id removes nothing.
enum class HookId : std::uint64_t {};
enum class TimerId : std::uint64_t {};
enum class ListenerId : std::uint64_t {};

class Runtime {
public:
    static constexpr int kFramesPerSecond = 30;
    static constexpr double kFrameIntervalMs = 1000.0 / kFramesPerSecond;

    // A runtime on the given clock; a RealClock when none is given.
    explicit Runtime(std::shared_ptr<Clock> clock = nullptr);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The process's runtime, made on first use with a real clock.
    static Runtime& instance();
    // Forgets every hook, timer and listener and all state (frame count,
    // activation, exit request, headless flag) and takes a new clock (a
    // RealClock when null). Not allowed during a frame.
    void reset(std::shared_ptr<Clock> clock = nullptr);

    const Clock& clock() const { return *clock_; }
    std::shared_ptr<Clock> sharedClock() const { return clock_; }
    // The clock when it is a VirtualClock, else null.
    VirtualClock* virtualClock() const;
    double now() const { return clock_->now(); }

    // ----- frame phases -----
    HookId addHook(Phase phase, std::function<void()> callback);
    bool removeHook(HookId id);
    bool hasHook(HookId id) const;

    // ----- wall-clock timers (see TimerQueue for order and catch-up) -----
    TimerId setTimeout(double delayMs, std::function<void()> callback);
    TimerId setInterval(double intervalMs, std::function<void()> callback);
    bool cancelTimer(TimerId id);
    bool hasTimer(TimerId id) const;

    // ----- activation -----
    bool isActive() const { return active_; }
    // Tells listeners (true: activated, false: deactivated) when the state
    // changes; setting the current state again says nothing.
    void setActive(bool active);
    ListenerId addActivationListener(std::function<void(bool active)> listener);
    bool removeActivationListener(ListenerId id);

    // ----- exit -----
    // The loop ends after the current frame and run() returns the code. The
    // first request's code stands; later requests change nothing.
    void requestExit(int code = 0);
    bool exitRequested() const { return exitRequested_; }
    int exitCode() const { return exitCode_; }

    // ----- headless -----
    bool isHeadless() const { return headless_; }
    void setHeadless(bool headless) { headless_ = headless; }
    // Headless when the "--headless" flag is given or PF_HEADLESS is set to
    // anything but "0", "false", "no" or "off".
    // Also keeps the options for what starts later in the process (a loaded
    // module reads its settings from them).
    void configure(const CommandLine& options);
    // Hooks, pending timers and activation listeners registered now: what
    // a test compares before a module loads and after it unloads.
    std::size_t liveRegistrations() const;
    // The options of the last configure; none before it.
    const CommandLine& options() const;

    // ----- driving frames -----
    // Frames begun so far; during the first frame this is 1.
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFrame() const { return inFrame_; }
    // The clock's time when the current (or last) frame began.
    double frameTime() const { return frameTime_; }

    // Runs one frame at the clock's present time. Frames do not nest.
    void runFrame();
    // Virtual clock only: n times, moves the clock one frame interval on and
    // runs a frame. Stops after a frame in which exit was requested. Returns
    // the number of frames run. After k steps from any start the clock stands
    // at exactly start + k * 1000 / 30 ms, so 30 steps are one second.
    int step(int n = 1);
    // Virtual clock only: moves the clock on without running a frame; due
    // timers fire in the next frame.
    void advance(double ms);
    // Runs frames until exit is requested and returns the exit code. With a
    // real clock frames are paced at 30 per second (sleeping in between); a
    // frame that ran late does not bring a burst of catch-up frames. With a
    // virtual clock each frame moves the clock one interval, without sleeping.
    int run();

private:
    std::shared_ptr<const CommandLine> options_;
    static constexpr std::size_t kPhaseCount = 5;

    std::uint64_t nextId() { return nextId_++; }
    VirtualClock& requireVirtualClock(const char* what) const;
    void stepVirtualClock(VirtualClock& clock);

    std::shared_ptr<Clock> clock_;
    std::array<CallbackList<std::uint64_t>, kPhaseCount> hooks_;
    TimerQueue timers_;
    CallbackList<std::uint64_t, bool> activationListeners_;

    std::uint64_t nextId_ = 1;
    std::uint64_t frameCount_ = 0;
    double frameTime_ = 0.0;
    bool inFrame_ = false;
    bool active_ = true;
    bool exitRequested_ = false;
    int exitCode_ = 0;
    bool headless_ = false;

    // Where step() counts frames from, so that stepping does not accumulate
    // rounding error; re-based whenever the clock was moved by anything else.
    double stepOrigin_ = 0.0;
    std::uint64_t stepsSinceOrigin_ = 0;
    double lastSteppedTime_ = -1.0;
};

}  // namespace pf
