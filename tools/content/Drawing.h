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
//   {"text", "box": [x, y, w, h], "radius"?, "size"?, "bold"?, "align"?, "color"?, "group"?}
//       fitted into its box (pf::gpu::TextFit): the box is the inside of
//       the shape the text is drawn on, with rounded corners of "radius";
//       the ink stays inside it with the margin, at the largest size up to
//       "size" (24 when left out), broken only between words and at a verse
//       line's pause; the texts of one "group" in a bundle share one size,
//       the smallest at which each of them fits. "align" "left" or "right"
//       sets the lines against the margin, else they are centred.
//   {"text", "box", "cell": true, "size"?, "bold"?, "align"?, "color"?}
//       a glyph cell: a figure set in its box as printed text sets it (no
//       margin), for pictures that stand side by side as one number
//   {"svg": "name", "x"?, "y"?, "width"?, "height"?}
//       content/svg/<name>.svg fitted into the box (default: the whole
//       picture), keeping its proportions, centred; names are folders and
//       plain words ("cue/a", "figure/head")
//
// Colours are "#RRGGBB" or "#AARRGGBB".
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/TextFit.h"

namespace pf::gpu {
class BitmapData;
}

namespace content {

// The SVG folder of the source tree's content (what the builder and the
// tests draw from unless told otherwise).
std::filesystem::path defaultSvgDir();

// The size each group of texts shares, by group name.
using TextSizes = std::map<std::string, double>;

// What a text step drew: its size and lines, the box it was fitted into
// and the bounds of its ink.
struct DrawnText {
    std::string text, group;
    double size = 0;
    std::vector<std::string> lines;
    pf::gpu::FitArea area;
    pf::gpu::Rectangle ink;
};

// The picture, or null with the reason in `error`; SVG steps read `svgDir`,
// texts of a group take its size from `shared`; what each text step drew
// is added to `drawn` when given.
std::shared_ptr<pf::gpu::BitmapData> drawPicture(const pf::Value& description, const std::filesystem::path& svgDir,
                                                 std::string& error, const TextSizes& shared = {},
                                                 std::vector<DrawnText>* drawn = nullptr);

// The shared size of every group of texts in `pictures` ({link: picture}),
// into `sizes`; the reason when a text fits at no size.
std::optional<std::string> sharedTextSizes(const pf::Value& pictures, TextSizes& sizes);

// A text step fitted as drawPicture fits it, or none with the reason.
std::optional<pf::gpu::TextFit::Result> fitText(const pf::Value& op, const TextSizes& shared, std::string& error);
// The box a text step is fitted into.
pf::gpu::FitArea textArea(const pf::Value& op);

// The number under `key` of a description, or `fallback` where it has none.
double numberOr(const pf::Value& description, std::string_view key, double fallback = 0);

// "#RRGGBB" or "#AARRGGBB" as 0xAARRGGBB (opaque without alpha).
std::optional<std::uint32_t> parseColour(const pf::Value& text);

}  // namespace content
