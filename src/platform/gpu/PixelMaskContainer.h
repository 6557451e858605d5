#pragma once
// A container whose children are drawn through the alpha of another display
// object, the pixel mask: each pixel of the children keeps the mask's alpha
// at that place (the rest of it, when inverted), so soft mask edges give
// soft edges. The mask is placed in the container's own space and is not
// drawn itself; it need not be on the display tree.
//
// The children and the mask are drawn into two textures of the children's
// area on the render target every frame (`isAnimated` is kept for callers
// that ask; the mask is always drawn again). Without a mask the container
// draws like a plain sprite.
#include <memory>

#include "platform/gpu/Sprite.h"

namespace pf::gpu {

class ConcreteTexture;

class PixelMaskContainer : public Sprite {
public:
    // resolution: texture pixels per target pixel; 0 or less takes the
    // target's own density.
    explicit PixelMaskContainer(double resolution = -1, bool isAnimated = true);
    ~PixelMaskContainer() override;

    const std::shared_ptr<DisplayObject>& pixelMask() const { return pixelMask_; }
    void setPixelMask(std::shared_ptr<DisplayObject> mask);
    bool inverted() const { return inverted_; }
    void setInverted(bool v);
    bool isAnimated() const { return isAnimated_; }
    double resolution() const { return resolution_; }

    void render(Painter& painter) override;
    void dispose() override;

    std::string_view className() const override { return "PixelMaskContainer"; }

private:
    std::shared_ptr<DisplayObject> pixelMask_;
    bool inverted_ = false;
    bool isAnimated_;
    double resolution_;
    std::shared_ptr<ConcreteTexture> content_;
    std::shared_ptr<ConcreteTexture> maskTexture_;
};

}  // namespace pf::gpu
