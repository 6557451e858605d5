// Sub-textures: regions of a parent texture, possibly rotated and trimmed.
#include "platform/gpu/SubTexture.h"

#include <numbers>

namespace pf::gpu {

// Works out, once in the constructor, the matrix from this texture's 0..1 coordinates into its
// parent's; transformationMatrixToRoot() then chains it through the parents.
SubTexture::SubTexture(std::shared_ptr<Texture> parent, std::optional<Rectangle> region, std::optional<Rectangle> frame,
                       bool rotated, double scaleModifier)
    : parent_(std::move(parent)),
      region_(region ? *region : Rectangle{0, 0, parent_->width(), parent_->height()}),
      rotated_(rotated),
      scale_(parent_->scale() * scaleModifier) {
    frame_ = frame;
    // A 100 by 40 region stored rotated, with a modifier of 2, measures 20 by 50.
    width_ = (rotated_ ? region_.height : region_.width) / scaleModifier;
    height_ = (rotated_ ? region_.width : region_.height) / scaleModifier;
    // Local texture coordinates (0..1 over this texture) into the parent's.
    if (rotated_) {
        // The turn takes (u, v) to (1 - v, u), so the local top left reads the stored region's top
        // right.
        toParent_.translate(0, -1);
        toParent_.rotate(std::numbers::pi / 2);
    }
    // An empty parent would divide by zero, so 1 stands in.
    const double pw = parent_->width() > 0 ? parent_->width() : 1;
    const double ph = parent_->height() > 0 ? parent_->height() : 1;
    toParent_.scale(region_.width / pw, region_.height / ph);
    toParent_.translate(region_.x / pw, region_.y / ph);
}

SubTexture::~SubTexture() = default;

Matrix SubTexture::transformationMatrixToRoot() const {
    Matrix m = toParent_;
    m.concat(parent_->transformationMatrixToRoot());
    return m;
}

}  // namespace pf::gpu
