// KTexture: texture creation with the purge-and-retry rule.
#include "engine/movie/KTexture.h"

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/CompressedTexture.h"

namespace {

// Uploads bitmaps and compressed texture data to the GPU, making up to three tries with releases
// of the asset manager's held libraries in between. Both entry points pass their upload as a
// callable to withRetry, which takes a null result as a refusal, calls again after
// disposeCatchLib(), and once more after disposeCatchLib(true). Without an asset manager the first
// refusal is final and nothing is logged. The async callback hears the texture before the caller
// gets it back, and is not called on failure.
std::shared_ptr<pf::gpu::ConcreteTexture> withRetry(
    const std::function<std::shared_ptr<pf::gpu::ConcreteTexture>()>& make) {
    if (auto t = make()) return t;
    KAssetManager* assets = KAssetManager::instance();
    if (!assets) return nullptr;
    assets->disposeCatchLib();
    if (auto t = make()) return t;
    assets->disposeCatchLib(true);
    if (auto t = make()) return t;
    assets->log("KTexture: the GPU refused the texture", Log::ERROR);
    return nullptr;
}

}  // namespace

std::shared_ptr<pf::gpu::ConcreteTexture> KTexture::fromBitmapData(std::shared_ptr<pf::gpu::BitmapData> data,
                                                                   bool generateMipMaps, bool, double scale,
                                                                   std::string_view, bool, const Async& async) {
    // Capturing by reference is enough because withRetry runs the lambda before it returns; the
    // lambda must not consume data, since a later try needs it again.
    std::shared_ptr<pf::gpu::ConcreteTexture> texture =
        withRetry([&] { return pf::gpu::Texture::fromBitmapData(data, generateMipMaps, scale); });
    if (texture && async) async(texture);
    return texture;
}

std::shared_ptr<pf::gpu::ConcreteTexture> KTexture::fromAtfData(std::span<const std::uint8_t> data, double scale,
                                                                bool useMipMaps, const Async& async, bool) {
    // A broken file: its reason, and no texture (the callers' error path),
    // without costing the asset manager its cache.
    std::string error;
    if (!pf::gpu::CompressedTexture::parse(data, error)) {
        if (KAssetManager* assets = KAssetManager::instance()) assets->log("KTexture: " + error, Log::ERROR);
        return nullptr;
    }
    std::shared_ptr<pf::gpu::ConcreteTexture> texture =
        withRetry([&] { return pf::gpu::CompressedTexture::upload(data, scale, useMipMaps, error); });
    if (!texture) return nullptr;
    if (async) async(texture);
    return texture;
}
