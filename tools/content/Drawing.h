#pragma once
// Drawing: a picture of the content pack from its description, painted with
// cairo (shapes, gradients, outlines, lines, text) and librsvg (SVG files of
// content/svg/).
//
//   {"size": [w, h], "draw": [step, ...]}   steps paint in order, later over earlier
//
//   {"rect": [x, y, w, h], "fill", "to"?, "radius"?, "border"?, "borderWidth"?}
//       a rounded rectangle; "to" makes the fill a top-to-bottom gradient;
//       the outline lies inside the edge (borderWidth 4 when left out)
//   {"circle": [cx, cy, r], ...}            a rectangle of radius r, same keys
//   {"ellipse": [cx, cy, rx, ry], ...}      same keys as a rect but "radius"
//   {"line": [[x, y], ...], "color", "width"?}
//       a polyline with round ends and joins, hard-edged (a pixel is fully
//       the colour or untouched), so the colouring games find its pixels
//   {"text", "box": [x, y, w, h], "size"?, "bold"?, "align"?, "color"?}
//       laid out by the engine's text layout in the CJK font
//   {"svg": "name", "x"?, "y"?, "width"?, "height"?}
//       content/svg/<name>.svg fitted into the box (default: the whole
//       picture), keeping its proportions, centred; names are folders and
//       plain words ("cue/a", "figure/head")
//
// Colours are "#RRGGBB" or "#AARRGGBB".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
}

namespace content {

// The SVG folder of the source tree's content (what the builder and the
// tests draw from unless told otherwise).
std::filesystem::path defaultSvgDir();

// The picture, or null with the reason in `error`; SVG steps read `svgDir`.
std::shared_ptr<pf::gpu::BitmapData> drawPicture(const pf::Value& description, const std::filesystem::path& svgDir,
                                                 std::string& error);

// The number under `key` of a description, or `fallback` where it has none.
double numberOr(const pf::Value& description, std::string_view key, double fallback = 0);

// "#RRGGBB" or "#AARRGGBB" as 0xAARRGGBB (opaque without alpha).
std::optional<std::uint32_t> parseColour(const pf::Value& text);

}  // namespace content
