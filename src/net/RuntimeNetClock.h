#pragma once
// RuntimeNetClock: the stand-in for the GPU layer's animation clock that the
// command sockets use until the display bring-up installs the real one (see
// NetClock). Like that clock it advances once per frame, in the runtime's
// AfterFrame phase, by the time since the previous frame, and it stands still
// while the app is inactive (the runtime's activation or `Config.Active`
// false): frames spent in the background add nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "net/NetClock.h"
#include "platform/runtime/Runtime.h"

class RuntimeNetClock final : public NetClock {
public:
    // Due calls fire when the running time has reached their due time within
    // this margin, so that 240 frames of 1000/30 ms make exactly 8 seconds
    // despite the rounding of the per-frame steps.
    static constexpr double kDueToleranceMs = 1e-6;

    explicit RuntimeNetClock(pf::Runtime& runtime);
    ~RuntimeNetClock() override;
    RuntimeNetClock(const RuntimeNetClock&) = delete;
    RuntimeNetClock& operator=(const RuntimeNetClock&) = delete;

    Id delayCall(double seconds, std::function<void()> call) override;
    void cancel(Id id) override;

    // Running time so far, in milliseconds.
    double elapsedMs() const { return elapsedMs_; }

private:
    void onFrame();
    bool running() const;

    pf::Runtime& runtime_;
    pf::HookId hook_{};
    double elapsedMs_ = 0;
    // Begin of the frame last counted; time before the clock was made is not its own.
    double lastFrameTime_;
    Id nextId_ = 1;
    // (due time, id) to call, in firing order.
    std::map<std::pair<double, Id>, std::function<void()>> due_;
};
