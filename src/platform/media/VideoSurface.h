#pragma once
// VideoSurface: the window's video plane, which lies beneath the GPU
// layer's drawing surface. A stream attached to it shows inside the
// surface's viewport (window pixels; it may reach past the window's edges),
// and only where the GPU layer is hidden (GpuRuntime::setSurfaceVisible).
// The desktop window offers one such surface.
#include <functional>
#include <memory>

#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class GpuRuntime;
class Painter;
class Texture;
}  // namespace pf::gpu

namespace pf::media {

class VideoStream;

class VideoSurface {
public:
    // The surface of the GPU runtime's window, made on first use (null for
    // null); it draws as the runtime's video plane.
    static std::shared_ptr<VideoSurface> of(gpu::GpuRuntime* window);

    explicit VideoSurface(gpu::GpuRuntime& window);
    ~VideoSurface();
    VideoSurface(const VideoSurface&) = delete;
    VideoSurface& operator=(const VideoSurface&) = delete;

    const gpu::Rectangle& viewPort() const { return viewPort_; }
    void setViewPort(const gpu::Rectangle& rect);
    // Shows the stream's pictures; null detaches. The surface does not own it.
    void attachStream(VideoStream* stream);
    VideoStream* stream() const { return stream_; }
    // The picture size of the attached stream's video; 0 until known.
    int videoWidth() const;
    int videoHeight() const;
    // Called once after each attach, when the surface has a picture to show.
    std::function<void()> onRenderState;
    // Called by the stream's owner when a picture arrived.
    void pictureArrived();

    // A still picture over the video inside `rect` (window pixels), drawn
    // until it is cleared with null.
    void setStill(std::shared_ptr<gpu::Texture> picture, const gpu::Rectangle& rect = {});
    const std::shared_ptr<gpu::Texture>& still() const { return still_; }

    void draw(gpu::Painter& painter);

private:
    gpu::GpuRuntime& window_;
    gpu::Rectangle viewPort_{};
    VideoStream* stream_ = nullptr;
    bool rendered_ = false;
    std::shared_ptr<gpu::Texture> still_;
    gpu::Rectangle stillRect_{};
};

}  // namespace pf::media
