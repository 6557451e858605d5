#pragma once
// How a texture is sampled when it is drawn at another size: nearest pixel,
// bilinear, or trilinear (bilinear between mipmap levels, where the texture
// has them).
#include <cstdint>
#include <optional>
#include <string_view>

namespace pf::gpu {

enum class TextureSmoothing : std::uint8_t { None, Bilinear, Trilinear };

// "none", "bilinear", "trilinear"; nothing for other names.
std::optional<TextureSmoothing> parseTextureSmoothing(std::string_view name);
std::string_view textureSmoothingName(TextureSmoothing smoothing);

}  // namespace pf::gpu
