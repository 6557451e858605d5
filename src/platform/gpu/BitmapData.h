#pragma once
// Pixels in main memory: RGBA, 8 bits a channel, straight (not premultiplied)
// alpha, rows from the top. Pictures are decoded into it (PNG, JPEG through
// SDL2_image), textures are uploaded from it, screenshots are read back into
// it and encoded from it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/gpu/Rectangle.h"

namespace pf::gpu {

class BitmapData {
public:
    // A picture of the given size filled with one colour (0xAARRGGBB).
    BitmapData(int width, int height, std::uint32_t argb = 0x00000000);
    // Takes rows of RGBA pixels; false-sized input gives an empty picture.
    BitmapData(int width, int height, std::vector<std::uint8_t> rgba);

    // Decodes PNG or JPEG bytes; null when they are not a picture.
    static std::shared_ptr<BitmapData> decode(std::span<const std::uint8_t> bytes);
    static std::shared_ptr<BitmapData> load(const std::filesystem::path& file);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    std::vector<std::uint8_t>& pixels() { return rgba_; }

    // 0xAARRGGBB; 0 outside the picture.
    std::uint32_t getPixel32(int x, int y) const;
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(const Rectangle& rect, std::uint32_t argb);

    // The smallest rectangle holding every pixel whose alpha is not 0; empty
    // (0, 0, 0, 0) for a fully transparent picture.
    Rectangle opaqueBounds() const;
    // A copy of a region (clipped to the picture).
    std::shared_ptr<BitmapData> copyRegion(int x, int y, int width, int height) const;
    // A copy scaled by the factor, nearest pixel, sizes cut to integers.
    std::shared_ptr<BitmapData> scaled(double factor) const;

    // PNG bytes; empty on failure.
    std::vector<std::uint8_t> encodePng() const;
    // JPEG bytes at a quality of 0 to 100; empty on failure.
    std::vector<std::uint8_t> encodeJpeg(int quality = 90) const;
    bool savePng(const std::filesystem::path& file) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace pf::gpu
