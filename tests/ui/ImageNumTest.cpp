// Digit-image numbers over a real bundle loaded through the resource
// manager: glyph keys and layout by alignment, gap, padding and 万, appending,
// tints, the count-up on the frame loop, the glyph pool, placeholders, and
// the advance width of a bundle that arrives late.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "ui/ImageNum.h"

namespace {

using pf::Value;

// Font "A": glyphs 16 pixels wide on a 20-pixel advance.
pf::test::BundleBuilder numberBundle(const std::string& name, const std::string& font, int advance) {
    pf::test::BundleBuilder b(name);
    // The width of this picture is the font's advance, separate from the 16 pixel glyphs, so a
    // test can tell an advance of 20 or 30 from a glyph's own width.
    b.picture("img_" + font + "FrontWidth", advance, 4, 0xFFFFFFFF)
        .sectionJson("img", "img_" + font + "FrontWidth", "[0, 0]");
    // The decimal point and the minus sign are stored under the words 小数点 and 减, so those words
    // appear as cell keys. A character outside this list, such as "a", has no picture.
    for (std::string key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "小数点", "减", "万", "+", "/"}) {
        const std::string link = "img_" + font + "Num_" + key;
        b.picture(link, 16, 16, 0xFFFFFFFF).sectionJson("img", link, "[0, 0]");
    }
    return b;
}

// Loads font "A" before each test and reads results from a number's cells: the key says which
// glyph was chosen, the image's x where it was laid.
class ImageNumTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        loadBundle(numberBundle("SWF_Num", "A", 20));
    }
    std::shared_ptr<ImageNum> number() {
        auto n = std::make_shared<ImageNum>("A", "SWF_Num");
        view().addChild(n);
        return n;
    }
    static std::vector<std::string> keys(const ImageNum& n) {
        std::vector<std::string> out;
        for (const auto& c : n.cells()) out.push_back(c.key);
        return out;
    }
    // Cells without an image are left out, so the list can be shorter than keys(): "1a2" gives
    // three keys but two positions.
    static std::vector<double> xs(const ImageNum& n) {
        std::vector<double> out;
        for (const auto& c : n.cells())
            if (c.image) out.push_back(c.image->x());
        return out;
    }
    // For cells that hold a glyph image; one without would leave nothing to read the colour from.
    static std::uint32_t tint(const ImageNum::Cell& cell) {
        return std::dynamic_pointer_cast<pf::gpu::Image>(cell.image)->color();
    }
};

TEST_F(ImageNumTest, glyphCellsAndLayoutFollowTheOptions) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, Value>> options;
        Value value;
        std::vector<std::string> keys;
        std::vector<double> xs;  // of the cells with an image
        double layerX;
        double rightX;
    };
    // 12345 in units of 10000 is shown with one decimal, 1.2万, while 9999 stays as it is. A
    // character without a glyph still takes its 20 pixels, so the 2 in "1a2" stands at 40. A gap
    // goes between glyphs only: 3 x 20 + 2 x 4 = 68. Right alignment shifts by the start of the
    // last glyph, (3 - 1) x 20 = 40, not by the full 60, and centring by half of that.
    const Case cases[] = {
        {"nothing", {}, Value::null(), {}, {}, 0, 0},
        {"zero", {}, Value(0), {"0"}, {0}, 0, 20},
        {"padded", {{"最少位数", Value(3)}}, Value(7), {"0", "0", "7"}, {0, 20, 40}, 0, 60},
        {"longer than the padding", {{"最少位数", Value(3)}}, Value(1234), {"1", "2", "3", "4"}, {0, 20, 40, 60}, 0, 80},
        {"in units of 万", {{"万", Value(10000)}}, Value(12345), {"1", "小数点", "2", "万"}, {0, 20, 40, 60}, 0, 80},
        {"below the 万 threshold", {{"万", Value(10000)}}, Value(9999), {"9", "9", "9", "9"}, {0, 20, 40, 60}, 0, 80},
        {"signs and points", {}, Value("-3.5"), {"减", "3", "小数点", "5"}, {0, 20, 40, 60}, 0, 80},
        {"a character without a glyph", {}, Value("1a2"), {"1", "a", "2"}, {0, 40}, 0, 60},
        {"gap", {{"间隔", Value(4)}}, Value(123), {"1", "2", "3"}, {0, 24, 48}, 0, 68},
        {"right", {{"对齐", Value("右")}}, Value(123), {"1", "2", "3"}, {0, 20, 40}, -40, 20},
        {"centre", {{"对齐", Value("中")}}, Value(123), {"1", "2", "3"}, {0, 20, 40}, -20, 40},
    };
    for (const Case& c : cases) {
        auto n = number();
        // Options are set before showF, so the layout is checked with the options already in
        // place.
        for (const auto& [option, value] : c.options) n->setValue(option, value);
        n->showF(c.value);
        EXPECT_EQ(keys(*n), c.keys) << c.label;
        EXPECT_EQ(xs(*n), c.xs) << c.label;
        EXPECT_DOUBLE_EQ(n->layer()->x(), c.layerX) << c.label;
        if (!c.keys.empty()) {
            EXPECT_DOUBLE_EQ(n->getValue("右边x").toNumber(), c.rightX) << c.label;
        }
        n->destroyF();
        EXPECT_EQ(n->parent(), nullptr);
    }
}

