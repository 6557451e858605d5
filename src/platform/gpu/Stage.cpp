// The stage: enter-frame broadcast and the fallback hit.
#include "platform/gpu/Stage.h"

namespace pf::gpu {

// Holds the design size and background colour of the tree's root, broadcasts the frame event and
// catches hits. Colours are cut to 24 bits on both ways in.
Stage::Stage(double width, double height, std::uint32_t color)
    : stageWidth_(width), stageHeight_(height), color_(color & 0xFFFFFF) {}

Stage::~Stage() = default;

void Stage::setStageSize(double width, double height) {
    // An unchanged size raises no event, so a listener that sets the same size again does not
    // start a loop.
    if (width == stageWidth_ && height == stageHeight_) return;
    stageWidth_ = width;
    stageHeight_ = height;
    setRequiresRedraw();
    // Sent after the fields are set, so listeners already read the new size.
    dispatchEventWith(Event::kResize, false, pf::Value::object({{"width", width}, {"height", height}}));
}

void Stage::setColor(std::uint32_t rgb) {
    color_ = rgb & 0xFFFFFF;
    setRequiresRedraw();
}

void Stage::advanceTime(double seconds) { broadcastEventWith(Event::kEnterFrame, pf::Value(seconds)); }

DisplayObject* Stage::hitTest(const Point& local) {
    if (!visible() || !touchable()) return nullptr;
    // The edges count as inside, on the right and bottom too.
    if (local.x < 0 || local.y < 0 || local.x > stageWidth_ || local.y > stageHeight_) return nullptr;
    if (DisplayObject* hit = DisplayObjectContainer::hitTest(local)) return hit;
    return this;
}

}  // namespace pf::gpu
