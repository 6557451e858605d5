#pragma once
// A tween: moves numeric properties of a target (any Host: display objects,
// filters, the system's own objects) from their values at the tween's start
// to end values over a time in seconds, shaped by an easing.
//
// Properties are read when the tween starts (after its delay), not when it
// is made. A property name may carry a hint: "name#rgb" interpolates a
// 24-bit colour channel by channel, "name#rad" and "name#deg" turn an angle
// the short way round.
//
// Repeating: a repeat count of 0 repeats forever, 1 runs once; with
// `reverse`, every second run goes backwards. When the last run ends the
// tween tells its clock ("removeFromJuggler") and then calls onComplete; a
// tween set as `nextTween` is added to the same clock then.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/Animatable.h"
#include "platform/gpu/AnimationCallback.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Transitions.h"

namespace pf::gpu {

class Tween : public EventDispatcher, public Animatable {
public:
    Tween(std::shared_ptr<pf::Host> target, double time, std::string_view transition = "linear");
    ~Tween() override;

    void reset(std::shared_ptr<pf::Host> target, double time, std::string_view transition = "linear");

    void animate(std::string_view property, double endValue);
    void scaleTo(double factor);
    void moveTo(double x, double y);
    void fadeTo(double alpha);
    // "rad" or "deg"; turns the short way round.
    void rotateTo(double angle, std::string_view type = "rad");
    bool animatesProperty(std::string_view property) const;
    double getEndValue(std::string_view property) const;

    void advanceTime(double seconds) override;

    const std::shared_ptr<pf::Host>& target() const { return target_; }
    double totalTime() const { return totalTime_; }
    double currentTime() const { return currentTime_; }
    // The eased share of the way (0..1, beyond for overshooting easings).
    double progress() const { return progress_; }
    bool isComplete() const { return currentTime_ >= totalTime_ && repeatCount_ == 1; }

    double delay() const { return delay_; }
    void setDelay(double seconds);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n) { repeatCount_ = n < 0 ? 0 : n; }
    double repeatDelay() const { return repeatDelay_; }
    void setRepeatDelay(double s) { repeatDelay_ = s; }
    bool reverse() const { return reverse_; }
    void setReverse(bool r) { reverse_ = r; }
    bool roundToInt() const { return roundToInt_; }
    void setRoundToInt(bool r) { roundToInt_ = r; }

    const std::string& transition() const { return transitionName_; }
    // False, keeping the current easing, for names that Transitions lacks.
    bool setTransition(std::string_view name);
    void setTransitionFunction(Transitions::Function f);

    void setOnStart(std::function<void()> f) { onStart_ = {std::move(f), {}, {}}; }
    void setOnStart(const pf::Fn& f, pf::ValueList args = {}) { onStart_ = {{}, f, std::move(args)}; }
    void setOnUpdate(std::function<void()> f) { onUpdate_ = {std::move(f), {}, {}}; }
    void setOnUpdate(const pf::Fn& f, pf::ValueList args = {}) { onUpdate_ = {{}, f, std::move(args)}; }
    void setOnRepeat(std::function<void()> f) { onRepeat_ = {std::move(f), {}, {}}; }
    void setOnRepeat(const pf::Fn& f, pf::ValueList args = {}) { onRepeat_ = {{}, f, std::move(args)}; }
    void setOnComplete(std::function<void()> f) { onComplete_ = {std::move(f), {}, {}}; }
    void setOnComplete(const pf::Fn& f, pf::ValueList args = {}) { onComplete_ = {{}, f, std::move(args)}; }
    void clearOnComplete() { onComplete_ = {}; }

    const std::shared_ptr<Tween>& nextTween() const { return nextTween_; }
    void setNextTween(std::shared_ptr<Tween> t) { nextTween_ = std::move(t); }

    std::string_view className() const override { return "Tween"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    enum class Hint { None, Rgb, Rad, Deg };
    struct Property {
        std::string name;
        Hint hint = Hint::None;
        double start = 0;
        double end = 0;
        bool started = false;
    };

    void applyProperties();

    std::shared_ptr<pf::Host> target_;
    std::vector<Property> properties_;
    Transitions::Function transitionFunc_;
    std::string transitionName_;
    double totalTime_ = 0;
    double currentTime_ = 0;
    double progress_ = 0;
    double delay_ = 0;
    double repeatDelay_ = 0;
    int repeatCount_ = 1;
    int currentCycle_ = -1;
    bool reverse_ = false;
    bool roundToInt_ = false;
    AnimationCallback onStart_, onUpdate_, onRepeat_, onComplete_;
    std::shared_ptr<Tween> nextTween_;
};

}  // namespace pf::gpu
