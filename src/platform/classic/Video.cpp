/*
 * Draws the current texture of an attached, unowned video stream stretched over the box; attaching
 * touches the redraw tracker, and without an undisposed texture nothing is drawn.
 */
#include "platform/classic/Video.h"

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/media/VideoStream.h"

namespace pf::classic {

void Video::attachNetStream(media::VideoStream* stream) {
    stream_ = stream;
    gpu::RedrawTracker::touch();
}

void Video::render(gpu::Painter& painter) {
    if (!stream_ || !stream_->texture() || stream_->texture()->isDisposed()) return;
    painter.drawTexture(*stream_->texture(), gpu::Rectangle{0, 0, boxW_, boxH_});
}

}  // namespace pf::classic
