// A classic node that shows one picture.
#include "platform/classic/Bitmap.h"

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Texture.h"

namespace pf::classic {

// Draws a shared bitmap through a GPU image that the first successful render builds and later ones
// reuse, while the bounds come straight from the bitmap's pixel size and need no image.
Bitmap::Bitmap(std::shared_ptr<gpu::BitmapData> bitmapData) : bitmapData_(std::move(bitmapData)) { changed(); }

Bitmap::~Bitmap() = default;

gpu::Rectangle Bitmap::localBounds() const {
    if (!bitmapData_) return {};
    return {0, 0, static_cast<double>(bitmapData_->width()), static_cast<double>(bitmapData_->height())};
}

void Bitmap::render(gpu::Painter& painter) {
    if (!bitmapData_ || bitmapData_->isEmpty()) return;
    if (!image_) {
        auto texture = gpu::Texture::fromBitmapData(bitmapData_, false, 1.0);
        // Without a texture image_ stays null, so the next draw tries again.
        if (!texture) return;
        image_ = std::make_shared<gpu::Image>(texture);
        image_->readjustSize(bitmapData_->width(), bitmapData_->height());
    }
    image_->render(painter);
}

}  // namespace pf::classic
