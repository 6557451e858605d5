// Tweens of numeric properties.
#include "platform/gpu/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::gpu {

namespace {

// A zero-length tween would divide by zero; it takes this long instead.
constexpr double kMinTotalTime = 0.0001;
// Bounds the carry-over of one advance into further repeats, so that a tiny
// repeating tween advanced by a huge time cannot spin for ages.
constexpr int kMaxCyclesPerAdvance = 1000;

// Brings an angle difference into the range of minus to plus half a turn. With a full turn of 360,
// 350 becomes -10 and -270 becomes 90; exactly half a turn keeps its sign.
double wrapAngle(double delta, double fullTurn) {
    const double half = fullTurn / 2;
    delta = std::fmod(delta, fullTurn);
    if (delta > half) delta -= fullTurn;
    if (delta < -half) delta += fullTurn;
    return delta;
}

}  // namespace

Tween::Tween(std::shared_ptr<pf::Host> target, double time, std::string_view transition) {
    reset(std::move(target), time, transition);
}

Tween::~Tween() = default;

// Puts every field back to its starting state, so a used tween can serve again; the constructor
// runs through here too. Callbacks, the next tween and the animated properties are dropped and
// must be set anew.
void Tween::reset(std::shared_ptr<pf::Host> target, double time, std::string_view transition) {
    target_ = std::move(target);
    properties_.clear();
    // Zero, negative and non-finite times end up as the minimum, so the division by totalTime_
    // stays defined.
    totalTime_ = std::max(kMinTotalTime, std::isfinite(time) ? time : kMinTotalTime);
    currentTime_ = 0;
    progress_ = 0;
    delay_ = 0;
    repeatDelay_ = 0;
    repeatCount_ = 1;
    currentCycle_ = -1;
    reverse_ = false;
    roundToInt_ = false;
    onStart_ = onUpdate_ = onRepeat_ = onComplete_ = {};
    nextTween_.reset();
    transitionName_ = "linear";
    // Linear is set first because setTransition keeps the current easing when the name is unknown.
    transitionFunc_ = *Transitions::get("linear");
    setTransition(transition);
}

bool Tween::setTransition(std::string_view name) {
    const Transitions::Function* f = Transitions::get(name);
    if (f == nullptr) return false;
    transitionName_ = std::string(name);
    transitionFunc_ = *f;
    return true;
}

void Tween::setTransitionFunction(Transitions::Function f) {
    if (!f) return;
    transitionName_ = "custom";
    transitionFunc_ = std::move(f);
}

void Tween::setDelay(double seconds) {
    if (!std::isfinite(seconds)) return;
    // Waiting is a negative clock: the tween starts once currentTime_ rises above 0. The old delay
    // is taken back before the new one applies, so changing 1 to 3 before the start moves the
    // clock from -1 to -3.
    currentTime_ = currentTime_ + delay_ - seconds;
    delay_ = seconds;
}

void Tween::animate(std::string_view property, double endValue) {
    if (!target_ || property.empty()) return;
    Hint hint = Hint::None;
    std::string name(property);
    // The hint is cut off the name, so the target sees only the plain property; an unknown hint is
    // dropped.
    if (const auto hash = name.find('#'); hash != std::string::npos) {
        const std::string h = name.substr(hash + 1);
        name.resize(hash);
        if (h == "rgb") hint = Hint::Rgb;
        if (h == "rad") hint = Hint::Rad;
        if (h == "deg") hint = Hint::Deg;
    }
    // Display objects turn "rotation" the short way, as rotateTo does.
    if (hint == Hint::None && name == "rotation") hint = Hint::Rad;
    // One entry per property: animating it again changes the end value and hint but keeps a start
    // value already read.
    for (auto& p : properties_)
        if (p.name == name) {
            p.end = endValue;
            p.hint = hint;
            return;
        }
    properties_.push_back(Property{name, hint, 0, endValue, false});
}

void Tween::scaleTo(double factor) {
    animate("scaleX", factor);
    animate("scaleY", factor);
}

void Tween::moveTo(double x, double y) {
    animate("x", x);
    animate("y", y);
}

void Tween::fadeTo(double alpha) { animate("alpha", alpha); }

// A type other than "deg" is taken as radians.
void Tween::rotateTo(double angle, std::string_view type) {
    if (type == "deg") angle = angle * std::numbers::pi / 180;
    animate("rotation#rad", angle);
}

bool Tween::animatesProperty(std::string_view property) const {
    return std::any_of(properties_.begin(), properties_.end(), [&](const Property& p) { return p.name == property; });
}

// NaN means the property is not animated. Once an angle has started, this is the end adjusted to
// the short way round.
double Tween::getEndValue(std::string_view property) const {
    for (const auto& p : properties_)
        if (p.name == property) return p.end;
    return NAN;
}

