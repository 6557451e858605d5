// The image, bitmap, text-field and filter helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "GpuFixture.h"
#include "platform/gpu/WaveFilter.h"
#include "bundle/tools/MyFilter_LayerAlpha.h"
#include "bundle/tools/Tool_BitmapData.h"
#include "bundle/tools/Tool_Filters.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "bundle/tools/Tool_Textfield.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GlowFilter.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/Texture.h"

namespace bundle_test {
namespace {

using pf::gpu::BitmapData;
using pf::gpu::test::pixelNear;

// Exercises the static helpers for bitmaps, text fields, filters and images, each on objects the
// test makes itself. Most checks read back sizes, formats, matrices or bounds; the grey filter
// test renders a frame and looks at a pixel as well. Within the filter test the order of calls
// matters, because one quad is used throughout and each step starts from the filter the previous
// one left. Null arguments are passed to many of the helpers and must be ignored or answered with
// null.
class ToolHelpersTest : public pf::gpu::test::GpuFixture {};

TEST_F(ToolHelpersTest, trimmingKeepsTheVisiblePartWithOneTransparentPixelMore) {
    auto bmp = std::make_shared<BitmapData>(10, 10, 0x00000000);
    bmp->setPixel32(3, 4, 0xFF112233);
    auto trimmed = Tool_BitmapData::on裁剪边缘透明(bmp);
    ASSERT_TRUE(trimmed);
    // The single visible pixel at (3, 4) moves to (0, 0), and one transparent column on the right
    // and one row below make the size 1 + 1 each way.
    EXPECT_EQ(trimmed->width(), 2);
    EXPECT_EQ(trimmed->height(), 2);
    EXPECT_EQ(trimmed->getPixel32(0, 0), 0xFF112233u);
    EXPECT_EQ(trimmed->getPixel32(1, 1) >> 24, 0u);
    auto empty = Tool_BitmapData::on裁剪边缘透明(std::make_shared<BitmapData>(5, 5, 0));
    // With nothing visible only the extra pixel is left, so the result is 1 × 1 and not a bitmap
    // of size zero.
    EXPECT_EQ(empty->width(), 1);
    EXPECT_EQ(empty->height(), 1);
    EXPECT_EQ(Tool_BitmapData::on裁剪边缘透明(nullptr), nullptr);
}

TEST_F(ToolHelpersTest, scalingCutsSizesAndPngBytesRoundTrip) {
    auto scaled = Tool_BitmapData::on生成NewBD_FromBDScale(std::make_shared<BitmapData>(101, 51, 0xFF00FF00), 0.5);
    ASSERT_TRUE(scaled);
    // Sizes are cut and not rounded: 101 × 0.5 = 50.5 gives 50 and 51 × 0.5 = 25.5 gives 25.
    EXPECT_EQ(scaled->width(), 50);
    EXPECT_EQ(scaled->height(), 25);
    auto bytes = Tool_BitmapData::on变为ByteArray(scaled);
    ASSERT_TRUE(bytes);
    // Writing moves a byte array's position forward, so it has to be back at 0 for a reader to
    // start with the first byte.
    EXPECT_EQ(bytes->position(), 0u);
    auto back = BitmapData::decode(std::span<const std::uint8_t>(bytes->data(), bytes->length()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel32(10, 10), 0xFF00FF00u);
    const std::string b64 = Tool_BitmapData::encodeBase64(scaled);
    // With a start position of 0, rfind can match only at the very beginning, so this is a test
    // for a prefix.
    EXPECT_EQ(b64.rfind("iVBORw0KGgo", 0), 0u);  // the PNG signature
    EXPECT_EQ(b64.size() % 4, 0u);
    EXPECT_EQ(Tool_BitmapData::on生成BD_FromBytes(*bytes), nullptr);
}

TEST_F(ToolHelpersTest, textFieldWordsAlignInBothLanguages) {
    struct Case {
        const char* v;
        const char* h;
        const char* wantV;
        const char* wantH;
    };
    // Words in either language are accepted when the field is made, and an unknown word falls back
    // to center. The null font, size 0 and colour 0 passed below must leave the default size and
    // colour.
    const Case cases[] = {{"bottom", "左", "bottom", "left"}, {"上", "right", "top", "right"},
                          {"中", "中", "center", "center"}, {"sideways", "?", "center", "center"}};
    for (const auto& c : cases) {
        auto f = Tool_Textfield::newTextfield(100, 20, "x", nullptr, 0, 0, c.v, c.h);
        EXPECT_EQ(f->format().verticalAlign, c.wantV) << c.v;
        EXPECT_EQ(f->format().horizontalAlign, c.wantH) << c.h;
        EXPECT_TRUE(f->autoScale());
        EXPECT_EQ(f->format().size, pf::gpu::TextFormat{}.size);
        EXPECT_EQ(f->format().color, pf::gpu::TextFormat{}.color);
    }
    auto f = Tool_Textfield::newTextfield(100, 20, "x", nullptr, 0, 0);
    Tool_Textfield::onChangeV_UpDown(*f, "bottom");  // only the Chinese words move it
    EXPECT_EQ(f->format().verticalAlign, "center");
    Tool_Textfield::onChangeV_UpDown(*f, "下");
    Tool_Textfield::onChangeA_LeftRight(*f, "右");
    EXPECT_EQ(f->format().verticalAlign, "bottom");
    EXPECT_EQ(f->format().horizontalAlign, "right");
    Tool_Textfield::changeTextColor(nullptr, 1);
    // The value carries an alpha byte, FF, which is dropped: 0xFF00AA33 is stored as 0x00AA33. The
    // call before it passes no field and must do nothing.
    Tool_Textfield::changeTextColor(f.get(), 0xFF00AA33);
    EXPECT_EQ(f->format().color, 0x00AA33u);
}

TEST_F(ToolHelpersTest, copiedTextFieldKeepsFormatAndAutoSize) {
    const std::string font = "wqy";
    auto source = Tool_Textfield::newTextfield(120.7, 30.2, "hello", &font, 18.6, 0x123456, "上", "左", true, true);
    source->setAutoSize(pf::gpu::TextField::AutoSize::Horizontal);
    auto copy = Tool_Textfield::copyTextfield(*source);
    EXPECT_EQ(copy->text(), "hello");
    // Fractions are cut off on the way: the height 30.2 reads 30 and the font size 18.6 reads 18.
    EXPECT_DOUBLE_EQ(copy->boxHeight(), 30);
    EXPECT_EQ(copy->format().font, "wqy");
    EXPECT_EQ(copy->format().size, 18);
    EXPECT_EQ(copy->format().color, 0x123456u);
    EXPECT_EQ(copy->format().verticalAlign, "top");
    EXPECT_EQ(copy->format().horizontalAlign, "left");
    EXPECT_TRUE(copy->format().italic && copy->format().bold);
    EXPECT_EQ(copy->autoSize(), pf::gpu::TextField::AutoSize::Horizontal);
    EXPECT_TRUE(copy->autoScale());
}

TEST_F(ToolHelpersTest, colourFilterKindsSetMatricesAndOtherKindsSetNothing) {
    auto q = std::make_shared<pf::gpu::Quad>(4, 4);
    EXPECT_EQ(Tool_Filters::addColorFilter(nullptr, "灰度", 1), nullptr);
    auto grey = std::dynamic_pointer_cast<pf::gpu::ColorMatrixFilter>(Tool_Filters::addColorFilter(q.get(), "灰度", 1));
    ASSERT_TRUE(grey);
    EXPECT_EQ(q->filter(), grey);
    // Entry 4 is the constant added to red, which is where the value 1 passed in arrives. Entry 5
    // opens the green row with the weight of the red input.
    EXPECT_DOUBLE_EQ(grey->matrix()[4], 1);
    EXPECT_DOUBLE_EQ(grey->matrix()[5], 0.3086);
    // An unknown kind returns null and leaves the grey filter in place.
    EXPECT_EQ(Tool_Filters::addColorFilter(q.get(), "模糊", 1), nullptr);
    EXPECT_EQ(q->filter(), grey);
    auto inverted = std::dynamic_pointer_cast<pf::gpu::ColorMatrixFilter>(Tool_Filters::addColorFilter(q.get(), "反色"));
    // Each channel is turned into 255 minus itself: a red of 200 becomes -1 × 200 + 255 = 55.
    EXPECT_DOUBLE_EQ(inverted->matrix()[0], -1);
    EXPECT_DOUBLE_EQ(inverted->matrix()[4], 255);

    Tool_Filters::addGlowFilter(*q, 0xFF0000, 1, 3, 1, true);
    auto glow = q->filter();
    ASSERT_TRUE(std::dynamic_pointer_cast<pf::gpu::GlowFilter>(glow));
    EXPECT_TRUE(glow->isCached());
    Tool_Filters::onClearFilters(q.get());
    EXPECT_EQ(q->filter(), nullptr);
    // The second call finds no filter left and the third has no object; both must pass quietly.
    Tool_Filters::onClearFilters(q.get());
    Tool_Filters::onClearFilters(nullptr);

    Tool_Filters::addWaveFilter(*q);
    EXPECT_TRUE(std::dynamic_pointer_cast<pf::gpu::WaveFilter>(q->filter()));
    // Setting a filter replaces the one before it, so the wave filter needs no clearing first.
    Tool_Filters::addLayerAlpha(*q);
    auto layer = std::dynamic_pointer_cast<MyFilter_LayerAlpha>(q->filter());
    ASSERT_TRUE(layer);
    EXPECT_DOUBLE_EQ(layer->alpha(), 0.5);
}

TEST_F(ToolHelpersTest, greyFilterGreysThePicture) {
    auto q = std::make_shared<pf::gpu::Quad>(10, 10, 0xFF0000);
    Tool_Filters::addColorFilter(q.get(), "灰度");
    stage().addChild(q);
    auto f = frame();
    // The quad has red only, so the other weights add nothing: 0.3086 × 255 = 78.7, rounded to 79
    // or 0x4F.
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x4F4F4F));  // 0.3086 × 255 in every channel
}

TEST_F(ToolHelpersTest, clonedImageCoversItsSourceExactly) {
    auto bmp = std::make_shared<BitmapData>(16, 8, 0xFFFFFFFF);
    auto tex = pf::gpu::Texture::fromBitmapData(bmp);
    ASSERT_TRUE(tex);
    auto source = std::make_shared<pf::gpu::Image>(tex);
    source->setPivotX(8);
    source->setPivotY(4);
    source->setX(30);
    source->setY(31);
    source->setRotation(0.7);
    source->setScale(1.5);
    auto copy = Tool_ImgUtils::cloneImage(*source);
    // Pivot, position, rotation and scale all shape these bounds, so a property lost in the copy
    // would show. The pivot is checked on its own too, since a shifted position could make up for
    // a missing one.
    const auto a = source->getBounds(nullptr);
    const auto b = copy->getBounds(nullptr);
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.width, b.width, 1e-9);
    EXPECT_NEAR(a.height, b.height, 1e-9);
    EXPECT_DOUBLE_EQ(copy->pivotX(), 8);
    EXPECT_EQ(copy->texture(), tex);
}

