#pragma once
// A texture of the GPU layer: a picture on the GPU (ConcreteTexture), a part
// of one (SubTexture, e.g. an atlas region), or a picture that display
// objects are drawn into (RenderTexture).
//
// Sizes are in points: native pixels divided by the texture's scale, so a
// picture made for a 2× screen at scale 2 shows at its design size. A frame
// describes a trimmed picture: the texture's pixels sit inside a larger
// logical rectangle (frame x and y are the negative offset of the pixels).
//
// Texture coordinates of a texture run from 0 to 1 over its own region;
// `transformationMatrixToRoot` maps them into the concrete texture's.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/gpu/Matrix.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {

class BitmapData;
class ConcreteTexture;
class SubTexture;

class Texture : public std::enable_shared_from_this<Texture> {
public:
    virtual ~Texture();

    virtual double width() const = 0;
    virtual double height() const = 0;
    double nativeWidth() const { return width() * scale(); }
    double nativeHeight() const { return height() * scale(); }
    virtual double scale() const = 0;
    const std::optional<Rectangle>& frame() const { return frame_; }
    double frameWidth() const { return frame_ ? frame_->width : width(); }
    double frameHeight() const { return frame_ ? frame_->height : height(); }

    virtual ConcreteTexture* root() const = 0;
    virtual std::shared_ptr<ConcreteTexture> sharedRoot() const = 0;
    virtual Matrix transformationMatrixToRoot() const = 0;
    virtual void dispose() {}

    // ----- factories: null without a drawing context or on bad input -----
    // Keeps the picture to upload it again after a lost context.
    static std::shared_ptr<ConcreteTexture> fromBitmapData(std::shared_ptr<BitmapData> bitmap, bool mipMapping = false,
                                                           double scale = 1.0);
    // PNG or JPEG bytes; the bytes' picture is kept for restoring.
    static std::shared_ptr<ConcreteTexture> fromEncodedBytes(std::span<const std::uint8_t> bytes, bool mipMapping = false,
                                                             double scale = 1.0);
    // Raw RGBA pixels (straight alpha, rows from the top).
    static std::shared_ptr<ConcreteTexture> fromPixels(int width, int height, std::span<const std::uint8_t> rgba,
                                                       double scale = 1.0);
    static std::shared_ptr<ConcreteTexture> fromColor(double width, double height, std::uint32_t rgb = 0xFFFFFF,
                                                      double alpha = 1.0, double scale = 1.0);
    static std::shared_ptr<ConcreteTexture> empty(double width, double height, bool mipMapping = false,
                                                  bool renderTarget = false, double scale = 1.0);
    // A region (points of the parent; none: all of it) with an optional frame.
    static std::shared_ptr<SubTexture> fromTexture(std::shared_ptr<Texture> parent,
                                                   std::optional<Rectangle> region = std::nullopt,
                                                   std::optional<Rectangle> frame = std::nullopt, bool rotated = false,
                                                   double scaleModifier = 1.0);

protected:
    std::optional<Rectangle> frame_;
};

}  // namespace pf::gpu
