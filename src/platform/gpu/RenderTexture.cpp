// Render textures.
#include "platform/gpu/RenderTexture.h"

#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/FragmentFilter.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RedrawTracker.h"

namespace pf::gpu {

// Draws display objects into root_ through the current Painter. A single draw is wrapped in
// drawBundled, which makes root_ the render target, clears it unless persistent, runs the drawing
// and restores the target. Inside a bundle, draw goes straight to drawOne, so several objects
// share one pass.
RenderTexture::RenderTexture(double width, double height, bool persistent, double scale) : persistent_(persistent) {
    if (!(scale > 0)) scale = GpuRuntime::current() ? GpuRuntime::current()->contentScaleFactor() : 1.0;
    root_ = Texture::empty(width, height, false, true, scale);
}

RenderTexture::~RenderTexture() {
    // The storage may outlive this object (a batch holds it); its hook must
    // not call back into a render texture that is gone.
    if (root_) root_->setOnRestore(nullptr);
}

void RenderTexture::setOnRestore(std::function<void(RenderTexture&)> hook) {
    if (!root_) return;
    if (!hook) {
        root_->setOnRestore(nullptr);
        return;
    }
    // The wrapper holds a bare this, which is why the destructor removes it.
    root_->setOnRestore([this, hook = std::move(hook)](ConcreteTexture&) { hook(*this); });
}

void RenderTexture::clear(std::uint32_t rgb, double alpha) {
    if (root_) root_->clear(rgb, alpha);
}

bool RenderTexture::drawOne(DisplayObject& object, const std::optional<Matrix>& matrix, double alpha) {
    Painter* painter = Painter::current();
    if (!root_ || painter == nullptr) return false;
    // The state is saved and reset, so the caller's matrix, alpha and blend mode do not affect the
    // object.
    painter->pushState();
    painter->setModelview(Matrix{});
    painter->setAlpha(1);
    painter->setBlendMode("normal");
    painter->setStateTo(matrix ? *matrix : object.transformationMatrix(), alpha * object.alpha(), object.blendMode());
    DisplayObject* mask = object.mask().get();
    // The mask is drawn before the object and erased after it, both within the pushed state.
    if (mask) painter->drawMask(*mask, object);
    if (object.filter())
        object.filter()->render(*painter, object);
    else
        object.render(*painter);
    if (mask) painter->eraseMask(*mask, object);
    painter->popState();
    return true;
}

bool RenderTexture::draw(DisplayObject& object, const std::optional<Matrix>& matrix, double alpha) {
    if (bundling_) {
        // drawOne stands on the left so that it runs even when an earlier draw has already
        // succeeded.
        drewInBundle_ = drawOne(object, matrix, alpha) || drewInBundle_;
        return drewInBundle_;
    }
    return drawBundled([&] { drawOne(object, matrix, alpha); });
}

bool RenderTexture::drawBundled(const std::function<void()>& drawing) {
    Painter* painter = Painter::current();
    if (!root_ || painter == nullptr || bundling_) {
        // A nested bundle joins the pass already open.
        if (bundling_ && drawing) drawing();
        return false;
    }
    if (!painter->pushRenderTarget(*root_)) return false;
    // Once per bundle, so the objects drawn in it add up.
    if (!persistent_) painter->clear(0, 0);
    bundling_ = true;
    drewInBundle_ = false;
    if (drawing) drawing();
    bundling_ = false;
    painter->popRenderTarget();
    // Tells the runtime that a frame showing this texture has to be drawn again.
    RedrawTracker::touch();
    return true;
}

void RenderTexture::dispose() {
    if (root_) root_->dispose();
}

}  // namespace pf::gpu
