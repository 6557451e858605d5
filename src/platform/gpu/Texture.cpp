// Texture factories.
#include "platform/gpu/Texture.h"

#include <cmath>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/SubTexture.h"

namespace pf::gpu {

namespace {

// Makes textures from pictures, encoded bytes, raw pixels, a plain colour or a region of another
// texture, and returns null when a check or an upload fails. The picture and pixel paths check
// scale and size first, then create a ConcreteTexture in native pixels and upload into it.
// fromEncodedBytes only decodes and passes on to fromBitmapData, and fromColor fills what empty
// made.
bool validScale(double scale) { return scale > 0 && std::isfinite(scale); }

// Sides are native pixels, each from 1 up to the context's limit. Without a current context
// nothing fits, which is how the callers come to return null.
bool fitsContext(int w, int h) {
    const RenderContext* ctx = RenderContext::current();
    return ctx != nullptr && w > 0 && h > 0 && w <= ctx->maxTextureSize() && h <= ctx->maxTextureSize();
}

}  // namespace

Texture::~Texture() = default;

std::shared_ptr<ConcreteTexture> Texture::fromBitmapData(std::shared_ptr<BitmapData> bitmap, bool mipMapping,
                                                         double scale) {
    if (!bitmap || bitmap->isEmpty() || !validScale(scale)) return nullptr;
    if (!fitsContext(bitmap->width(), bitmap->height())) return nullptr;
    auto tex = std::make_shared<ConcreteTexture>(bitmap->width(), bitmap->height(), scale, mipMapping, false);
    if (!tex->uploadBitmapData(*bitmap)) return nullptr;
    // Last, because the upload reads the bitmap and this moves it away.
    tex->setRestoreSource(std::move(bitmap));
    return tex;
}

std::shared_ptr<ConcreteTexture> Texture::fromEncodedBytes(std::span<const std::uint8_t> bytes, bool mipMapping,
                                                           double scale) {
    return fromBitmapData(BitmapData::decode(bytes), mipMapping, scale);
}

std::shared_ptr<ConcreteTexture> Texture::fromPixels(int width, int height, std::span<const std::uint8_t> rgba,
                                                     double scale) {
    if (!validScale(scale) || !fitsContext(width, height)) return nullptr;
    // Four bytes a pixel without row padding, so 2 by 3 pixels need exactly 24 bytes. Each side is
    // widened before multiplying so that the product does not overflow int.
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return nullptr;
    auto tex = std::make_shared<ConcreteTexture>(width, height, scale, false, false);
    if (!tex->uploadPixels(rgba)) return nullptr;
    return tex;
}

std::shared_ptr<ConcreteTexture> Texture::fromColor(double width, double height, std::uint32_t rgb, double alpha,
                                                    double scale) {
    auto tex = empty(width, height, false, false, scale);
    if (!tex) return nullptr;
    tex->clear(rgb, alpha);
    // The callback receives the texture as an argument; capturing tex would make the texture keep
    // itself alive.
    tex->setOnRestore([rgb, alpha](ConcreteTexture& t) { t.clear(rgb, alpha); });
    return tex;
}

std::shared_ptr<ConcreteTexture> Texture::empty(double width, double height, bool mipMapping, bool renderTarget,
                                                double scale) {
    // Written as !(width > 0) so that NaN is refused as well.
    if (!validScale(scale) || !(width > 0) || !(height > 0)) return nullptr;
    // The small subtraction keeps rounding noise from adding a pixel: 64.0000000001 gives 64,
    // while 64.5 still gives 65.
    const double pw = std::ceil(width * scale - 1e-9);
    const double ph = std::ceil(height * scale - 1e-9);
    // Must precede the casts, since converting a double beyond int's range is undefined.
    if (pw > 1e6 || ph > 1e6) return nullptr;
    const int w = static_cast<int>(pw), h = static_cast<int>(ph);
    if (!fitsContext(w, h)) return nullptr;
    auto tex = std::make_shared<ConcreteTexture>(w, h, scale, mipMapping, renderTarget);
    tex->clear(0, 0);
    return tex;
}

std::shared_ptr<SubTexture> Texture::fromTexture(std::shared_ptr<Texture> parent, std::optional<Rectangle> region,
                                                 std::optional<Rectangle> frame, bool rotated, double scaleModifier) {
    if (!parent || !validScale(scaleModifier)) return nullptr;
    return std::make_shared<SubTexture>(std::move(parent), region, frame, rotated, scaleModifier);
}

}  // namespace pf::gpu