void Tween::applyProperties() {
    if (!target_) return;
    for (auto& p : properties_) {
        // Start values are read on the first apply, so changes made to the target during the delay
        // count.
        if (!p.started) {
            const double start = target_->getProperty(p.name).toNumber();
            p.start = std::isfinite(start) ? start : 0;
            // Moves the end to the nearest equal angle: from 3.0 to -3.0 the difference -6 wraps
            // to about 0.283, so the end becomes about 3.283.
            if (p.hint == Hint::Rad) p.end = p.start + wrapAngle(p.end - p.start, 2 * std::numbers::pi);
            if (p.hint == Hint::Deg) p.end = p.start + wrapAngle(p.end - p.start, 360);
            p.started = true;
        }
        double value;
        if (p.hint == Hint::Rgb) {
            const auto s = static_cast<std::uint32_t>(p.start), e = static_cast<std::uint32_t>(p.end);
            std::uint32_t out = 0;
            // Channels are blended apart so that none carries into its neighbour, and clamped
            // because easings may overshoot. From 0x00 to 0xFF at progress 0.5, 127.5 rounds to
            // 0x80.
            for (int shift : {16, 8, 0}) {
                const double a = (s >> shift) & 0xFF, b = (e >> shift) & 0xFF;
                const auto ch = static_cast<std::uint32_t>(std::clamp(std::lround(a + (b - a) * progress_), 0L, 255L));
                out |= ch << shift;
            }
            value = out;
        } else {
            value = p.start + (p.end - p.start) * progress_;
            if (roundToInt_) value = std::round(value);
        }
        target_->setProperty(p.name, pf::Value(value));
    }
}

void Tween::advanceTime(double time) {
    if (!std::isfinite(time)) return;
    // A callback or the clock may let go of the last reference to this tween; this one holds it
    // until the method returns.
    std::shared_ptr<const pf::Host> keepAlive = weak_from_this().lock();
    // Each round covers at most one run and hands leftover time to the next. With a total of 1,
    // three runs and no repeat delay, an advance of 2.5 finishes two runs and leaves the third at
    // 0.5.
    for (int cycle = 0; time != 0 && cycle < kMaxCyclesPerAdvance; ++cycle) {
        // A finished tween ignores further time, including any carry left after its last run.
        if (repeatCount_ == 1 && currentTime_ == totalTime_) return;
        const double previous = currentTime_;
        const double rest = totalTime_ - currentTime_;
        double carry = time > rest ? time - rest : 0.0;
        currentTime_ += time;
        time = 0;
        if (currentTime_ <= 0) return;  // still waiting for the delay
        if (currentTime_ > totalTime_) currentTime_ = totalTime_;
        // currentCycle_ is -1 until the first start, so onStart fires once, not on every repeat.
        // It runs before applyProperties, so it can still set the values the tween starts from.
        if (currentCycle_ < 0 && previous <= 0 && currentTime_ > 0) {
            ++currentCycle_;
            if (onStart_) { const AnimationCallback c = onStart_; c(); }
        }
        const double ratio = currentTime_ / totalTime_;
        // Runs count from 0, so the odd ones go backwards, with the easing fed 1 - ratio.
        const bool reversed = reverse_ && (currentCycle_ % 2 == 1);
        progress_ = transitionFunc_(reversed ? 1.0 - ratio : ratio);
        applyProperties();
        // The callback is called through a copy, as it may replace or clear the member while it
        // runs.
        if (onUpdate_) { const AnimationCallback c = onUpdate_; c(); }
        if (previous < totalTime_ && currentTime_ >= totalTime_) {
            if (repeatCount_ == 0 || repeatCount_ > 1) {
                // The repeat delay is again a negative clock, which the next round or advance
                // works off.
                currentTime_ = -repeatDelay_;
                ++currentCycle_;
                // Counts down to 1, the last run; 0 is left alone and so repeats forever.
                if (repeatCount_ > 1) --repeatCount_;
                if (onRepeat_) { const AnimationCallback c = onRepeat_; c(); }
            } else {
                // The clock lets go first, so that onComplete may reset the
                // tween and hand it to a clock again.
                const AnimationCallback onComplete = onComplete_;
                dispatchEventWith(Event::kRemoveFromJuggler);
                if (onComplete) onComplete();
                // Leftover time belongs to the finished run and must not push a freshly reset
                // tween forward.
                if (currentTime_ == 0) carry = 0;  // reset meanwhile
            }
        }
        time = carry;
    }
}

bool Tween::hasProperty(std::string_view name) const {
    return name == "currentTime" || name == "totalTime" || name == "progress" || name == "delay" ||
           name == "repeatCount" || name == "isComplete";
}

pf::Value Tween::getProperty(std::string_view name) const {
    if (name == "currentTime") return currentTime_;
    if (name == "totalTime") return totalTime_;
    if (name == "progress") return progress_;
    if (name == "delay") return delay_;
    if (name == "repeatCount") return repeatCount_;
    if (name == "isComplete") return isComplete();
    return {};
}

// Only the delay and repeat count can be set by name; the other listed properties are read-only
// here. True means the name was handled, though setDelay ignores a non-finite number.
bool Tween::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "delay") return setDelay(value.toNumber()), true;
    if (name == "repeatCount") return setRepeatCount(value.toInt32()), true;
    return false;
}

}  // namespace pf::gpu
