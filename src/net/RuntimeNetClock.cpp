// Frame-stepped running time that pauses in the background.
#include "net/RuntimeNetClock.h"

#include <vector>

#include "core/Config.h"

// Sums up the time of active frames and fires delayed calls against that sum. delayCall files a
// call in due_ under its due time and id, and cancel takes it out by id. Each onFrame advances the
// sum, collects the ids now due and runs them in order.
RuntimeNetClock::RuntimeNetClock(pf::Runtime& runtime) : runtime_(runtime), lastFrameTime_(runtime.frameTime()) {
    hook_ = runtime_.addHook(pf::Phase::AfterFrame, [this] { onFrame(); });
}

RuntimeNetClock::~RuntimeNetClock() { runtime_.removeHook(hook_); }

NetClock::Id RuntimeNetClock::delayCall(double seconds, std::function<void()> call) {
    const Id id = nextId_++;
    due_.emplace(std::make_pair(elapsedMs_ + seconds * 1000.0, id), std::move(call));
    return id;
}

void RuntimeNetClock::cancel(Id id) {
    for (auto it = due_.begin(); it != due_.end(); ++it) {
        if (it->first.second != id) continue;
        due_.erase(it);
        return;
    }
}

bool RuntimeNetClock::running() const { return runtime_.isActive() && Config::Active; }

void RuntimeNetClock::onFrame() {
    const double now = runtime_.frameTime();
    if (running() && now > lastFrameTime_) elapsedMs_ += now - lastFrameTime_;
    // Updated even while paused, so background time is not added on return.
    lastFrameTime_ = now;

    // Calls armed by the calls that fire wait for the next frame.
    std::vector<Id> ready;
    for (const auto& [key, call] : due_) {
        if (key.first > elapsedMs_ + kDueToleranceMs) break;
        ready.push_back(key.second);
    }
    for (Id id : ready) {
        // Looked up again because an earlier call may have cancelled this one. Erasing before
        // calling lets the call arm or cancel others freely.
        for (auto it = due_.begin(); it != due_.end(); ++it) {
            if (it->first.second != id) continue;
            auto call = std::move(it->second);
            due_.erase(it);
            call();
            break;
        }
    }
}
