// Bundle filters, colour records, texture masks and the layer alpha drawn
// headless and read back as pixels.
#include <gtest/gtest.h>

#include "SwfFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/swf/TextureMaskStyle.h"
#include "bundle/tools/MyFilter_LayerAlpha.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Quad.h"

namespace bundle_test {
namespace {

using pf::gpu::test::pixelNear;
using pf::test::BundleBuilder;

class SwfPixelTest : public SwfFixture {};

TEST_F(SwfPixelTest, texturedMaskKeepsPixelsAtLeastAsOpaqueAsItsThreshold) {
    // The mask's left half has alpha 26/255 (0.1 after rounding), its right
    // half 23/255 (about 0.09).
    auto mask = std::make_shared<pf::gpu::BitmapData>(20, 20, 0x17FFFFFF);
    // The two alphas lie close around the threshold: 26/255 is about 0.102 and passes 0.1, 23/255
    // is about 0.090 and does not.
    mask->fillRect({0, 0, 10, 20}, 0x1AFFFFFF);
    BundleBuilder b("mask");
    b.picture("img_red", 20, 20, 0xFFFF0000).picture("img_mask", mask);
    b.sectionJson("img", "img_red", "[0, 0]").sectionJson("img", "img_mask", "[0, 0]");
    // The leading object pairs a target with a mask. "#Index#0" picks the first child, the red
    // image, by its place, and "m" finds the mask by its name.
    b.sectionJson("spr", "spr_masked", R"([{"遮罩": {"#Index#0": "m"}},
        {"type": "img", "url": "img_red", "name": "red", "x": 10, "y": 10, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1},
        {"type": "img", "url": "img_mask", "name": "m", "x": 10, "y": 10, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}])");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    auto sprite = swf->createSprite("spr_masked");
    ASSERT_TRUE(sprite);
    ASSERT_EQ(sprite->numChildren(), 1);  // the mask left the children
    auto red = sprite->getImage("red");
    ASSERT_TRUE(red && red->mask());
    // The mask is an image whose style does the alpha test, so both casts have to succeed before
    // the threshold can be read.
    auto style = std::dynamic_pointer_cast<TextureMaskStyle>(std::dynamic_pointer_cast<SwfImage>(red->mask())->style());
    ASSERT_TRUE(style);
    EXPECT_DOUBLE_EQ(style->threshold(), 0.1);
    EXPECT_DOUBLE_EQ(red->mask()->x(), 0);  // placed relative to its target
    stage().addChild(sprite);
    auto f = frame();
    // Both pictures cover x from 10 to 30. x = 15 lies in the half the mask keeps, x = 25 in the
    // half it cuts away, where the black stage shows.
    EXPECT_TRUE(pixelNear(*f, 15, 20, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 25, 20, 0x000000));
}

TEST_F(SwfPixelTest, colourRecordsTintAndFilterRecordsGlowOnScreen) {
    BundleBuilder b("paint");
    b.picture("img_white", 10, 10, 0xFFFFFFFF).sectionJson("img", "img_white", "[0, 0]");
    auto swf = load(b);
    // The colour is 0xFF0000. On white the red row adds up to more than 1 and is clamped to 255,
    // green gives 0.3906 * 255, about 100, and blue 0.918 * 255, about 234, which is the pixel
    // expected below within its tolerance of 4.
    auto tinted = swf->createImage("img_white", pf::Json::parseOrNull(R"({"color": 16711680})"));
    tinted->setX(2);
    tinted->setY(2);
    // The glow colour 65280 is 0x00FF00, pure green, so it can be told apart from the white image
    // by its channels.
    auto glowing = swf->createImage("img_white", pf::Json::parseOrNull(R"({"filter":
        {"flash.filters::GlowFilter": {"color": 65280, "strength": 1, "blurX": 2}}})"));
    glowing->setX(30);
    glowing->setY(30);
    stage().addChild(tinted);
    stage().addChild(glowing);
    auto f = frame();
    // Red row (1, 0.6094, 0.082), green (0.3086, 0, 0.082), blue (0.3086, 0.6094, 0).
    EXPECT_TRUE(pixelNear(*f, 6, 6, 0xFF63EA, 4));
    EXPECT_TRUE(pixelNear(*f, 35, 35, 0xFFFFFF));
    // The image ends at x = 40, so this pixel is just outside it and can get colour only from the
    // glow. Green has to be present and red nearly absent, which rules out a stretched white
    // image.
    const std::uint32_t beside = f->getPixel32(41, 35);
    EXPECT_GT((beside >> 8) & 0xFF, 40u) << "a green glow outside the image";
    EXPECT_LT((beside >> 16) & 0xFF, 10u);
}

TEST_F(SwfPixelTest, layerAlphaFadesOverlappingChildrenAsOnePicture) {
    stage().setColor(0x0000FF);
    auto s = std::make_shared<SwfSprite>();
    s->addChild(std::make_shared<pf::gpu::Quad>(20, 20, 0xFF0000));
    auto overlap = std::make_shared<pf::gpu::Quad>(20, 20, 0xFF0000);
    // The second square covers x from 10 to 30, so x = 15 below lies where both overlap and x = 5
    // where there is only one. If each child were faded by itself, the overlap would come out
    // redder.
    overlap->setX(10);
    s->addChild(overlap);
    auto filter = std::make_shared<MyFilter_LayerAlpha>(0.5);
    EXPECT_DOUBLE_EQ(filter->alpha(), 0.5);
    s->setFilter(filter);
    stage().addChild(s);
    // The blue stage keeps 1 - 0.25 = 0.75 of its strength, which is the BF in the expected
    // colour, and the red of 0.5 is the 80.
    auto f = frame();
    // (0.5, 0, 0, 0.25) over blue, the same inside the overlap.
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x8000BF));
    EXPECT_TRUE(pixelNear(*f, 15, 5, 0x8000BF));
    // The filter is already in use, so the new alpha has to reach the next frame without the
    // filter being set again.
    filter->setAlpha(1);
    f = frame();
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0xFF0000));
}

}  // namespace
}  // namespace bundle_test
