// A text set inside a shape: the ways it may break into lines (between
// words, a verse line at its pause, never one character alone), the
// largest size whose ink keeps the margin, also in rounded corners, and a
// text that fits at no size said so.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/TextFit.h"

namespace pf::gpu::test {
namespace {

using Lines = std::vector<std::string>;

TEST(TextFitTest, textsBreakOnlyBetweenWordsAndAtAVerseLinesPause) {
    struct Case {
        const char* text;
        std::vector<Lines> ways;
    };
    const Case cases[] = {
        {"鹅鹅鹅", {{"鹅鹅鹅"}}},
        {"天地玄黄", {{"天地玄黄"}, {"天地", "玄黄"}}},
        {"床前明月光", {{"床前明月光"}, {"床前", "明月光"}}},
        {"两个黄鹂鸣翠柳", {{"两个黄鹂鸣翠柳"}, {"两个黄鹂", "鸣翠柳"}, {"两个", "黄鹂", "鸣翠柳"}}},
        {"xing qiu xue", {{"xing qiu xue"}, {"xing", "qiu xue"}, {"xing", "qiu", "xue"}}},
        {"zhuang", {{"zhuang"}}},
        {"减一减 10以内", {{"减一减 10以内"}, {"减一减", "10以内"}}},
        {"完成啦！", {{"完成啦！"}}},  // three characters: the mark counts as none
        {"上\n下", {{"上", "下"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextFit::breakings(c.text), c.ways) << c.text;
}

// The ink of a fitted text in the area's coordinates: every pixel with coverage.
std::vector<std::pair<int, int>> inkOf(const TextFit::Result& r) {
    std::vector<std::pair<int, int>> out;
    if (!r.bitmap) return out;
    for (int y = 0; y < r.bitmap->height(); ++y)
        for (int x = 0; x < r.bitmap->width(); ++x)
            if ((r.bitmap->getPixel32(x, y) >> 24) != 0)
                out.emplace_back(static_cast<int>(r.ink.x) + x, static_cast<int>(r.ink.y) + y);
    return out;
}

TEST(TextFitTest, theInkKeepsTheMarginInsideRoundCornersAtTheLargestSizeThatFits) {
    TextFormat format;
    format.size = 200;
    format.bold = true;
    // A circle: the text shrinks until its corners clear the round edge too.
    const FitArea circle{10, 10, 100, 100, 50};
    const auto fitted = TextFit::fit("ma", format, circle);
    ASSERT_TRUE(fitted.fits);
    const double margin = TextFit::marginOf(100, 100);
    for (const auto& [x, y] : inkOf(fitted))
        for (int dx : {0, 1})
            for (int dy : {0, 1})
                EXPECT_LE(std::hypot(x + dx - 60.0, y + dy - 60.0), 50 - margin + 1e-6) << x << "," << y;
    // One size larger no longer fits; the size asked for is never exceeded.
    EXPECT_FALSE(TextFit::at("ma", format, circle, fitted.size + 1).fits);
    format.size = 20;
    EXPECT_EQ(TextFit::fit("ma", format, circle).size, 20);

    // At a size shared with wider pieces a verse line stays whole where it fits.
    const FitArea card{0, 0, 180, 120, 30};
    EXPECT_EQ(TextFit::at("床前明月光", format, card, 24).lines, (Lines{"床前明月光"}));
    EXPECT_EQ(TextFit::at("床前明月光", format, card, 40).lines, (Lines{"床前", "明月光"}));

    // Too much text for its box: not fitting, with its ink to show where.
    format.size = 40;
    const auto crowded = TextFit::fit("一二三 四五六 七八九 十百千 万亿兆", format, FitArea{0, 0, 30, 20, 0});
    EXPECT_FALSE(crowded.fits);
    EXPECT_TRUE(crowded.bitmap);
}

}  // namespace
}  // namespace pf::gpu::test
