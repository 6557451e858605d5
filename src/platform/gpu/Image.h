#pragma once
// A quad that shows a texture, tinted by its vertex colour. A trimmed texture
// (one with a frame) is placed inside its frame, so the image is as large as
// the untrimmed picture.
//
// With a nine-slice grid (a rectangle of the texture, in points: the left
// column's width and top row's height as x and y, the stretchable centre as
// width and height), setting the image's width or height resizes the centre
// only: corners keep their size, edges stretch along one axis.
#include <memory>
#include <optional>

#include "platform/gpu/Quad.h"

namespace pf::gpu {

class Image : public Quad {
public:
    explicit Image(std::shared_ptr<Texture> texture);
    ~Image() override;

    // Keeps the image's current size; call readjustSize to take the new
    // texture's size.
    void setTexture(std::shared_ptr<Texture> texture) override;
    // To the texture's (frame) size when no size is given.
    void readjustSize(double width = -1, double height = -1) override;

    const std::optional<Rectangle>& scale9Grid() const { return scale9Grid_; }
    void setScale9Grid(std::optional<Rectangle> grid);
    void setWidth(double v) override;
    void setHeight(double v) override;

    std::string_view className() const override { return "Image"; }

protected:
    void setupVertices() override;

private:
    void setupNineSlice();

    std::optional<Rectangle> scale9Grid_;
};

}  // namespace pf::gpu
