// The pixel-mask container: children and mask into two textures, the mask's
// alpha multiplied into the children's picture by blending, the result drawn
// where the children stand.
#include "platform/gpu/PixelMaskContainer.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/BlendMode.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RenderContext.h"

namespace pf::gpu {

namespace {

// destination × source alpha, and destination × (1 − source alpha).
constexpr std::string_view kKeepInside = "pixelMaskKeepInside";
constexpr std::string_view kKeepOutside = "pixelMaskKeepOutside";

// The modes must be registered before setBlendMode can be given their names. The static local runs
// the lambda on the first call only, so render can call this every frame.
void registerModes() {
    static const bool done = [] {
        BlendMode::registerMode(kKeepInside, BlendFactors{BlendFactor::Zero, BlendFactor::SourceAlpha});
        BlendMode::registerMode(kKeepOutside, BlendFactors{BlendFactor::Zero, BlendFactor::OneMinusSourceAlpha});
        return true;
    }();
    (void)done;
}

// A texture is reused only while it is alive and its pixel size and scale match exactly, so an
// unchanged container allocates nothing from frame to frame.
bool fits(const std::shared_ptr<ConcreteTexture>& t, int w, int h, double scale) {
    return t && !t->isDisposed() && t->pixelWidth() == w && t->pixelHeight() == h && t->scale() == scale;
}

}  // namespace

PixelMaskContainer::PixelMaskContainer(double resolution, bool isAnimated)
    : isAnimated_(isAnimated), resolution_(resolution) {}

PixelMaskContainer::~PixelMaskContainer() = default;

// Null is allowed and turns masking off: render then draws the children as a plain sprite.
void PixelMaskContainer::setPixelMask(std::shared_ptr<DisplayObject> mask) {
    pixelMask_ = std::move(mask);
    setRequiresRedraw();
}

void PixelMaskContainer::setInverted(bool v) {
    inverted_ = v;
    setRequiresRedraw();
}

// The two textures belong to this container and are disposed here. The mask is shared with its
// owner, so only the reference is dropped.
void PixelMaskContainer::dispose() {
    if (content_) content_->dispose();
    if (maskTexture_) maskTexture_->dispose();
    content_.reset();
    maskTexture_.reset();
    pixelMask_.reset();
    Sprite::dispose();
}

void PixelMaskContainer::render(Painter& painter) {
    if (!pixelMask_) {
        Sprite::render(painter);
        return;
    }
    RenderContext* ctx = RenderContext::current();
    if (ctx == nullptr) return;
    registerModes();
    const Matrix modelview = painter.state().modelview;
    // From here on the bounds are in target points, cut to the visible area, so parts off the
    // target cost no texture space.
    Rectangle bounds = modelview.transformRect(getBounds(this)).intersection(painter.targetArea());
    if (bounds.isEmpty()) return;
    const Painter::PassArea pass = painter.passArea(bounds, resolution_ > 0 ? resolution_ : 1.0, ctx->maxTextureSize());
    const int w = pass.width, h = pass.height;
    const double scale = pass.scale;
    if (!fits(content_, w, h, scale)) content_ = std::make_shared<ConcreteTexture>(w, h, scale, false, true);
    if (!fits(maskTexture_, w, h, scale))
        maskTexture_ = std::make_shared<ConcreteTexture>(w, h, scale, false, true);
    // The widened area must be used for both passes and both draws; with the earlier bounds the
    // textures would be stretched.
    bounds = pass.bounds;

    // The mask, alone, in this container's space.
    if (!painter.pushRenderTarget(*maskTexture_, bounds)) return;
    painter.clear(0, 0);
    painter.pushState();
    // The mask's own transformation comes first, then the container's, which places the mask in
    // the same space as the children.
    Matrix maskMatrix = pixelMask_->transformationMatrix();
    maskMatrix.concat(modelview);
    painter.setModelview(maskMatrix);
    painter.setAlpha(1);
    painter.setBlendMode("normal");
    pixelMask_->render(painter);
    painter.popState();
    painter.popRenderTarget();

    // The children, then the mask's alpha multiplied in.
    if (!painter.pushRenderTarget(*content_, bounds)) return;
    painter.clear(0, 0);
    painter.pushState();
    // The container's alpha is held back until the final draw. At alpha 0.5, overlapping children
    // would otherwise show through each other and be faded twice.
    painter.setAlpha(1);
    painter.setBlendMode("normal");
    Sprite::render(painter);
    painter.popState();
    painter.pushState();
    // The bounds already include the modelview, so it is reset to avoid applying it a second time.
    painter.setModelview(Matrix{});
    painter.setAlpha(1);
    // With a mask alpha of 0.25, a content value of 0.8 becomes 0.2, or 0.6 when inverted.
    painter.setBlendMode(std::string(inverted_ ? kKeepOutside : kKeepInside));
    painter.drawTexture(*maskTexture_, bounds);
    painter.popState();
    painter.popRenderTarget();

    // The state is back to what the caller set, so its alpha and blend mode act here, once, on the
    // finished picture.
    painter.pushState();
    painter.setModelview(Matrix{});
    painter.drawTexture(*content_, bounds);
    painter.popState();
}

}  // namespace pf::gpu
