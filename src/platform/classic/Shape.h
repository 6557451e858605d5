#pragma once
// A classic node that only draws: vector graphics, no children, and it
// never takes the mouse itself (the container it is in does).
#include "platform/classic/DisplayObject.h"
#include "platform/classic/Graphics.h"

namespace pf::classic {

class Shape : public DisplayObject {
public:
    Graphics& graphics() { return graphics_; }
    gpu::Rectangle localBounds() const override { return graphics_.bounds(); }
    bool containsLocalPoint(const gpu::Point& local) const override { return graphics_.containsPoint(local); }
    std::string_view className() const override { return "Shape"; }

protected:
    void render(gpu::Painter& painter) override { graphics_.render(painter); }
    void renderSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha) override {
        graphics_.renderSilhouette(painter, color, alpha);
    }

private:
    Graphics graphics_;
};

}  // namespace pf::classic
