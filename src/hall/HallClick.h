#pragma once
// HallClick: which child of a screen sprite a tap hit. Among the visible
// direct children whose bounds hold the point strictly (a point on an edge
// is outside), the topmost; with the pixel test, the topmost whose drawn
// pixel at the point has a colour other than 0 (alpha is not read, so pure
// black counts as not drawn), and when none has, the topmost all the same.
// The point is in the sprite's coordinates.
#include <memory>

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu

class HallClick {
public:
    HallClick() = delete;

    static std::shared_ptr<pf::gpu::DisplayObject> clickWho(double x, double y,
                                                            const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                            bool needThought = true);
};
