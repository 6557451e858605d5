#pragma once
// A call that the animation clock makes after a delay in seconds; with a
// repeat count it is made that many times, one delay apart (0: forever).
// When its last call is due it tells its clock ("removeFromJuggler") first
// and then calls.
#include "platform/gpu/Animatable.h"
#include "platform/gpu/AnimationCallback.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {

class DelayedCall : public EventDispatcher, public Animatable {
public:
    DelayedCall(AnimationCallback call, double delay);
    ~DelayedCall() override;

    void reset(AnimationCallback call, double delay);
    void advanceTime(double seconds) override;

    bool isComplete() const { return done_; }
    double totalTime() const { return totalTime_; }
    double currentTime() const { return currentTime_; }
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n) { repeatCount_ = n < 0 ? 0 : n; }
    const AnimationCallback& callback() const { return call_; }

    std::string_view className() const override { return "DelayedCall"; }

private:
    AnimationCallback call_;
    double totalTime_ = 0;
    double currentTime_ = 0;
    int repeatCount_ = 1;
    bool done_ = false;
};

}  // namespace pf::gpu
