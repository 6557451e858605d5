// Sprites: containers with an optional clip rectangle.
#include "platform/gpu/Sprite.h"

#include "platform/gpu/Painter.h"

namespace pf::gpu {

// Applies one optional rectangle, in the sprite's own space, to the drawing, bounds and hits of
// its children alike. Without it, all three go straight to the container's behaviour.
Sprite::Sprite() = default;
Sprite::~Sprite() = default;

void Sprite::setClipRect(std::optional<Rectangle> rect) {
    clipRect_ = rect;
    setRequiresRedraw();
}

Rectangle Sprite::getBounds(const DisplayObject* targetSpace) const {
    Rectangle b = DisplayObjectContainer::getBounds(targetSpace);
    if (!clipRect_) return b;
    // The children's bounds are already in the target space, so the clip is taken there before the
    // two are intersected.
    const Rectangle clip = getTransformationMatrix(targetSpace).transformRect(*clipRect_);
    return b.intersection(clip);
}

DisplayObject* Sprite::hitTest(const Point& local) {
    if (clipRect_ && !clipRect_->contains(local)) return nullptr;
    return DisplayObjectContainer::hitTest(local);
}

void Sprite::render(Painter& painter) {
    if (!clipRect_) {
        renderChildren(painter);
        return;
    }
    // A refused push returns before popClipRect, which pairs only with a successful one.
    if (!painter.pushClipRect(*clipRect_)) return;  // clipped away entirely
    renderChildren(painter);
    painter.popClipRect();
}

}  // namespace pf::gpu
