// Reading the text fields' HTML subset, and "event:" links of a field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classic/HtmlText.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextEvent.h"
#include "platform/classic/TextField.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::classic {
namespace {

// One expected run: text, size, colour, bold, italic, underline, url.
struct Run {
    std::string text;
    double size = 12;
    std::uint32_t color = 0;
    bool bold = false, italic = false, underline = false;
    std::string url = {};
};

struct Case {
    const char* name;
    const char* html;
    std::vector<Run> runs;
};

TEST(HtmlTextTest, readsTheMarkupOfTheScreensIntoRuns) {
    const std::vector<Case> cases = {
        {"plain", "hello", {{"hello"}}},
        {"font size and colour", "<FONT SIZE=\"20\" COLOR=\"#FF0000\">红</FONT>字", {{"红", 20, 0xFF0000}, {"字"}}},
        {"relative size, lower case, single quotes", "<font size='+4' color='#00ff00'>a</font>", {{"a", 16, 0x00FF00}}},
        {"nested bold italic underline",
         "<b>a<i>b<u>c</u></i></b>",
         {{"a", 12, 0, true}, {"b", 12, 0, true, true}, {"c", 12, 0, true, true, true}}},
        {"br and newline break lines", "a<br>b<br/>c\nd", {{"a"}, {"\n"}, {"b"}, {"\n"}, {"c"}, {"\n"}, {"d"}}},
        {"paragraphs stand on lines of their own", "<p>a</p><p>b</p>c", {{"a"}, {"\n"}, {"b"}, {"\n"}, {"c"}}},
        {"links carry their href",
         "看<a href=\"event:agree\">协议</a>",
         {{"看"}, {"协议", 12, 0, false, false, false, "event:agree"}}},
        {"entities", "&lt;b&gt; &amp; &#20320;&#x597D; &bogus; &", {{"<b> & 你好 &bogus; &"}}},
        {"unknown tags keep their text", "<span class=\"x\">a</span><img src='y'>b", {{"ab"}}},
        {"stray close tags are ignored", "</font>a</b>", {{"a"}}},
        {"an unclosed tag reads as text", "a<font size=", {{"a<font size="}}},
        {"bad colour and size keep the outer format", "<font color=\"#GG\" size=\"big\">a</font>", {{"a"}}},
        {"sizes are kept drawable",
         "<font size=\"-100\">a</font><font size=\"99999\">b</font>",
         {{"a", 1}, {"b", 500}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = HtmlText::parse(c.html, TextFormat::defaults());
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& got = runs[i];
            const auto& want = c.runs[i];
            EXPECT_EQ(got.text, want.text);
            if (got.isBreak()) continue;
            EXPECT_EQ(*got.format.size, want.size) << got.text;
            EXPECT_EQ(*got.format.color, want.color) << got.text;
            EXPECT_EQ(*got.format.bold, want.bold) << got.text;
            EXPECT_EQ(*got.format.italic, want.italic) << got.text;
            EXPECT_EQ(*got.format.underline, want.underline) << got.text;
            EXPECT_EQ(*got.format.url, want.url) << got.text;
        }
    }
}

TEST(HtmlTextTest, malformedMarkupReadsWithoutFailing) {
    const char* inputs[] = {"<<<>>>", "<a href=", "<font size=\"+\">x", "&#xFFFFFFFFFFFF;y", "&#0;&#xD800;z",
                            "<p align=>a</p></p></p>", "<b><i><u>deep", "<font color='#'>c</font>",
                            "<\xff\xfe>\xff", "</>", "< font size=30 >s</ font >"};
    for (const char* in : inputs) {
        SCOPED_TRACE(in);
        TextField field;
        field.setBoxSize(50, 20);
        field.setWordWrap(true);
        field.setHtmlText(in);
        (void)field.text();
        (void)field.numLines();
    }
    EXPECT_EQ(HtmlText::plainText(HtmlText::parse("&#xFFFFFFFFFFFF;y", TextFormat::defaults())), "&#xFFFFFFFFFFFF;y");
    EXPECT_EQ(HtmlText::plainText(HtmlText::parse("&#0;&#xD800;z", TextFormat::defaults())), "z");
}

TEST(HtmlTextTest, fieldTextIsThePlainTextOfItsMarkup) {
    TextField field;
    field.setHtmlText("<p align=\"center\"><font size=\"24\">标题</font></p>正文<br>第二行");
    EXPECT_EQ(field.text(), "标题\n正文\n第二行");
    EXPECT_EQ(*field.runs()[0].format.align, "center");
    field.setText("a<b>&");
    EXPECT_EQ(field.htmlText(), "a&lt;b&gt;&amp;");
    EXPECT_EQ(field.text(), "a<b>&");
}

TEST(HtmlTextTest, wordWrapBreaksLongTextIntoLinesWithinTheBox) {
    TextField field;
    field.setBoxSize(80, 200);
    field.setText("one two three four five six seven eight nine ten");
    EXPECT_EQ(field.numLines(), 1);
    field.setWordWrap(true);
    EXPECT_GT(field.numLines(), 2);
    EXPECT_LE(field.textWidth(), 80);
}

TEST(HtmlTextTest, clickOnAnEventLinkSendsItsTextAndOtherTextSendsNothing) {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    auto stage = Stage::create(runtime);
    auto field = std::make_shared<TextField>();
    field->setBoxSize(300, 40);
    field->setX(10);
    field->setY(10);
    field->setHtmlText(
        "<font size=\"20\">请阅读</font><font size=\"20\" color=\"#0000FF\"><a "
        "href=\"event:协议\">用户协议</a></font>");
    stage->addChild(field);
    std::vector<std::string> links;
    stage->addEventListener(TextEvent::kLink, [&](gpu::Event& e) { links.push_back(static_cast<TextEvent&>(e).text); });

    const double linkX = 10 + field->textWidth() - 10;  // inside the last run
    const double textX = 10 + 8;                         // inside the first run
    const double y = 10 + field->textHeight() / 2;
    stage->injectMouseDown(textX, y);
    stage->injectMouseUp(textX, y);
    EXPECT_TRUE(links.empty());
    stage->injectMouseDown(linkX, y);
    stage->injectMouseUp(linkX, y);
    EXPECT_EQ(links, (std::vector<std::string>{"协议"}));
}

}  // namespace
}  // namespace pf::classic
