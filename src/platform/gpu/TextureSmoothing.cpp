// Names of the texture smoothing modes.
#include "platform/gpu/TextureSmoothing.h"

namespace pf::gpu {

// Converts smoothing modes to and from their names; the match is exact, so "Bilinear" with a
// capital gives nothing.
std::optional<TextureSmoothing> parseTextureSmoothing(std::string_view name) {
    if (name == "none") return TextureSmoothing::None;
    if (name == "bilinear") return TextureSmoothing::Bilinear;
    if (name == "trilinear") return TextureSmoothing::Trilinear;
    return std::nullopt;
}

std::string_view textureSmoothingName(TextureSmoothing smoothing) {
    switch (smoothing) {
        case TextureSmoothing::None: return "none";
        case TextureSmoothing::Bilinear: return "bilinear";
        case TextureSmoothing::Trilinear: return "trilinear";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "bilinear";
}

}  // namespace pf::gpu
