#pragma once
// Video: a display object of the classic list that shows the pictures of a
// video stream, stretched over its box (320 × 240 until sized otherwise).
#include "platform/classic/DisplayObject.h"

namespace pf::media {
class VideoStream;
}

namespace pf::classic {

class Video : public DisplayObject {
public:
    explicit Video(double width = 320, double height = 240) : boxW_(width), boxH_(height) {}

    // Shows the stream's pictures (null detaches); the stream must outlive
    // the attachment.
    void attachNetStream(media::VideoStream* stream);
    media::VideoStream* stream() const { return stream_; }

    gpu::Rectangle localBounds() const override { return {0, 0, boxW_, boxH_}; }
    std::string_view className() const override { return "Video"; }

protected:
    void render(gpu::Painter& painter) override;

private:
    double boxW_;
    double boxH_;
    media::VideoStream* stream_ = nullptr;
};

}  // namespace pf::classic
