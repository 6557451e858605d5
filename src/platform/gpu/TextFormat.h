#pragma once
// How a text field's text looks: font by name, size in points, colour,
// style, alignment within the field's box, and spacing.
#include <cstdint>
#include <string>

namespace pf::gpu {

struct TextFormat {
    // A name known to the font library; unknown names fall back to its
    // default font.
    std::string font;
    double size = 12;
    std::uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    // "left", "center" or "right".
    std::string horizontalAlign = "center";
    // "top", "center" or "bottom".
    std::string verticalAlign = "center";
    // Extra space between lines and between letters, in points.
    double leading = 0;
    double letterSpacing = 0;

    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

}  // namespace pf::gpu
