#pragma once
// One finger (or the mouse) on the stage: where it is in stage points, where
// it was, its phase, and the display object it began on (or hovers over).
// The target is found when a touch begins and kept until it ends, wherever
// the finger moves meanwhile.
#include <memory>

#include "platform/gpu/Point.h"
#include "platform/gpu/TouchPhase.h"

namespace pf::gpu {

class DisplayObject;

class Touch {
public:
    explicit Touch(int id) : id_(id) {}

    int id() const { return id_; }
    TouchPhase phase() const { return phase_; }
    double globalX() const { return globalX_; }
    double globalY() const { return globalY_; }
    double previousGlobalX() const { return previousX_; }
    double previousGlobalY() const { return previousY_; }
    // Seconds on the touch processor's clock when the touch last changed.
    double timestamp() const { return timestamp_; }
    // 1 for a single tap, 2 for a double tap, and so on.
    int tapCount() const { return tapCount_; }
    double pressure() const { return pressure_; }
    std::shared_ptr<DisplayObject> target() const { return target_.lock(); }

    // The position in another object's space (null: the stage's).
    Point getLocation(const DisplayObject* space) const;
    Point getPreviousLocation(const DisplayObject* space) const;
    Point getMovement(const DisplayObject* space) const;
    // Whether the target is the object or lies inside it.
    bool isTouching(const DisplayObject* object) const;

private:
    friend class TouchProcessor;

    int id_;
    TouchPhase phase_ = TouchPhase::Hover;
    double globalX_ = 0, globalY_ = 0, previousX_ = 0, previousY_ = 0;
    double timestamp_ = 0;
    int tapCount_ = 0;
    double pressure_ = 1;
    std::weak_ptr<DisplayObject> target_;
};

}  // namespace pf::gpu