TEST_F(ToolHelpersTest, smoothingWalkStopsAtChildrenScaledPastTheLimit) {
    auto tex = pf::gpu::Texture::fromColor(4, 4);
    auto root = std::make_shared<pf::gpu::Sprite>();
    auto small = std::make_shared<pf::gpu::Image>(tex);
    auto big = std::make_shared<pf::gpu::Image>(tex);
    big->setScale(3);
    root->addChild(small);
    root->addChild(big);
    Tool_ImgUtils::onNoSmooth(root.get());
    EXPECT_EQ(small->textureSmoothing(), pf::gpu::TextureSmoothing::None);
    // The image scaled by 3 is skipped and keeps its bilinear setting. The mipmap call further
    // down does reach it, so the limit does not apply there.
    EXPECT_EQ(big->textureSmoothing(), pf::gpu::TextureSmoothing::Bilinear);
    Tool_ImgUtils::onAddSmooth(root.get());
    EXPECT_EQ(small->textureSmoothing(), pf::gpu::TextureSmoothing::Bilinear);
    Tool_ImgUtils::setMipMap(root.get(), true);
    EXPECT_EQ(big->textureSmoothing(), pf::gpu::TextureSmoothing::Trilinear);
    Tool_ImgUtils::onNoSmooth(nullptr);
    Tool_ImgUtils::setMipMap(nullptr, false);
    EXPECT_EQ(Tool_ImgUtils::onNewImageFromTexture(nullptr), nullptr);
    EXPECT_EQ(Tool_ImgUtils::getTextureFromBitmap(nullptr), nullptr);
}

}  // namespace
}  // namespace bundle_test
