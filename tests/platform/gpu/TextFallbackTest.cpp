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
        // The plain letter's baseline: the lowest ink of "a" in "aa".
        const auto plain = lay("aa", spacing);
        ASSERT_NE(plain.bitmap, nullptr);
        const int baseline = inkIn(*plain.bitmap, 0, plain.bitmap->width()).bottom;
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
                EXPECT_NEAR(ink.bottom, baseline, 1);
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

}  // namespace
}  // namespace pf::gpu::test
