// Glyphs the app's font lacks (the third tone's marks, every marked ü) drawn
// from a fallback face: each marked letter shows ink in its own advance, on
// the same baseline and about as wide as a plain letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/FontLibrary.h"
#include "platform/gpu/TextLayout.h"

namespace pf::gpu::test {
namespace {

constexpr double kSize = 32;

TextFormat format(double letterSpacing) {
    TextFormat f;
    f.size = kSize;
    f.horizontalAlign = "left";
    f.letterSpacing = letterSpacing;
    return f;
}

TextLayout::Result lay(const std::string& text, double letterSpacing) {
    return TextLayout::layout(text, format(letterSpacing), 0, 0, false, false, 1);
}

double widthOf(const std::string& text, double letterSpacing) {
    return text.empty() ? 0 : lay(text, letterSpacing).textBounds.width;
}

struct Ink {
    int pixels = 0;
    int bottom = -1;  // the lowest row with ink
};

Ink inkIn(const BitmapData& bmp, int x0, int x1) {
    Ink ink;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = std::max(0, x0); x < std::min(bmp.width(), x1); ++x)
            if ((bmp.getPixel32(x, y) >> 24) > 96) {
                ++ink.pixels;
                ink.bottom = y;
            }
    return ink;
}

TEST(TextFallbackTest, markedLettersShowInkInTheirOwnAdvanceOnTheTextBaseline) {
    ASSERT_TRUE(FontLibrary::hasFont(FontLibrary::kDefaultFont));
    struct Case {
        std::string text;
        std::vector<std::string> marked;  // in the order they appear
    };
    const std::vector<Case> cases = {
        {"ā á ǎ à", {"ā", "á", "ǎ", "à"}},
        {"ǖ ǘ ǚ ǜ", {"ǖ", "ǘ", "ǚ", "ǜ"}},
        {"ǐ", {"ǐ"}},
        {"你好ǎ吗", {"ǎ"}},
        {"hǎo", {"ǎ"}},
    };
    for (const double spacing : {0.0, 3.0}) {
        // The plain letter's baseline: the lowest ink of "a" in "aa", in the
        // box (a bitmap starts at its text bounds, which a tone mark over ü
        // raises).
        const auto plain = lay("aa", spacing);
        ASSERT_NE(plain.bitmap, nullptr);
        const double baseline = inkIn(*plain.bitmap, 0, plain.bitmap->width()).bottom + plain.textBounds.y;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text + " spacing " + std::to_string(spacing));
            const auto r = lay(c.text, spacing);
            ASSERT_NE(r.bitmap, nullptr);
            std::size_t from = 0;
            for (const auto& letter : c.marked) {
                SCOPED_TRACE(letter);
                const std::size_t at = c.text.find(letter, from);
                ASSERT_NE(at, std::string::npos);
                from = at + letter.size();
                const std::string before = c.text.substr(0, at);
                const double x0 = before.empty() ? 0 : widthOf(before, spacing) + spacing;
                const double x1 = widthOf(c.text.substr(0, from), spacing);
                const Ink ink = inkIn(*r.bitmap, static_cast<int>(x0), static_cast<int>(x1));
                EXPECT_GT(ink.pixels, 50);
                EXPECT_NEAR(ink.bottom + r.textBounds.y, baseline, 1);
            }
        }
    }
}

TEST(TextFallbackTest, aMarkedLetterIsAboutAsWideAsAPlainOne) {
    for (const char* letter : {"ǎ", "ǚ", "ǐ"}) {
        SCOPED_TRACE(letter);
        const std::string plain = std::string(letter) == "ǐ" ? "i" : std::string(letter) == "ǚ" ? "u" : "a";
        EXPECT_NEAR(widthOf(letter, 0), widthOf(plain, 0), kSize * 0.15);
        EXPECT_NEAR(widthOf("x" + std::string(letter) + "x", 0), widthOf("x" + plain + "x", 0), kSize * 0.15);
    }
}

// The bands of rows with ink, top to bottom, each [first, last].
std::vector<std::pair<int, int>> inkBands(const BitmapData& bmp, unsigned threshold) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < bmp.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < bmp.width() && !ink; ++x) ink = (bmp.getPixel32(x, y) >> 24) >= threshold;
        if (!ink) continue;
        if (!bands.empty() && bands.back().second == y - 1) bands.back().second = y;
        else bands.push_back({y, y});
    }
    return bands;
}

// The runs of columns with ink within rows [top, bottom].
int inkRuns(const BitmapData& bmp, int top, int bottom, unsigned threshold) {
    int runs = 0;
    bool before = false;
    for (int x = 0; x < bmp.width(); ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && !ink; ++y) ink = (bmp.getPixel32(x, y) >> 24) >= threshold;
        if (ink && !before) ++runs;
        before = ink;
    }
    return runs;
}

// ü must never read as ū: above the letter's body its two dots stand apart
// (two runs of ink with a clear column between them), and a tone mark lies
// above the dots with clear rows between, in bold and in plain text at
// every size the content draws letters (a caption's 16 px to a card's 170).
// A pixel counts as clear below a quarter of full coverage.
TEST(TextFallbackTest, theDotsOfUmlautUStayTwoAndApartFromItsToneMarkInBoldAndPlain) {
    ASSERT_TRUE(FontLibrary::hasFont(FontLibrary::kDefaultFont));
    constexpr unsigned kClear = 64;
    struct Letter {
        const char* text;
        std::size_t bands;  // mark, dots, body
    };
    for (const Letter& letter : {Letter{"ü", 2}, Letter{"ǖ", 3}, Letter{"ǘ", 3}, Letter{"ǚ", 3}, Letter{"ǜ", 3},
                                 Letter{"Ü", 2}}) {
        for (const bool bold : {true, false})
            for (const double size : {16.0, 18.0, 22.0, 24.0, 30.0, 36.0, 48.0, 72.0, 96.0, 120.0, 170.0}) {
                SCOPED_TRACE(std::string(letter.text) + (bold ? " bold " : " plain ") + std::to_string(size));
                TextFormat f;
                f.size = size;
                f.bold = bold;
                const auto r = TextLayout::layout(letter.text, f, 0, 0, false, false, 1);
                ASSERT_NE(r.bitmap, nullptr);
                const auto bands = inkBands(*r.bitmap, kClear);
                ASSERT_EQ(bands.size(), letter.bands) << "the mark, the dots and the body apart";
                const auto& dots = bands[bands.size() - 2];
                EXPECT_EQ(inkRuns(*r.bitmap, dots.first, dots.second, kClear), 2) << "two dots, not a bar";
            }
    }
}

}  // namespace
}  // namespace pf::gpu::test
