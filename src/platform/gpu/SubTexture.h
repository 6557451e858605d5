#pragma once
// A region of another texture: an atlas entry, a slice of a nine-slice grid,
// a page of a skeleton atlas. It may be trimmed (a frame) and stored turned
// a quarter clockwise in its parent (`rotated`, as atlas packers do); the
// region then gives the stored extent, so the texture is as wide as the
// region is high.
#include <memory>
#include <optional>

#include "platform/gpu/Texture.h"

namespace pf::gpu {

class SubTexture : public Texture {
public:
    // Region in points of the parent; none means the whole parent.
    SubTexture(std::shared_ptr<Texture> parent, std::optional<Rectangle> region = std::nullopt,
               std::optional<Rectangle> frame = std::nullopt, bool rotated = false, double scaleModifier = 1.0);
    ~SubTexture() override;

    const std::shared_ptr<Texture>& parent() const { return parent_; }
    const Rectangle& region() const { return region_; }
    bool rotated() const { return rotated_; }

    double width() const override { return width_; }
    double height() const override { return height_; }
    double scale() const override { return scale_; }
    ConcreteTexture* root() const override { return parent_->root(); }
    std::shared_ptr<ConcreteTexture> sharedRoot() const override { return parent_->sharedRoot(); }
    Matrix transformationMatrixToRoot() const override;

private:
    std::shared_ptr<Texture> parent_;
    Rectangle region_;
    bool rotated_;
    double scale_;
    double width_;
    double height_;
    Matrix toParent_;
};

}  // namespace pf::gpu