TEST_F(ImageNumTest, appendedGlyphsTakeTheNextCellsAndTheAlignmentCoversAll) {
    auto n = number();
    n->setValue("对齐", Value("右"));
    n->showF(Value(12));
    n->appendShowF(Value(34));
    EXPECT_EQ(keys(*n), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(xs(*n), (std::vector<double>{0, 20, 40, 60}));
    // The alignment is worked out again over all four cells, (4 - 1) x 20 = 60; the first two
    // alone would have given 20.
    EXPECT_DOUBLE_EQ(n->layer()->x(), -60);
    // NowStr holds the piece shown last, not the joined "1234".
    EXPECT_EQ(n->NowStr, "34");
    n->showF(Value(5));
    EXPECT_EQ(n->layer()->numChildren(), 1) << "a show replaces what was shown";
}

TEST_F(ImageNumTest, tintCoversNumberGlyphsOnlyWhenAsked) {
    auto n = number();
    n->setValue("颜色仅数字", Value(true));
    n->setValue("颜色", Value(0xFF0000));
    n->showF(Value("+1/万"));
    ASSERT_EQ(n->cells().size(), 4u);
    // "+" counts as part of the number and takes the tint, while "/" and 万 stay white, which is
    // the colour of an untinted glyph.
    const std::uint32_t expected[] = {0xFF0000, 0xFF0000, 0xFFFFFF, 0xFFFFFF};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tint(n->cells()[i]), expected[i]) << n->cells()[i].key;

    n->setValue("颜色", Value(0x00FF00));
    EXPECT_EQ(tint(n->cells()[1]), 0x00FF00u) << "a new tint reaches the shown glyphs";
    n->setValue("颜色仅数字", Value(false));
    // Turning the limit off recolours the glyphs already shown, without another showF.
    EXPECT_EQ(tint(n->cells()[3]), 0x00FF00u);
    // 局部颜色 applies to glyphs added from here on, so the appended 2 in cell 4 turns blue and the
    // first four cells stay green.
    n->setValue("局部颜色", Value(0x0000FF));
    n->appendShowF(Value(2));
    EXPECT_EQ(tint(n->cells()[0]), 0x00FF00u) << "shown glyphs keep theirs";
    EXPECT_EQ(tint(n->cells()[4]), 0x0000FFu);
}

TEST_F(ImageNumTest, countUpMovesForItsFramesAndEndsOnTheFrameAfter) {
    auto n = number();
    int ended = 0;
    n->runF(Value(pf::Fn::make([&] { ++ended; })), 0, 100, 10, Value("+"), Value::null());
    // The start value is shown at once, before the first frame, with the prefix in front.
    EXPECT_EQ(n->NowStr, "+0");
    std::vector<std::string> shown;
    for (int i = 0; i < 10; ++i) {
        step();
        shown.push_back(n->NowStr);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"+10", "+20", "+30", "+40", "+50", "+60", "+70", "+80", "+90", "+100"}));
    // The tenth frame shows the end value but does not call back yet; that happens on the
    // eleventh, and the frames after it must not call back again.
    EXPECT_EQ(ended, 0);
    step();
    EXPECT_EQ(ended, 1);
    step(3);
    EXPECT_EQ(ended, 1);

    // A number destroyed while it counts is left alone.
    auto gone = number();
    gone->runF(Value(pf::Fn::make([&] { ++ended; })), 5, 0, 3);
    step();
    EXPECT_EQ(gone->NowStr, "3");  // 5 - 5/3, whole part
    gone->destroyF();
    // Five frames are more than the rest of this three-frame count would need, so an unchanged
    // counter shows that destroying the number also ended its callback.
    step(5);
    EXPECT_EQ(ended, 1);
}

