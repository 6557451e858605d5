// Text fields drawn with SDL2_ttf glyphs of the CJK font: colour, alignment,
// wrapping of Chinese, Latin and punctuation, shrinking to fit and growing
// to the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "platform/gpu/FontLibrary.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/TextLayout.h"

namespace pf::gpu::test {
namespace {

using TextFieldTest = GpuFixture;

// Some tests draw a field on the stage and scan the pixels; the others never draw and ask the
// field for its bounds, lines, font size or width, which it works out without a frame. format()
// supplies the style, yellow unless told otherwise. The expected positions count on a gutter of 2
// points inside each edge of the box, so a box 60 wide has room for 56 points of text.
TextFormat format(std::string h, double size = 16, std::uint32_t color = 0xFFFF00) {
    TextFormat f;
    f.size = size;
    f.color = color;
    f.horizontalAlign = std::move(h);
    return f;
}

TEST_F(TextFieldTest, glyphsShowInTheFormatColourInsideTheTextBounds) {
    ASSERT_TRUE(FontLibrary::hasFont(FontLibrary::kDefaultFont));
    auto tf = std::make_shared<TextField>(64, 30, "拼音", format("center", 20));
    stage().addChild(tf);
    auto f = frame();
    const Rectangle b = tf->textBounds();
    int lit = 0, outside = 0;
    std::uint32_t brightest = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t px = f->getPixel32(x, y) & 0xFFFFFF;
            if (px == 0) continue;
            // The bounds can fall between pixels, so a pixel counts as inside when either its top
            // left or its bottom right corner is. With bounds starting at x = 10.4, pixel 10
            // passes through its right edge at 11.
            if (b.contains(x, y) || b.contains(x + 1, y + 1)) {
                ++lit;
                // Comparing the packed colours works because shades of yellow over black raise red
                // and green together.
                brightest = std::max(brightest, px);
            } else {
                ++outside;
            }
        }
    // Without this an empty picture would pass the check that no ink lies outside.
    EXPECT_GT(lit, 40);
    EXPECT_EQ(outside, 0);
    // The colour is wrapped in a bitmap of one pixel to suit pixelNear(), with a tolerance of 8
    // for glyph edges that never reach full coverage.
    EXPECT_TRUE(pixelNear(BitmapData(1, 1, 0xFF000000 | brightest), 0, 0, 0xFFFF00, 8));
}

TEST_F(TextFieldTest, alignmentPlacesTextAtTheGutterOrCentre) {
    TextField left(60, 20, "ab", format("left"));
    TextField right(60, 20, "ab", format("right"));
    TextField centre(60, 20, "ab", format("center"));
    EXPECT_NEAR(left.textBounds().x, 2, 1e-9);
    EXPECT_NEAR(right.textBounds().right(), 58, 1e-9);
    EXPECT_NEAR(centre.textBounds().x + centre.textBounds().width / 2, 30, 1e-9);
    TextFormat bottom = format("left");
    bottom.verticalAlign = "bottom";
    TextField low(60, 40, "ab", bottom);
    EXPECT_NEAR(low.textBounds().bottom(), 38, 1e-9);
}

TEST_F(TextFieldTest, chineseTextWrapsBetweenCharactersAndLatinAtSpaces) {
    TextField cjk(40, 100, "汉语拼音字母表", format("left"));
    const auto lines = cjk.lines();
    ASSERT_GT(lines.size(), 1u);
    for (const auto& l : lines) EXPECT_LE(l.size(), 6u) << l;  // at most two characters of 3 bytes on 36 points
    TextField latin(60, 100, "one two three", format("left", 12));
    for (const auto& l : latin.lines()) {
        // The space at a break belongs to neither line.
        EXPECT_NE(l.front(), ' ');
        EXPECT_NE(l.back(), ' ');
    }
    EXPECT_GE(latin.lines().size(), 2u);
}

// How wide `text` is drawn on one line at `size`.
double widthOf(const std::string& text, double size) {
    // The box of 10 is only a start: growing sideways lets the text stay on one line, whatever its
    // length.
    TextField probe(10, 10, text, format("left", size));
    probe.setAutoSize(TextField::AutoSize::Horizontal);
    return probe.textBounds().width;
}

TEST_F(TextFieldTest, wrappedLinesKeepPunctuationWithItsTextAndBreakBetweenChineseAndLatin) {
    struct Case {
        const char* text;
        // The text the box is made just wide enough for.
        const char* widest;
        std::vector<std::string> lines;
    };
    // Each box has room for a break that the rules forbid. In the first case 四 still fits, but the
    // comma after it may not open a line, so both move down. An opening 《 may not end a line, and
    // pinyin is not split although its first five letters fit.
    const std::vector<Case> cases = {
        {"一二三四，五六", "一二三四", {"一二三", "四，五六"}},
        {"一二三四”。五", "一二三四", {"一二三", "四”。五"}},
        {"一二三《四五》", "一二三《", {"一二三", "《四五》"}},
        {"一二三四, 五", "一二三四", {"一二三", "四, 五"}},
        {"汉字pinyin汉字", "汉字pinyi", {"汉字", "pinyin汉", "字"}},
        {"请输入ID和密码。", "请输入ID和密码", {"请输入ID和密", "码。"}},
    };
    constexpr double kSize = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Less than any glyph is wide: the box holds `widest` and no more.
        const double box = widthOf(c.widest, kSize) + 2 * TextLayout::kGutter + 0.5;
        TextField tf(box, 200, c.text, format("left", kSize));
        EXPECT_EQ(tf.lines(), c.lines);
        EXPECT_LE(tf.textBounds().width, box - 2 * TextLayout::kGutter);
    }
}

TEST_F(TextFieldTest, autoScaleShrinksUntilTheTextFitsAndAutoSizeGrowsTheBox) {
    TextField tf(50, 20, "这一句话太长了放不下", format("center", 20));
    tf.setAutoScale(true);
    // With wrapping off, a smaller font is the only way to fit the 46 points between the gutters.
    tf.setWordWrap(false);
    EXPECT_LT(tf.usedFontSize(), 20);
    EXPECT_LE(tf.textBounds().width, 46.01);

    TextField grow(10, 10, "长长的一行字", format("left", 16));
    grow.setAutoSize(TextField::AutoSize::Horizontal);
    // The result is not used; the call has the text laid out before the box's width is read.
    grow.textBounds();
    EXPECT_GT(grow.boxWidth(), 80);
    // The 4 is the gutter on both sides.
    EXPECT_NEAR(grow.width(), grow.textBounds().width + 4, 1e-9);
}

TEST_F(TextFieldTest, htmlTextShowsWithoutItsTags) {
    TextField tf(200, 60, "<b>a</b>&amp;b<br/>c", format("left"));
    tf.setIsHtmlText(true);
    // The bold tags vanish, the entity becomes a plain & and the break tag starts the second line.
    EXPECT_EQ(tf.lines(), (std::vector<std::string>{"a&b", "c"}));
}

}  // namespace
}  // namespace pf::gpu::test
