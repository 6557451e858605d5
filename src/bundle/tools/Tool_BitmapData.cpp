// Tool_BitmapData: pixel-data helpers.
#include "bundle/tools/Tool_BitmapData.h"

#include "platform/gpu/BitmapData.h"

namespace {

// Packs three bytes into a 24-bit number and writes it as four 6-bit characters. Bytes past the
// end count as 0 and their characters become '=', so the single byte 0x4D gives "TQ==".
std::string base64(const std::uint8_t* data, std::size_t n) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 4 input bytes reserve 8 characters.
    out.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        const std::uint32_t b0 = data[i];
        const std::uint32_t b1 = i + 1 < n ? data[i + 1] : 0;
        const std::uint32_t b2 = i + 2 < n ? data[i + 2] : 0;
        const std::uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(triple >> 18) & 63];
        out += kAlphabet[(triple >> 12) & 63];
        out += i + 1 < n ? kAlphabet[(triple >> 6) & 63] : '=';
        out += i + 2 < n ? kAlphabet[triple & 63] : '=';
    }
    return out;
}

}  // namespace

std::shared_ptr<pf::gpu::BitmapData> Tool_BitmapData::on裁剪边缘透明(const std::shared_ptr<pf::gpu::BitmapData>& source) {
    if (!source) return nullptr;
    const pf::gpu::Rectangle bounds = source->opaqueBounds();
    const int w = static_cast<int>(bounds.width);
    const int h = static_cast<int>(bounds.height);
    // The loops below stop at w and h, so the last column and row keep this transparent fill.
    auto out = std::make_shared<pf::gpu::BitmapData>(w + 1, h + 1, 0x00000000);
    const int x0 = static_cast<int>(bounds.x);
    const int y0 = static_cast<int>(bounds.y);
    // Source reads are offset by the corner of the bounds: with bounds starting at (5, 3), output
    // pixel (0, 0) comes from source pixel (5, 3).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out->setPixel32(x, y, source->getPixel32(x0 + x, y0 + y));
    return out;
}

std::shared_ptr<pf::ByteArray> Tool_BitmapData::on变为ByteArray(const std::shared_ptr<pf::gpu::BitmapData>& source) {
    if (!source) return nullptr;
    auto png = source->encodePng();
    // An empty result counts as a failed encoding; encodeBase64 turns this null into an empty
    // string.
    if (png.empty()) return nullptr;
    auto bytes = std::make_shared<pf::ByteArray>(std::move(png));
    bytes->setPosition(0);
    return bytes;
}

std::string Tool_BitmapData::encodeBase64(const std::shared_ptr<pf::gpu::BitmapData>& source) {
    auto bytes = on变为ByteArray(source);
    return bytes ? base64(bytes->data(), bytes->length()) : std::string();
}

std::shared_ptr<pf::gpu::BitmapData> Tool_BitmapData::on生成BD_FromBytes(const pf::ByteArray&) { return nullptr; }

std::shared_ptr<pf::gpu::BitmapData> Tool_BitmapData::on生成NewBD_FromBDScale(
    const std::shared_ptr<pf::gpu::BitmapData>& source, double factor) {
    // Written as a negated comparison so that NaN is refused along with zero and negative factors;
    // `factor <= 0` would let NaN through.
    if (!source || !(factor > 0)) return nullptr;
    return source->scaled(factor);
}
