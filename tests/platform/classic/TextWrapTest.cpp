// Word-wrapped text fields: where lines end in Chinese, Latin and mixed
// text, across format runs, and what the field reports about its lines.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/classic/Stage.h"
#include "platform/classic/TextEvent.h"
#include "platform/classic/TextField.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/TextLayout.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::classic {
namespace {

// Builds fields whose boxes are measured from the text itself, so the expected line ends do not
// depend on the width of a font's glyphs. widthOf measures a string on one line, wrapped makes a
// box that just holds it, and the tests then read the lines and their metrics back from the field.
// Later tests use those metrics to place clicks on single characters, try boxes too narrow for
// their text, and look at drawn pixels.
constexpr double kSize = 20;
constexpr double kGutters = 2 * gpu::TextLayout::kGutter;
// Less than any glyph at kSize: a box this much wider than a text holds
// that text and nothing more.
constexpr double kSlack = 0.5;

TextFormat sized() {
    TextFormat f;
    f.size = kSize;
    return f;
}

// How wide `text` is drawn on one line at kSize.
double widthOf(const std::string& text) {
    // The probe has no word wrap and uses the same format as wrapped(); with another size the
    // measured width would not match the text in the box.
    TextField probe;
    probe.setDefaultTextFormat(sized());
    probe.setAutoSize("left");
    probe.setText(text);
    return probe.textWidth();
}

std::unique_ptr<TextField> wrapped(const std::string& html, const std::string& widest) {
    auto field = std::make_unique<TextField>();
    field->setDefaultTextFormat(sized());
    field->setWordWrap(true);
    // The box width includes both gutters. For a widest text of four characters, kSlack leaves
    // less room than a fifth needs, so the line must end there.
    field->setBoxSize(widthOf(widest) + kGutters + kSlack, 400);
    field->setHtmlText(html);
    return field;
}

struct WrapCase {
    const char* name;
    const char* html;
    // The text the box is made just wide enough for.
    const char* widest;
    std::vector<std::string> lines;
};

TEST(TextWrapTest, linesEndWhereChineseAndLatinTextAllowIt) {
    // Two cases traced: with room for 一二三四, the comma would start line two, so 四 moves down with
    // it. With room for 汉字pinyi, the word pinyin does not fit after 汉字 and goes down whole, where
    // 汉 still fits beside it and 字 does not.
    const std::vector<WrapCase> cases = {
        {"Chinese breaks between any two characters", "春眠不觉晓处处闻啼鸟", "春眠不觉晓",
         {"春眠不觉晓", "处处闻啼鸟"}},
        {"Latin breaks at spaces, which end no line", "one two three", "one two", {"one two", "three"}},
        {"Latin words stay whole beside Chinese", "汉字pinyin汉字", "汉字pinyi", {"汉字", "pinyin汉", "字"}},
        {"closing punctuation starts no line", "一二三四，五六", "一二三四", {"一二三", "四，五六"}},
        {"closing quote and full stop stay together", "一二三四”。五", "一二三四", {"一二三", "四”。五"}},
        {"opening punctuation ends no line", "一二三《四五》", "一二三《", {"一二三", "《四五》"}},
        {"Latin punctuation after Chinese stays with it", "一二三四, 五", "一二三四", {"一二三", "四, 五"}},
        {"a run is split where the line ends", "<font color=\"#FF0000\">一二三</font>四五六七", "一二三四五",
         {"一二三四五", "六七"}},
        {"a break inside a run of another format", "一<font color=\"#00FF00\">二三</font>四", "一二", {"一二", "三四"}},
        {"a word wider than the box breaks by character", "1234567890123", "12345", {"12345", "67890", "123"}},
        {"paragraphs wrap on their own", "一二三四<br>五六七", "一二三", {"一二三", "四", "五六七"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = wrapped(c.html, c.widest);
        std::vector<std::string> lines;
        double height = 0;
        for (int i = 0; i < field->numLines(); ++i) {
            lines.push_back(field->getLineText(i));
            const auto metrics = field->getLineMetrics(i);
            ASSERT_TRUE(metrics);
            // The line's x is counted from the edge of the box, gutter included, so only the right
            // gutter is subtracted here.
            EXPECT_LE(metrics->x + metrics->width, field->boxWidth() - gpu::TextLayout::kGutter) << i;
            height += metrics->height + metrics->leading;
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_DOUBLE_EQ(field->textHeight(), height);
        EXPECT_LE(field->textWidth(), field->boxWidth() - kGutters);
        // The index just past the last line gives no metrics, and a negative one gives empty text.
        EXPECT_FALSE(field->getLineMetrics(field->numLines()));
        EXPECT_EQ(field->getLineText(-1), "");
    }
}

TEST(TextWrapTest, alignedLinesShiftByTheirOwnWidth) {
    auto field = wrapped("<p align=\"right\">一二三四五</p>", "一二三");
    ASSERT_EQ(field->numLines(), 2);
    const auto first = *field->getLineMetrics(0), second = *field->getLineMetrics(1);
    const double right = field->boxWidth() - gpu::TextLayout::kGutter;
    EXPECT_NEAR(first.x + first.width, right, kSlack + 0.01);
    EXPECT_NEAR(second.x + second.width, right, kSlack + 0.01);
    // Five characters in a box for three make lines of three and two; the shorter one has to start
    // further right to end at the same edge.
    EXPECT_LT(first.x, second.x);
}

TEST(TextWrapTest, aLinkSplitAcrossLinesStaysALinkOnBothLines) {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    auto stage = Stage::create(runtime);
    std::shared_ptr<TextField> field = wrapped("请阅读<a href=\"event:doc\"><u>用户协议</u></a>全", "请阅读用");
    stage->addChild(field);
    std::vector<std::string> links;
    // The listener sits on the stage, not on the field, so the link event must also travel up to
    // it.
    stage->addEventListener(TextEvent::kLink, [&](gpu::Event& e) { links.push_back(static_cast<TextEvent&>(e).text); });
    ASSERT_EQ(field->numLines(), 2);
    ASSERT_EQ(field->getLineText(0), "请阅读用");
    ASSERT_EQ(field->getLineText(1), "户协议全");

    const auto first = *field->getLineMetrics(0), second = *field->getLineMetrics(1);
    auto click = [&](double x, double y) {
        stage->injectMouseDown(x, y);
        stage->injectMouseUp(x, y);
    };
    const double glyph = widthOf("用");
    // The field stays at the stage's origin, so its own coordinates serve as stage coordinates.
    // Adding the first line's height and leading gives the middle of the second, as both lines
    // have the same format.
    const double firstMiddle = gpu::TextLayout::kGutter + first.height / 2;
    const double secondMiddle = firstMiddle + first.height + first.leading;
    click(first.x + glyph / 2, firstMiddle);  // 请
    EXPECT_TRUE(links.empty());
    click(first.x + first.width - glyph / 2, firstMiddle);  // 用
    click(second.x + glyph / 2, secondMiddle);               // 户
    click(second.x + second.width - glyph / 2, secondMiddle);  // 全
    // Four clicks give two events: 用 and 户 belong to the link on either side of the break, 请 and 全
    // stand outside it. The text is what follows "event:" in the address.
    EXPECT_EQ(links, (std::vector<std::string>{"doc", "doc"}));
}

TEST(TextWrapTest, narrowOrHostileBoxesStillPlaceEveryCharacter) {
    // These widths are the whole box with its gutters, unlike those that wrapped() works out.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "一二三"},                      // narrower than one glyph: one a line
        {30, std::string(300, 'w')},       // one long word
        {30, "\xff\xfe" "一\xe4\xb8" "ab"},  // malformed UTF-8
        {30, "   "},                        // spaces only
        {30, "《《《《《《"},                // opening marks only
        {30, "，，，，，，"},                // closing marks only
    };
    for (const auto& [width, text] : cases) {
        SCOPED_TRACE(text);
        TextField field;
        field.setDefaultTextFormat(sized());
        field.setWordWrap(true);
        field.setBoxSize(width, 100);
        field.setText(text);
        std::string joined;
        // Joining the lines shows that no character is lost or doubled at a break, and that
        // malformed bytes come back unchanged.
        for (int i = 0; i < field.numLines(); ++i) joined += field.getLineText(i);
        // Spaces that end a line are not on it.
        std::string visible = text;
        std::erase(visible, ' ');
        EXPECT_EQ(joined, visible);
        // Text of nothing but spaces leaves nothing visible, yet still counts as a line.
        EXPECT_GE(field.numLines(), 1);
    }
}

TEST(TextWrapTest, drawnOnTheCpuTheTextKeepsItsColoursAndPlace) {
    TextField field;
    field.setDefaultTextFormat(sized());
    field.setBoxSize(200, 40);
    field.setHtmlText("<font color=\"#ff0000\">red</font> <font color=\"#0000ff\">blue</font>");
    const auto bd = field.drawToBitmap();
    ASSERT_TRUE(bd);
    EXPECT_EQ(bd->width(), 200);
    EXPECT_EQ(bd->height(), 40);
    const auto ink = bd->opaqueBounds();
    EXPECT_GE(ink.x, gpu::TextLayout::kGutter);
    EXPECT_LE(ink.right(), 200);
    // The left half of the ink is red, the right half blue.
    int red = 0, blue = 0;
    for (int y = 0; y < bd->height(); ++y)
        for (int x = 0; x < bd->width(); ++x) {
            const std::uint32_t p = bd->getPixel32(x, y);
            // The pixel holds alpha, red, green and blue from the top byte down. Soft glyph edges
            // below half alpha are skipped, as their colour is less certain.
            if ((p >> 24) < 128) continue;
            const bool isRed = ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60;
            const bool isBlue = (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60;
            if (isRed) {
                EXPECT_LT(x, ink.x + ink.width / 2);
            }
            if (isBlue) {
                // The bound for blue is looser than the one for red: "red" is the shorter word, so
                // "blue" can begin left of the middle.
                EXPECT_GT(x, ink.x + ink.width / 3);
            }
            red += isRed;
            blue += isBlue;
        }
    // Without these minimum counts the position checks above would pass on a bitmap with no
    // coloured pixel.
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
    TextField empty;
    empty.setBoxSize(0.5, 10);
    // A box narrower than one pixel yields a null bitmap, not an empty one.
    EXPECT_EQ(empty.drawToBitmap(), nullptr);
}

}  // namespace
}  // namespace pf::classic
