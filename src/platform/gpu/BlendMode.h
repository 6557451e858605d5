#pragma once
// Blend modes by name. Colours on the GPU are premultiplied by their alpha,
// so a mode is a pair of factors for source and destination:
//
//     result = source × sourceFactor + destination × destinationFactor
//
// Built in: "none", "normal", "add", "multiply", "screen", "erase", "mask",
// "below"; "auto" takes the mode of the parent. Further modes are
// registered by name with two factor names ("one", "zero", "sourceColor",
// "oneMinusSourceColor", "sourceAlpha", "oneMinusSourceAlpha",
// "destinationColor", "oneMinusDestinationColor", "destinationAlpha",
// "oneMinusDestinationAlpha"), as the engine's custom modes are.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pf::gpu {

enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    SourceColor,
    OneMinusSourceColor,
    SourceAlpha,
    OneMinusSourceAlpha,
    DestinationColor,
    OneMinusDestinationColor,
    DestinationAlpha,
    OneMinusDestinationAlpha,
};

struct BlendFactors {
    BlendFactor source = BlendFactor::One;
    BlendFactor destination = BlendFactor::OneMinusSourceAlpha;
    friend bool operator==(const BlendFactors&, const BlendFactors&) = default;
};

class BlendMode {
public:
    static constexpr std::string_view kAuto = "auto";
    static constexpr std::string_view kNormal = "normal";

    // Registers (or replaces) a mode; false when a factor name is unknown or
    // the name is "auto".
    static bool registerMode(std::string_view name, std::string_view sourceFactor, std::string_view destinationFactor);
    static void registerMode(std::string_view name, BlendFactors factors);
    static bool isRegistered(std::string_view name);
    // The factors of a mode; nothing for unknown names and for "auto".
    static std::optional<BlendFactors> get(std::string_view name);
    static std::optional<BlendFactor> parseFactor(std::string_view name);
};

}  // namespace pf::gpu
