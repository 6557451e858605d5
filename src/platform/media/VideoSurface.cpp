// The desktop's video plane: the attached stream's texture drawn into the
// surface's viewport before the window's overlay.
#include "platform/media/VideoSurface.h"

#include <map>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/Texture.h"
#include "platform/media/VideoStream.h"

namespace pf::media {

// Keeps one video surface per GPU runtime and paints it through the plane drawer that the
// constructor registers. The map holds surfaces weakly, so of() returns the same one while
// somebody still owns it and makes a new one afterwards. Changes of viewport, stream or still each
// call RedrawTracker::touch(), and draw() paints the stream's texture first, then the still over
// it.
std::shared_ptr<VideoSurface> VideoSurface::of(gpu::GpuRuntime* window) {
    static std::map<gpu::GpuRuntime*, std::weak_ptr<VideoSurface>> surfaces;
    if (window == nullptr || window->isDisposed()) return nullptr;
    if (auto s = surfaces[window].lock()) return s;
    auto s = std::make_shared<VideoSurface>(*window);
    surfaces[window] = s;
    return s;
}

VideoSurface::VideoSurface(gpu::GpuRuntime& window) : window_(window) {
    window_.setPlaneDrawer([this](gpu::Painter& p) { draw(p); });
}

VideoSurface::~VideoSurface() {
    if (gpu::GpuRuntime::current() == &window_) window_.setPlaneDrawer(nullptr);
}

void VideoSurface::setViewPort(const gpu::Rectangle& rect) {
    viewPort_ = rect;
    gpu::RedrawTracker::touch();
}

// Clearing rendered_ lets onRenderState fire again for this attach. A stream that already has a
// texture counts as an arrived picture, so the callback may run before this returns.
void VideoSurface::attachStream(VideoStream* stream) {
    stream_ = stream;
    rendered_ = false;
    gpu::RedrawTracker::touch();
    if (stream_ && stream_->texture()) pictureArrived();
}

int VideoSurface::videoWidth() const { return stream_ ? stream_->metadata().width : 0; }
int VideoSurface::videoHeight() const { return stream_ ? stream_->metadata().height : 0; }

void VideoSurface::pictureArrived() {
    gpu::RedrawTracker::touch();
    if (rendered_ || !stream_) return;
    // Set before the call, so a handler that leads back here cannot fire it twice; the copy lets
    // it replace onRenderState.
    rendered_ = true;
    if (auto cb = onRenderState) cb();
}

void VideoSurface::setStill(std::shared_ptr<gpu::Texture> picture, const gpu::Rectangle& rect) {
    still_ = std::move(picture);
    stillRect_ = rect;
    gpu::RedrawTracker::touch();
}

void VideoSurface::draw(gpu::Painter& painter) {
    if (stream_ && stream_->texture() && !stream_->texture()->isDisposed() && viewPort_.width > 0 &&
        viewPort_.height > 0)
        painter.drawTexture(*stream_->texture(), viewPort_);
    if (still_ && still_->root() && !still_->root()->isDisposed() && stillRect_.width > 0 && stillRect_.height > 0)
        painter.drawTexture(*still_->root(), stillRect_);
}

}  // namespace pf::media
