// Delayed and repeated calls on the animation clock.
#include "platform/gpu/DelayedCall.h"

#include <algorithm>
#include <cmath>

namespace pf::gpu {

namespace {
// Repeating calls of (almost) no delay would otherwise be due without end
// within one advance.
constexpr double kMinRepeatInterval = 0.0001;
constexpr int kMaxCallsPerAdvance = 1000;
}  // namespace

DelayedCall::DelayedCall(AnimationCallback call, double delay) { reset(std::move(call), delay); }

DelayedCall::~DelayedCall() = default;

void DelayedCall::reset(AnimationCallback call, double delay) {
    call_ = std::move(call);
    totalTime_ = std::max(0.0, std::isfinite(delay) ? delay : 0.0);
    currentTime_ = 0;
    repeatCount_ = 1;
    done_ = false;
}

void DelayedCall::advanceTime(double time) {
    if (done_ || !std::isfinite(time) || time < 0) return;
    std::shared_ptr<const pf::Host> keepAlive = weak_from_this().lock();
    for (int n = 0; n < kMaxCallsPerAdvance; ++n) {
        currentTime_ += time;
        if (currentTime_ < totalTime_) return;
        const double overflow = currentTime_ - totalTime_;
        const AnimationCallback call = call_;
        if (repeatCount_ == 0 || repeatCount_ > 1) {
            if (repeatCount_ > 0) --repeatCount_;
            currentTime_ = 0;
            if (call) call();
            if (totalTime_ < kMinRepeatInterval) return;  // at most one call per advance
            time = overflow;
            continue;
        }
        currentTime_ = totalTime_;
        done_ = true;
        dispatchEventWith(Event::kRemoveFromJuggler);
        if (call) call();
        return;
    }
}

}  // namespace pf::gpu
