// SwfScale9Image: nine-slice pictures of nine images.
#include "bundle/swf/SwfScale9Image.h"

#include <algorithm>

#include "platform/gpu/Image.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"

// Cuts the texture along four column edges and four row edges. A 30 x 30 texture with grid (10,
// 10, 10, 10) has edges 0, 10, 20 and 30 each way, so each part is 10 x 10. Without a texture
// `parts_` stays empty of images, which is why both setters return early in that case.
SwfScale9Image::SwfScale9Image(std::shared_ptr<pf::gpu::Texture> texture, const pf::gpu::Rectangle& grid)
    : texture_(std::move(texture)), grid_(grid), width_(texture_ ? texture_->width() : 0),
      height_(texture_ ? texture_->height() : 0) {
    setTouchable(false);
    if (!texture_) return;
    const double w = texture_->width();
    const double h = texture_->height();
    const double cols[4] = {0, grid_.x, grid_.x + grid_.width, w};
    const double rows[4] = {0, grid_.y, grid_.y + grid_.height, h};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // A grid reaching past the texture would make the last size negative; it becomes 0.
            const double cw = std::max(0.0, cols[c + 1] - cols[c]);
            const double rh = std::max(0.0, rows[r + 1] - rows[r]);
            auto part = std::make_shared<pf::gpu::Image>(
                pf::gpu::Texture::fromTexture(texture_, pf::gpu::Rectangle{cols[c], rows[r], cw, rh}));
            part->setX(cols[c]);
            part->setY(rows[r]);
            part->setTouchable(false);
            // Parts lie row by row, so index % 3 is the column; both setters rely on this.
            parts_[static_cast<std::size_t>(r * 3 + c)] = part;
            addChild(part);
        }
    }
}

// Only the centre column stretches. With that 30-point texture, a width of 100 gives a centre of
// 80 and puts the right column at x = 90. Widths below the two outer columns leave the centre at
// 0.
void SwfScale9Image::setWidth(double w) {
    width_ = w;
    if (!texture_) return;
    const double right = texture_->width() - grid_.x - grid_.width;
    const double centre = std::max(0.0, w - grid_.x - right);
    for (int r = 0; r < 3; ++r) {
        parts_[static_cast<std::size_t>(r * 3 + 1)]->setWidth(centre);
        parts_[static_cast<std::size_t>(r * 3 + 2)]->setX(grid_.x + centre);
    }
}

void SwfScale9Image::setHeight(double h) {
    height_ = h;
    if (!texture_) return;
    const double bottom = texture_->height() - grid_.y - grid_.height;
    const double centre = std::max(0.0, h - grid_.y - bottom);
    for (int c = 0; c < 3; ++c) {
        parts_[static_cast<std::size_t>(3 + c)]->setHeight(centre);
        parts_[static_cast<std::size_t>(6 + c)]->setY(grid_.y + centre);
    }
}
