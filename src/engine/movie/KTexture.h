#pragma once
// KTexture: the one place where the engine turns pictures into GPU
// textures. When the GPU refuses a texture (too large, out of memory, no
// context) and the asset manager exists, the manager releases part of its
// held libraries and the upload is tried again, then everything it may
// release and a third try; both releases stand even when a retry works.
//
// Compressed texture data (".atf") is a compressed texture file of the GPU
// layer; a file that breaks its rules gives null and one error line.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/gpu/ConcreteTexture.h"

namespace pf::gpu {
class BitmapData;
}

class KTexture {
public:
    KTexture() = delete;

    // No code changes it; read when skeleton pages are loaded.
    static inline bool isLoadTexture = true;

    using Async = std::function<void(std::shared_ptr<pf::gpu::Texture>)>;

    // `async`, when given, hears the texture once it is on the GPU (here at
    // once, uploads are synchronous). Null when every try failed.
    static std::shared_ptr<pf::gpu::ConcreteTexture> fromBitmapData(
        std::shared_ptr<pf::gpu::BitmapData> data, bool generateMipMaps = false, bool optimizeForRenderToTexture = false,
        double scale = 1, std::string_view format = "bgra", bool forcePotTexture = false, const Async& async = nullptr);
    static std::shared_ptr<pf::gpu::ConcreteTexture> fromAtfData(std::span<const std::uint8_t> data, double scale = 1,
                                                                 bool useMipMaps = true, const Async& async = nullptr,
                                                                 bool premultipliedAlpha = false);
};
