#pragma once
// The "touch" event: it carries every touch currently on the stage and
// travels from each changed touch's target up through the target's
// ancestors (each object hears it once per event). A listener picks the
// touches that concern it with getTouch/getTouches.
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/Event.h"
#include "platform/gpu/Touch.h"

namespace pf::gpu {

class DisplayObject;

class TouchEvent : public Event {
public:
    TouchEvent(std::vector<std::shared_ptr<Touch>> touches, double timestamp);

    const std::vector<std::shared_ptr<Touch>>& touches() const { return touches_; }
    double timestamp() const { return timestamp_; }

    // The first touch on the object (or inside it), optionally in one phase
    // and of one id; null when none.
    std::shared_ptr<Touch> getTouch(const DisplayObject* target, std::optional<TouchPhase> phase = std::nullopt,
                                    int id = -1) const;
    std::vector<std::shared_ptr<Touch>> getTouches(const DisplayObject* target,
                                                   std::optional<TouchPhase> phase = std::nullopt) const;
    // Whether any touch is on the object, hovering over it included.
    bool interactsWith(const DisplayObject* target) const;

    std::string_view className() const override { return "TouchEvent"; }

private:
    std::vector<std::shared_ptr<Touch>> touches_;
    double timestamp_;
};

}  // namespace pf::gpu
