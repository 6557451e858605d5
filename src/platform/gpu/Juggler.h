#pragma once
// The animation clock of the GPU layer: advanced once per frame by the
// passed seconds, it advances every animatable it holds (tweens, delayed
// calls, clips, particles) in the order they were added. Objects added
// during an advance wait for the next one; objects removed during an
// advance are not advanced from then on.
//
// Every object added gets an id, by which it can be removed later.
// Tweens and delayed calls leave the clock by themselves when they end.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/AnimationCallback.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {

class DelayedCall;
class Tween;

class Juggler : public Animatable {
public:
    using Id = std::uint32_t;

    Juggler();
    ~Juggler() override;
    Juggler(const Juggler&) = delete;
    Juggler& operator=(const Juggler&) = delete;

    // 0 when the object is null or already on the clock.
    Id add(std::shared_ptr<Animatable> object);
    bool contains(const Animatable* object) const;
    bool remove(const Animatable* object);
    bool removeById(Id id);
    // Every running object, in clock order.
    std::vector<std::shared_ptr<Animatable>> objects() const;
    std::size_t numObjects() const;
    void purge();

    // Pausing: park() sets every running object but `keep` aside, unpark()
    // puts the parked ones back after those that joined meanwhile, in their
    // clock order. Parked objects are not advanced and do not count as on
    // the clock (contains, objects, containsTweens), but every removal
    // reaches them, so what leaves during the pause stays gone; adding a
    // parked object runs it again at once.
    void park(const Animatable* keep = nullptr);
    void unpark();
    std::size_t numParked() const { return parked_.size(); }

    void removeTweens(const pf::Host* target);
    bool containsTweens(const pf::Host* target) const;
    void removeDelayedCalls(const pf::Fn& callback);
    bool containsDelayedCalls(const pf::Fn& callback) const;

    Id delayCall(AnimationCallback call, double delay);
    Id delayCall(std::function<void()> call, double delay) { return delayCall({std::move(call), {}, {}}, delay); }
    Id delayCall(const pf::Fn& call, double delay, pf::ValueList args = {}) {
        return delayCall({{}, call, std::move(args)}, delay);
    }
    // repeatCount 0 repeats until removed.
    Id repeatCall(AnimationCallback call, double interval, int repeatCount = 0);
    // A tween from an object of end values and settings: "delay",
    // "repeatCount", "repeatDelay", "reverse", "roundToInt", "transition",
    // "onStart", "onUpdate", "onRepeat", "onComplete" (functions) with
    // "onStartArgs" and the like (arrays); every other key is a property.
    Id tween(std::shared_ptr<pf::Host> target, double time, const pf::Value& properties);

    void advanceTime(double seconds) override;
    double elapsedTime() const { return elapsedTime_; }
    double timeScale() const { return timeScale_; }
    void setTimeScale(double s) { timeScale_ = s >= 0 ? s : 0; }

private:
    struct Entry {
        std::shared_ptr<Animatable> object;
        Id id = 0;
        EventListenerId listener{};
    };

    int indexOf(const Animatable* object) const;
    void removeAt(std::size_t index);
    void dropParked(const std::function<bool(const Entry&)>& match);
    void onRemoveEvent(Animatable* object);

    std::vector<Entry> entries_;
    std::vector<Entry> parked_;
    double elapsedTime_ = 0;
    double timeScale_ = 1;
};

}  // namespace pf::gpu
