// Touches.
#include "platform/gpu/Touch.h"

#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/DisplayObjectContainer.h"

namespace pf::gpu {

// Gives a touch's position and movement in an object's space, and walks up the display tree to
// tell whether the touch belongs to an object.
Point Touch::getLocation(const DisplayObject* space) const {
    if (space == nullptr) return Point{globalX_, globalY_};
    return space->globalToLocal(Point{globalX_, globalY_});
}

Point Touch::getPreviousLocation(const DisplayObject* space) const {
    if (space == nullptr) return Point{previousX_, previousY_};
    return space->globalToLocal(Point{previousX_, previousY_});
}

Point Touch::getMovement(const DisplayObject* space) const {
    // Both points are converted before subtracting, so the space's offset cancels out while its
    // scale and rotation count.
    const Point a = getLocation(space), b = getPreviousLocation(space);
    return Point{a.x - b.x, a.y - b.y};
}

bool Touch::isTouching(const DisplayObject* object) const {
    if (object == nullptr) return false;
    // Keeps the target alive during the walk; an expired target gives false.
    auto t = target_.lock();
    for (const DisplayObject* o = t.get(); o != nullptr; o = o->parent())
        if (o == object) return true;
    return false;
}

}  // namespace pf::gpu
