// The process frame driver: phases, timers, activation, exit and pacing.
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/runtime/CommandLine.h"
#include "platform/runtime/RealClock.h"
#include "platform/runtime/VirtualClock.h"

namespace pf {

namespace {

std::shared_ptr<Clock> orRealClock(std::shared_ptr<Clock> clock) {
    if (clock) return clock;
    return std::make_shared<RealClock>();
}

bool envSaysYes(const std::string& value) {
    std::string v;
    // std::tolower is undefined for negative values, which a plain char above 127 can be, hence
    // the cast to unsigned char.
    for (char c : value) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v != "0" && v != "false" && v != "no" && v != "off";
}

// Marks the runtime as inside a frame for as long as the frame runs, also when
// a callback throws out of it.
class FrameGuard {
public:
    // Construct this only after the nesting check in runFrame: the destructor always clears the
    // flag, so a guard made by a refused nested call would mark the outer frame as finished.
    explicit FrameGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FrameGuard() { flag_ = false; }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

Runtime::Runtime(std::shared_ptr<Clock> clock) : clock_(orRealClock(std::move(clock))) {}

Runtime& Runtime::instance() {
    static Runtime runtime;
    return runtime;
}

void Runtime::reset(std::shared_ptr<Clock> clock) {
    // A running frame is still walking the hook lists and due timers that are cleared below, so a
    // reset from a callback is refused before anything changes.
    if (inFrame_) throw std::logic_error("Runtime::reset called during a frame");
    clock_ = orRealClock(std::move(clock));
    // Two members stay as they are: nextId_, which keeps old ids from matching new registrations,
    // and options_. The headless flag does go back to false, so it needs configure or setHeadless
    // again.
    for (auto& list : hooks_) list.clear();
    timers_.clear();
    activationListeners_.clear();
    frameCount_ = 0;
    frameTime_ = 0.0;
    active_ = true;
    exitRequested_ = false;
    exitCode_ = 0;
    headless_ = false;
    stepOrigin_ = 0.0;
    stepsSinceOrigin_ = 0;
    // No step leaves a fresh clock at -1, so the next step sees a mismatch and takes its origin
    // from the new clock.
    lastSteppedTime_ = -1.0;
}

VirtualClock* Runtime::virtualClock() const { return dynamic_cast<VirtualClock*>(clock_.get()); }

VirtualClock& Runtime::requireVirtualClock(const char* what) const {
    auto* vc = virtualClock();
    if (vc == nullptr) throw std::logic_error(std::string("Runtime::") + what + " needs a VirtualClock");
    return *vc;
}

HookId Runtime::addHook(Phase phase, std::function<void()> callback) {
    const auto id = nextId();
    // The phase's enum value is the array index, so kPhaseCount has to grow with the Phase enum.
    hooks_[static_cast<std::size_t>(phase)].add(id, std::move(callback));
    return HookId{id};
}

bool Runtime::removeHook(HookId id) {
    // An id does not tell its phase, so each list is tried in turn; ids are unique, so the first
    // hit is the only one.
    for (auto& list : hooks_)
        if (list.remove(static_cast<std::uint64_t>(id))) return true;
    return false;
}

bool Runtime::hasHook(HookId id) const {
    return std::any_of(hooks_.begin(), hooks_.end(),
                       [id](const auto& list) { return list.contains(static_cast<std::uint64_t>(id)); });
}

TimerId Runtime::setTimeout(double delayMs, std::function<void()> callback) {
    const auto id = nextId();
    // The delay counts from the clock's present time, not from frameTime_. On a real clock, a 10
    // ms timeout set 5 ms into a frame that began at 100 is due at 115.
    timers_.add(id, now(), delayMs, false, std::move(callback));
    return TimerId{id};
}

TimerId Runtime::setInterval(double intervalMs, std::function<void()> callback) {
    const auto id = nextId();
    timers_.add(id, now(), intervalMs, true, std::move(callback));
    return TimerId{id};
}

bool Runtime::cancelTimer(TimerId id) { return timers_.cancel(static_cast<std::uint64_t>(id)); }

bool Runtime::hasTimer(TimerId id) const { return timers_.contains(static_cast<std::uint64_t>(id)); }

void Runtime::setActive(bool active) {
    if (active == active_) return;
    // The new state is stored before the listeners run, so a listener that asks isActive() gets
    // the new answer.
    active_ = active;
    activationListeners_.run(active);
}

ListenerId Runtime::addActivationListener(std::function<void(bool active)> listener) {
    const auto id = nextId();
    activationListeners_.add(id, std::move(listener));
    return ListenerId{id};
}

bool Runtime::removeActivationListener(ListenerId id) {
    return activationListeners_.remove(static_cast<std::uint64_t>(id));
}

void Runtime::requestExit(int code) {
    if (exitRequested_) return;
    exitRequested_ = true;
    exitCode_ = code;
}

void Runtime::configure(const CommandLine& options) {
    options_ = std::make_shared<const CommandLine>(options);
    // Both checks can only switch headless on. PF_HEADLESS=0 does not cancel the flag or an
    // earlier setHeadless(true).
    if (options.hasFlag("--headless")) headless_ = true;
    if (auto v = options.env("PF_HEADLESS"); v && envSaysYes(*v)) headless_ = true;
}

std::size_t Runtime::liveRegistrations() const {
    std::size_t n = timers_.size() + activationListeners_.size();
    for (const auto& list : hooks_) n += list.size();
    return n;
}

const CommandLine& Runtime::options() const {
    static const CommandLine none;
    // The returned reference points into the object options_ holds, so do not keep it across
    // another configure, which replaces that object.
    return options_ ? *options_ : none;
}

void Runtime::runFrame() {
    if (inFrame_) throw std::logic_error("Runtime::runFrame called inside a frame");
    FrameGuard guard(inFrame_);
    ++frameCount_;
    // The time is read once per frame, and timers are judged against it. A timer that comes due
    // while the Input or Poll hooks run waits for the next frame.
    frameTime_ = clock_->now();
    hooks_[static_cast<std::size_t>(Phase::Input)].run();
    hooks_[static_cast<std::size_t>(Phase::Poll)].run();
    timers_.fire(frameTime_);
    hooks_[static_cast<std::size_t>(Phase::Timers)].run();
    hooks_[static_cast<std::size_t>(Phase::EnterFrame)].run();
    hooks_[static_cast<std::size_t>(Phase::AfterFrame)].run();
}

void Runtime::stepVirtualClock(VirtualClock& clock) {
    // lastSteppedTime_ was read back from this clock, so any difference means something else moved
    // it. After steps from 0 to 100 ms and an advance(50), the origin becomes 150 and the next
    // step lands on about 183.3.
    if (clock.now() != lastSteppedTime_) {
        stepOrigin_ = clock.now();
        stepsSinceOrigin_ = 0;
    }
    ++stepsSinceOrigin_;
    // k * 1000 is exact in a double, so every 30th step lands on a whole second.
    clock.set(stepOrigin_ + static_cast<double>(stepsSinceOrigin_) * 1000.0 / kFramesPerSecond);
    lastSteppedTime_ = clock.now();
}

int Runtime::step(int n) {
    auto& clock = requireVirtualClock("step");
    int ran = 0;
    // The exit test comes before each frame, so a request made earlier gives a return value of 0,
    // as does an n of zero or less.
    for (; ran < n && !exitRequested_; ++ran) {
        stepVirtualClock(clock);
        runFrame();
    }
    return ran;
}

void Runtime::advance(double ms) { requireVirtualClock("advance").advance(ms); }

int Runtime::run() {
    if (auto* vc = virtualClock()) {
        while (!exitRequested_) {
            stepVirtualClock(*vc);
            runFrame();
        }
        return exitCode_;
    }

    using Ms = std::chrono::duration<double, std::milli>;
    double nextFrame = clock_->now();
    while (!exitRequested_) {
        runFrame();
        // Leaving here avoids sleeping out one more interval after the last frame.
        if (exitRequested_) break;
        // The schedule advances from its own last value, not from now, so small delays are made
        // up. If the frame due at 0 ends at 40, the next starts at once and the one after is still
        // due at 66.7; if it ends at 100, more than one interval late, the schedule restarts from
        // 100.
        nextFrame += kFrameIntervalMs;
        const double now = clock_->now();
        if (now >= nextFrame) {
            // Late: start the next frame at once, and count the schedule from
            // now, so the frames lost are dropped instead of being rushed.
            if (now - nextFrame > kFrameIntervalMs) nextFrame = now;
            continue;
        }
        std::this_thread::sleep_for(Ms(nextFrame - now));
    }
    return exitCode_;
}

}  // namespace pf
