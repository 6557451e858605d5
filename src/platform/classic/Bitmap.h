#pragma once
// A classic node that shows one picture at its pixel size, from its top
// left corner. The texture is made when the picture is first drawn (a
// drawing context exists then); without one it still has its size.
#include <memory>

#include "platform/classic/DisplayObject.h"

namespace pf::gpu {
class BitmapData;
class Image;
}  // namespace pf::gpu

namespace pf::classic {

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<gpu::BitmapData> bitmapData);
    ~Bitmap() override;

    const std::shared_ptr<gpu::BitmapData>& bitmapData() const { return bitmapData_; }
    gpu::Rectangle localBounds() const override;
    std::string_view className() const override { return "Bitmap"; }

protected:
    void render(gpu::Painter& painter) override;

private:
    std::shared_ptr<gpu::BitmapData> bitmapData_;
    std::shared_ptr<gpu::Image> image_;
};

}  // namespace pf::classic
