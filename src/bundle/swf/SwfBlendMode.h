#pragma once
// SwfBlendMode: turns the blend names of bundle placement records into the
// GPU layer's blend modes; names the bundle format does not know draw
// "normal".
#include <array>
#include <string_view>

namespace pf::gpu {
class DisplayObject;
}

class SwfBlendMode {
public:
    // The names a bundle record may carry.
    static constexpr std::array<std::string_view, 8> modes = {"auto",     "none",   "normal", "add",
                                                              "multiply", "screen", "erase",  "below"};

    static bool isMode(std::string_view name);
    static void setBlendMode(pf::gpu::DisplayObject& target, std::string_view name);
};
