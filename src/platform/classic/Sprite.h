#pragma once
// A classic container with its own vector graphics under its children; the
// usual base of panels, buttons and movie clips.
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/Graphics.h"

namespace pf::classic {

class Sprite : public DisplayObjectContainer {
public:
    Graphics& graphics() { return graphics_; }
    // Shows the hand cursor on desktops; kept for the callers that set it.
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    std::string_view className() const override { return "Sprite"; }

protected:
    void renderOwn(gpu::Painter& painter) override { graphics_.render(painter); }
    void renderOwnSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha) override {
        graphics_.renderSilhouette(painter, color, alpha);
    }
    gpu::Rectangle ownBounds() const override { return graphics_.bounds(); }
    bool ownContains(const gpu::Point& p) const override { return graphics_.containsPoint(p); }

private:
    Graphics graphics_;
    bool buttonMode_ = false;
};

}  // namespace pf::classic