TEST_F(ImageNumTest, pooledGlyphsAreReusedWithoutTheirOldTint) {
    ImageNum::addNeed缓存("A", true);
    auto tinted = number();
    tinted->setValue("颜色", Value(0xFF0000));
    // The same digit twice makes two images for one pool key, so the order in which they are
    // handed out again can be seen.
    tinted->showF(Value(11));
    std::vector<pf::gpu::DisplayObject*> first;
    for (const auto& c : tinted->cells()) first.push_back(c.image.get());
    tinted->destroyF();
    EXPECT_EQ(ImageNum::pooledCount("SWF_Num", "A1"), 2u);

    auto plain = number();
    plain->showF(Value(11));
    ASSERT_EQ(plain->cells().size(), 2u);
    // The pool works as a stack: the images went in as cell 0, then cell 1, so the last one comes
    // out first.
    EXPECT_EQ(plain->cells()[0].image.get(), first[1]);
    EXPECT_EQ(plain->cells()[1].image.get(), first[0]);
    // The image was red when it went into the pool, so its tint has to be reset on reuse or the
    // plain number would show it.
    EXPECT_EQ(tint(plain->cells()[0]), 0xFFFFFFu);
    EXPECT_EQ(ImageNum::pooledCount("SWF_Num", "A1"), 0u);

    ImageNum::_手动缓存("A", "SWF_Num");
    // Filling the pool by hand puts five images under a glyph's key, even for a digit that no
    // number has shown yet.
    EXPECT_EQ(ImageNum::pooledCount("SWF_Num", "A7"), 5u);
    ImageNum::removeNeed缓存(std::nullopt);
    EXPECT_EQ(ImageNum::pooledCount("SWF_Num", "A7"), 0u);
}

TEST_F(ImageNumTest, numberTakesOverImageAndSpritePlaceholders) {
    auto screen = std::make_shared<SwfSprite>();
    view().addChild(screen);
    // A quad before and one after the image make its child index 1, so the test can tell taking
    // over the image's place from being added at the end.
    screen->addChild(std::make_shared<pf::gpu::Quad>(4, 4));
    auto image = std::dynamic_pointer_cast<SwfImage>(sm().getImgFromSwf("SWF_Num", "img_ANum_0"));
    image->setX(30);
    image->setY(40);
    screen->addChild(image);
    screen->addChild(std::make_shared<pf::gpu::Quad>(4, 4));
    auto inImage = std::make_shared<ImageNum>("A", "SWF_Num");
    inImage->setValue("父对象", Value(image));
    EXPECT_EQ(inImage->parentType(), "img");
    EXPECT_EQ(screen->getChildIndex(inImage.get()), 1);
    EXPECT_EQ(image->parent(), nullptr);
    EXPECT_DOUBLE_EQ(inImage->x(), 30);
    EXPECT_DOUBLE_EQ(inImage->y(), 40);
    inImage->showF(Value(12));
    // The right edge is given in the space of the placeholder's parent: 30 + 2 x 20 = 70.
    EXPECT_DOUBLE_EQ(inImage->getValue("右边x").toNumber(), 70);

    auto holder = std::make_shared<SwfSprite>();
    holder->setX(200);
    holder->addChild(std::make_shared<pf::gpu::Quad>(4, 4));
    holder->addChild(std::make_shared<pf::gpu::Quad>(4, 4));
    screen->addChild(holder);
    auto inSprite = std::make_shared<ImageNum>("A", "SWF_Num");
    inSprite->setValue("父对象", Value(holder));
    // A sprite placeholder stays where it is and becomes the number's container; the two quads it
    // held are removed.
    ASSERT_EQ(holder->numChildren(), 1);
    EXPECT_EQ(holder->getChildAt(0), inSprite);
    inSprite->setValue("x", Value(300));
    EXPECT_DOUBLE_EQ(holder->x(), 300) << "x moves the placeholder sprite";
    EXPECT_DOUBLE_EQ(inSprite->x(), 0);
    inSprite->showF(Value(7));
    // The edge includes the moved holder: 300 + 20 = 320.
    EXPECT_DOUBLE_EQ(inSprite->getValue("右边x").toNumber(), 320);

    inSprite->setValue("stage监听", Value(true));
    // The test still holds screen, so nothing is freed by this removal. inSprite loses its layer
    // because it listens for leaving the stage; inImage never asked for that and keeps its own.
    screen->removeFromParent();
    EXPECT_EQ(inSprite->layer(), nullptr) << "destroyed when it left the stage";
    EXPECT_NE(inImage->layer(), nullptr);
}

TEST_F(ImageNumTest, aNumberShownBeforeItsBundleLoadsStillGetsTheFontsWidth) {
    auto early = std::make_shared<ImageNum>("B", "SWF_Late");
    view().addChild(early);
    early->showF(Value(12));
    EXPECT_EQ(xs(*early), std::vector<double>{}) << "no bundle, no glyphs";
    loadBundle(numberBundle("SWF_Late", "B", 30));
    // The advance must be looked up again here. A width remembered from the first show, when the
    // bundle was not there, would put the second digit somewhere other than 30.
    early->showF(Value(12));
    EXPECT_EQ(xs(*early), (std::vector<double>{0, 30}));
}

}  // namespace
