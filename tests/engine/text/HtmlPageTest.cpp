// The rich-text page splitter: page strings for small fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/HtmlPage.h"

namespace {

using Pages = std::vector<std::string>;

Pages split(const std::string& text, double w = 400, double h = 300, int size = 14) {
    HtmlPage hp;
    return hp.getTextFieldPageArr(text, w, h, size, false, "", 0, NAN, NAN);
}

TEST(HtmlPage, pagesForFixtures) {
    struct Case {
        const char* text;
        Pages pages;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a<next/>b", {"a", "b"}},
        {"a<next/><next/>b", {"a", "", "b"}},
        {"a<next/>", {"a"}},
        // Attributes come back last first, in single quotes.
        {"<font size=\"20\" color=\"#ff0000\">x</font>", {"<font color='#ff0000' size='20'>x</font>"}},
        // A percentage height is written as pixels; a percentage width stays.
        {"<span width=\"50%\" height=\"50%\">x</span>", {"<span height='150' width='50%'>x</span>"}},
        // Images: src, width and height first, in pixels, then the rest.
        {"<img src=\"ui/a.kmc\" width=\"50%\" mcName=\"m\" name=\"n\"/>",
         {"<img src=\"ui/a.kmc\" width=\"200\" height=\"14\" name='n' mcName='m'/>"}},
        {"<img src=\"a.kmc\"/>", {"<img src=\"a.kmc\" width=\"14\" height=\"14\"/>"}},
        // Escaped markup is written bare; a lone "<" splits as plain text.
        {"&lt;b&gt;", {"<b>"}},
        {"a < b", {"a < b"}},
        {"x<br/>y", {"x<br/>y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text), c.pages) << c.text;
}

TEST(HtmlPage, anElementCutByAPageEndIsClosedAndOpenedAgain) {
    // Three lines of 14 pixels fit a page of 60 pixels; more do not.
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    const Pages pages = split("<b>" + words + "</b>", 80, 60);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0].substr(0, 3), "<b>");
    EXPECT_EQ(pages[0].substr(pages[0].size() - 4), "</b>");
    EXPECT_EQ(pages[1].substr(0, 3), "<b>");
    std::string joined;
    for (const auto& p : pages) joined += p.substr(3, p.size() - 7);
    EXPECT_EQ(joined, words);
}

TEST(HtmlPage, anImageTallerThanThePageStaysAtTheTopOfItsPage) {
    EXPECT_EQ(split("<img src=\"a.kmc\" height=\"500\"/>b", 400, 100),
              (Pages{"<img src=\"a.kmc\" width=\"14\" height=\"500\"/>b"}));
    // On a lower line it starts a new page.
    EXPECT_EQ(split("a<br/><img src=\"a.kmc\" height=\"500\"/>", 400, 100),
              (Pages{"a<br/>", "<img src=\"a.kmc\" width=\"14\" height=\"500\"/>"}));
}

TEST(HtmlPage, aLineTallerThanThePageIsPlacedAloneAndTheSplitEnds) {
    // Every line is taller than the page: each takes a page of its own.
    const Pages one = split("tall", 400, 10, 40);
    EXPECT_EQ(one, (Pages{"tall"}));
    const Pages many = split("aaa bbb ccc", 90, 10, 40);
    ASSERT_EQ(many.size(), 3u);
    std::string joined;
    for (const auto& p : many) joined += p;
    EXPECT_EQ(joined, "aaa bbb ccc");
}

}  // namespace
