// Touch events.
#include "platform/gpu/TouchEvent.h"

namespace pf::gpu {

// Carries a set of touches and filters them by target, phase and id. getTouch returns the first
// match in stored order, getTouches returns all of them, and interactsWith asks getTouch with its
// default filters. A null target matches nothing, because isTouching is false for it.
TouchEvent::TouchEvent(std::vector<std::shared_ptr<Touch>> touches, double timestamp)
    : Event(std::string(Event::kTouch), true), touches_(std::move(touches)), timestamp_(timestamp) {}

std::shared_ptr<Touch> TouchEvent::getTouch(const DisplayObject* target, std::optional<TouchPhase> phase, int id) const {
    for (const auto& t : touches_) {
        if (!t->isTouching(target)) continue;
        if (phase && t->phase() != *phase) continue;
        // A negative id accepts any touch.
        if (id >= 0 && t->id() != id) continue;
        return t;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Touch>> TouchEvent::getTouches(const DisplayObject* target,
                                                           std::optional<TouchPhase> phase) const {
    std::vector<std::shared_ptr<Touch>> out;
    for (const auto& t : touches_)
        if (t->isTouching(target) && (!phase || t->phase() == *phase)) out.push_back(t);
    return out;
}

bool TouchEvent::interactsWith(const DisplayObject* target) const { return getTouch(target) != nullptr; }

}  // namespace pf::gpu
