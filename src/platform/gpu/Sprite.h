#pragma once
// The plain container of the GPU display tree, the base of the system's own
// sprites. It can clip its children to a rectangle of its own space (a
// scissor rectangle, so the clip is axis-aligned on the screen).
#include <optional>

#include "platform/gpu/DisplayObjectContainer.h"

namespace pf::gpu {

class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;

    const std::optional<Rectangle>& clipRect() const { return clipRect_; }
    void setClipRect(std::optional<Rectangle> rect);

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& local) override;
    void render(Painter& painter) override;

    std::string_view className() const override { return "Sprite"; }

protected:
    // Quiet child changes are open to the system's own sprites.
    using DisplayObjectContainer::addChildQuietly;
    using DisplayObjectContainer::clearChildrenQuietly;
    using DisplayObjectContainer::removeChildQuietly;

private:
    std::optional<Rectangle> clipRect_;
};

}  // namespace pf::gpu
