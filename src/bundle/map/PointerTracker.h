#pragma once
// PointerTracker: the UI layer's pointer tracker as the map uses it: one
// touch on one GPU display object followed from press to release, told apart
// as a tap or a drag with a flick speed at the end, and mouse-wheel turns.
// The tracker itself lives in the UI library, which depends on this one; it
// installs `make` when it starts. Without it a map takes no pointer input.
#include <functional>
#include <memory>
#include <string>

#include "platform/dyn/Value.h"
#include "platform/gpu/DisplayObject.h"

class PointerTracker {
public:
    virtual ~PointerTracker() = default;

    // The tracker's own keys, with a function value (null drops a handler):
    //   "点击"  tap handler, called with the release point in the target's
    //          own coordinates (a new point object each time);
    //   "滑动"  slide handler, called with the drag records ("类型" "移动" for
    //          each step, "滑动" with the flick speed at the release);
    //   "滚轮"  wheel handler, called with the wheel delta;
    // and "_开始移动距离", the travel in stage units before a press counts
    // as a drag (a slide handler takes the value current when it is set).
    virtual void setValue(const std::string& key, const pf::Value& value) = 0;
    // Stops listening and drops the handlers.
    virtual void destroyF() = 0;

    using Factory = std::function<std::unique_ptr<PointerTracker>(const std::shared_ptr<pf::gpu::DisplayObject>&)>;
    static inline Factory make;
};
