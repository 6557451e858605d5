// The engine's text box: formats by name, lines, and glows in its drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/TextBox.h"
#include "platform/gpu/BitmapData.h"

namespace {

TEST(TextBox, formatFieldsAreSetByName) {
    pf::classic::TextFormat f = TextBox::baseFormat();
    EXPECT_EQ(f.font, TextBox::defaultFontName);
    // setFormatValue() returns whether it knows the name, and it converts the value to the field's
    // type: the string "18" becomes the number 18.
    EXPECT_TRUE(TextBox::setFormatValue(f, "size", pf::Value("18")));
    EXPECT_TRUE(TextBox::setFormatValue(f, "color", pf::Value(0xFF0000)));
    EXPECT_TRUE(TextBox::setFormatValue(f, "bold", pf::Value(true)));
    EXPECT_TRUE(TextBox::setFormatValue(f, "align", pf::Value("center")));
    EXPECT_FALSE(TextBox::setFormatValue(f, "glitter", pf::Value(1)));
    EXPECT_EQ(f.size, 18);
    EXPECT_EQ(f.color, 0xFF0000u);
    EXPECT_EQ(f.bold, true);
    EXPECT_EQ(f.align, "center");
}

TEST(TextBox, linesAndWhereTheyStart) {
    TextBox box;
    pf::classic::TextFormat f;
    f.size = 20;
    box.setFormat(f);
    box.setWidth(60);
    box.setText("one two three");
    ASSERT_GT(box.numLines(), 1);
    const auto starts = box.lineStarts();
    // There is one start for each line, counted from 0 in the text.
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(box.numLines()));
    EXPECT_EQ(starts[0], 0u);
    EXPECT_EQ(box.width(), 60);
    // NaN as width turns wrapping off: the text goes back to one line, and width() is then
    // measured from the text instead of the box.
    box.setWidth(NAN);
    EXPECT_EQ(box.numLines(), 1);
    EXPECT_GT(box.width(), 60);
}

TEST(TextBox, aGlowDrawsAroundTheText) {
    TextBox box;
    pf::classic::TextFormat f;
    f.size = 20;
    f.color = 0xFFFFFF;
    box.setFormat(f);
    box.setWidth(100);
    box.setText("l");
    const auto plain = box.draw();
    pf::classic::GlowFilter glow(0x00FF00, 1, 6, 6, 10, 3);
    box.setGlows({glow});
    const auto glowing = box.draw();
    ASSERT_TRUE(plain && glowing);
    const auto a = plain->opaqueBounds(), b = glowing->opaqueBounds();
    EXPECT_LT(b.x, a.x);
    EXPECT_GT(b.right(), a.right());
    // Samples one pixel inside the glow's left edge, at half the height of the plain letter.
    // Pixels are ARGB: green above 128 with red below 64 means glow colour, since the white letter
    // would have both at 255.
    const std::uint32_t beside = glowing->getPixel32(static_cast<int>(b.x) + 1, static_cast<int>(a.y + a.height / 2));
    EXPECT_GT((beside >> 8) & 0xFF, 128u);
    EXPECT_LT((beside >> 16) & 0xFF, 64u);
}

}  // namespace
