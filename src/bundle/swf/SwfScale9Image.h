#pragma once
// SwfScale9Image: a nine-slice picture built of nine images over parts of
// one texture, for code that places its own stretchable frames (the bundle
// reader itself gives nine-slice symbols the GPU layer's own grid). Setting
// the width or height stretches the centre column or row; corners keep
// their size.
#include <array>
#include <memory>
#include <string>

#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class Image;
class Texture;
}  // namespace pf::gpu

class SwfScale9Image : public pf::gpu::Sprite {
public:
    // The grid in texture points: left column width and top row height as x
    // and y, the stretchable centre as width and height.
    SwfScale9Image(std::shared_ptr<pf::gpu::Texture> texture, const pf::gpu::Rectangle& grid);

    std::string classLink;

    const std::shared_ptr<pf::gpu::Texture>& texture() const { return texture_; }
    const pf::gpu::Rectangle& grid() const { return grid_; }
    double scale9Width() const { return width_; }
    double scale9Height() const { return height_; }
    void setWidth(double w) override;
    void setHeight(double h) override;
    std::string_view className() const override { return "SwfScale9Image"; }

private:
    std::shared_ptr<pf::gpu::Texture> texture_;
    pf::gpu::Rectangle grid_;
    std::array<std::shared_ptr<pf::gpu::Image>, 9> parts_;
    double width_;
    double height_;
};
