#pragma once
// Lays out and draws text for text fields: paragraphs broken into lines by
// TextLineBreaker to fit the box, shrunk to fit when asked, aligned within
// the box, drawn as white glyphs with their
// coverage in alpha (the field tints them). A gutter of 2 points keeps text
// off the box's edges, as classic text fields do. ǖ ǘ ǚ ǜ (and capitals)
// are drawn as ü with its tone mark set apart above the dots; on the first
// line the mark may rise above the line, and the bounds grow upwards to
// hold it.
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Rectangle.h"
#include "platform/gpu/TextFormat.h"

namespace pf::gpu {

class BitmapData;

class TextLayout {
public:
    static constexpr double kGutter = 2;
    // Shrinking to fit stops at this size in points.
    static constexpr double kMinAutoScaleSize = 4;

    struct Result {
        // The glyphs, covering `textBounds` at `scale` pixels per point; null
        // for empty text or without a usable font.
        std::shared_ptr<BitmapData> bitmap;
        // Where the text lies in the box, in points.
        Rectangle textBounds;
        double fontSize = 0;
        std::vector<std::string> lines;
    };

    // `boxWidth`/`boxHeight` of 0 or less mean unbounded (auto size).
    static Result layout(const std::string& text, const TextFormat& format, double boxWidth, double boxHeight,
                         bool wordWrap, bool autoScale, double scale);
};

}  // namespace pf::gpu
