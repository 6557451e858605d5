#pragma once
// MyLoaderBitmap: a decoded picture as a dynamic value, the "bitmap" that
// MyLoader and the file helpers hand to their callbacks and that the "png"
// and "jpg" saves take. It holds the pixels in main memory; the display
// layers make their textures or bitmaps from them.
#include <memory>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/BitmapData.h"

class MyLoaderBitmap : public pf::Host {
public:
    explicit MyLoaderBitmap(std::shared_ptr<pf::gpu::BitmapData> pixels) : pixels_(std::move(pixels)) {}

    // The picture of these bytes (PNG or JPEG), or null when they are not a
    // picture or it has no area.
    static pf::Value decode(std::span<const std::uint8_t> bytes);
    // The pixels of a bitmap value; null for any other value.
    static std::shared_ptr<pf::gpu::BitmapData> pixelsOf(const pf::Value& value);

    const std::shared_ptr<pf::gpu::BitmapData>& pixels() const { return pixels_; }

    std::string_view className() const override { return "Bitmap"; }
    bool hasProperty(std::string_view name) const override;
    // width and height, in pixels.
    pf::Value getProperty(std::string_view name) const override;

private:
    std::shared_ptr<pf::gpu::BitmapData> pixels_;
};
