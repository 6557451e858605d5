#pragma once
// TextFit: a text set inside the shape it is drawn on (a piece of a game, a
// card, a label), the one way the content pack and the lesson movies put
// text on a shape. The ink of the laid-out text, tone marks and all, stays
// inside the shape's area with a margin on every side, at the largest size
// up to the one asked for; pieces of one game that share a size lay out at
// the smallest of their own sizes (`at`).
//
// Lines break only where a reader pauses:
//   - between words (at spaces), so a pinyin syllable stays whole;
//   - inside a run of Chinese characters at its pause: 2 + 2 for four,
//     2 + 3 for five, 3 + 3 for six, 4 + 3 for seven (its four then 2 + 2
//     when three lines are needed), never leaving one character alone;
//   - where the text holds a line break.
// At a size the layout with the fewest lines that fits is taken, so a verse
// line stays whole where it fits; among the layouts of one line count the
// one that breaks at the strongest pauses and is most even.
//
// Each line is laid out by TextLayout on its own and placed by its ink:
// centred, or against the margin for "left" and "right" alignment; the
// lines stand one line height apart, their ink centred vertically (or
// against the top or bottom margin).
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Rectangle.h"
#include "platform/gpu/TextFormat.h"

namespace pf::gpu {

class BitmapData;

// Where a text may go: a rectangle with rounded corners of `radius` (a
// circle is a square of half its side), inside the shape's outline.
struct FitArea {
    double x = 0, y = 0, width = 0, height = 0, radius = 0;
};

class TextFit {
public:
    // Below this size a text is too small for a child's screen: one that
    // fits only smaller does not fit.
    static constexpr double kMinSize = 8;
    // At most this many lines: a piece holding more has too much text.
    static constexpr int kMaxLines = 4;

    struct Result {
        bool fits = false;
        double size = 0;
        std::vector<std::string> lines;
        // The glyphs (white, coverage in alpha) covering `ink`; null for a
        // text without ink or without a usable font.
        std::shared_ptr<BitmapData> bitmap;
        // The bounds of the ink, in whole pixels of the area's coordinates.
        Rectangle ink;
    };

    // The margin kept free inside an area of that size: a tenth of its
    // short side, two pixels at the least.
    static double marginOf(double width, double height);

    // The ways of breaking `text` into lines, by the rules above: one way
    // for each line count, fewest lines first.
    static std::vector<std::vector<std::string>> breakings(const std::string& text);

    // The text at `size` in the fewest lines that fit `area` (`format.size`
    // is ignored); not `fits`, with the fewest-line layout, when none does.
    static Result at(const std::string& text, const TextFormat& format, const FitArea& area, double size);
    // The text at the largest whole size from `format.size` down to
    // kMinSize at which it fits; not `fits` when even kMinSize does not.
    static Result fit(const std::string& text, const TextFormat& format, const FitArea& area);
};

}  // namespace pf::gpu
