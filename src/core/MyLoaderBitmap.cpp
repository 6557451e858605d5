// Decoded pictures as values.
#include "core/MyLoaderBitmap.h"

// Turns encoded picture bytes into a value holding their pixels and hands the pixels back;
// undecodable bytes and a picture without area both give null.
pf::Value MyLoaderBitmap::decode(std::span<const std::uint8_t> bytes) {
    auto pixels = pf::gpu::BitmapData::decode(bytes);
    if (!pixels || pixels->isEmpty()) return pf::Value::null();
    return pf::Value(std::make_shared<MyLoaderBitmap>(std::move(pixels)));
}

std::shared_ptr<pf::gpu::BitmapData> MyLoaderBitmap::pixelsOf(const pf::Value& value) {
    auto bitmap = value.asHost<MyLoaderBitmap>();
    return bitmap ? bitmap->pixels_ : nullptr;
}

bool MyLoaderBitmap::hasProperty(std::string_view name) const { return name == "width" || name == "height"; }

pf::Value MyLoaderBitmap::getProperty(std::string_view name) const {
    // The constructor accepts null pixels, so the size then reads 0.
    if (name == "width") return pixels_ ? pixels_->width() : 0;
    if (name == "height") return pixels_ ? pixels_->height() : 0;
    return pf::Value();
}
