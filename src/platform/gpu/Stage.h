#pragma once
// The root of the GPU display tree. Its size is the design size in points
// (1280 × 640 for this app), mapped by the runtime onto the view port; it
// raises "enterFrame" on every object that listens, once per advance, and
// answers itself for hits that find nothing else on it.
#include <cstdint>

#include "platform/gpu/DisplayObjectContainer.h"

namespace pf::gpu {

class Stage : public DisplayObjectContainer {
public:
    Stage(double width, double height, std::uint32_t color = 0x000000);
    ~Stage() override;

    double stageWidth() const { return stageWidth_; }
    double stageHeight() const { return stageHeight_; }
    // Sets the design size and tells listeners with "resize".
    void setStageSize(double width, double height);
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb);

    // Raises "enterFrame" (data: the passed seconds) on every listening
    // object of the tree, parents before children, siblings in order.
    void advanceTime(double seconds);

    DisplayObject* hitTest(const Point& local) override;
    std::string_view className() const override { return "Stage"; }

private:
    double stageWidth_;
    double stageHeight_;
    std::uint32_t color_;
};

}  // namespace pf::gpu
