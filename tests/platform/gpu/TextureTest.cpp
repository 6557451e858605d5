// Textures from PNG, JPEG and raw pixels, atlases from XML (frames and
// rotation), the texture store's load queue, and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GpuFixture.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/gpu/TextureStore.h"

namespace pf::gpu::test {
namespace {

using TextureTest = GpuFixture;

// 4 × 2 pixels: top row red, green, blue, white; bottom row all black.
std::shared_ptr<BitmapData> stripe() {
    // The fill is opaque black, with alpha in the top byte, so the writes below only touch row 0
    // and leave row 1 black.
    auto b = std::make_shared<BitmapData>(4, 2, 0xFF000000);
    b->setPixel32(0, 0, 0xFFFF0000);
    b->setPixel32(1, 0, 0xFF00FF00);
    b->setPixel32(2, 0, 0xFF0000FF);
    b->setPixel32(3, 0, 0xFFFFFFFF);
    return b;
}

TEST_F(TextureTest, pngAndJpegBytesBecomeTexturesThatDrawTheirPixels) {
    const std::vector<std::uint8_t> png = stripe()->encodePng();
    ASSERT_FALSE(png.empty());
    auto decoded = BitmapData::decode(png);
    ASSERT_TRUE(decoded);
    // PNG is lossless, so the blue pixel must come back exactly, alpha included.
    EXPECT_EQ(decoded->getPixel32(2, 0), 0xFF0000FFu);

    auto img = std::make_shared<Image>(Texture::fromEncodedBytes(png));
    // Without smoothing each source pixel becomes a solid 8 × 8 block; interpolation would blend
    // neighbouring colours across the block edges.
    img->setTextureSmoothing(TextureSmoothing::None);
    img->setScale(8);
    stage().addChild(img);

    // One flat colour gives JPEG no edges to distort, so a small tolerance is enough for the
    // sample further down.
    auto jpegSource = std::make_shared<BitmapData>(16, 16, 0xFF20C040);
    auto jpg = Texture::fromEncodedBytes(jpegSource->encodeJpeg(95));
    ASSERT_TRUE(jpg);
    auto jimg = std::make_shared<Image>(jpg);
    // The stripe at scale 8 covers 32 × 16 stage pixels, so y = 32 keeps the JPEG clear of it.
    jimg->setY(32);
    stage().addChild(jimg);

    auto f = frame();
    // The samples lie near the middle of the 8-pixel blocks: x = 4, 12 and 28 hit columns 0, 1 and
    // 3, and y = 12 hits the black second row.
    EXPECT_TRUE(pixelNear(*f, 4, 4, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 12, 4, 0x00FF00));
    EXPECT_TRUE(pixelNear(*f, 28, 4, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*f, 12, 12, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 8, 40, 0x20C040, 6));  // JPEG is lossy
}

TEST_F(TextureTest, rawPixelsWithAlphaArePremultipliedForBlending) {
    std::vector<std::uint8_t> px = {255, 255, 255, 128};  // half-transparent white
    auto img = std::make_shared<Image>(Texture::fromPixels(1, 1, px));
    img->setScale(10);
    stage().addChild(img);
    auto f = frame();
    // White at alpha 128 over black gives 255 × 128 / 255 = 128, which is 0x80 in each channel.
    // Colour left at 255 in a premultiplied blend would show as full white.
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x808080));
    // A 2 × 2 texture needs 16 bytes and px holds 4, so the size check must return null.
    EXPECT_EQ(Texture::fromPixels(2, 2, px), nullptr);  // wrong size
}

TEST_F(TextureTest, badBytesGiveNoTexture) {
    // The bytes start like a PNG signature but stop at seven, one short of the full eight, so a
    // decoder that looks only at the first few would be fooled.
    const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(BitmapData::decode(junk), nullptr);
    EXPECT_EQ(Texture::fromEncodedBytes(junk), nullptr);
    EXPECT_EQ(Texture::fromEncodedBytes({}), nullptr);
    // Sizes that cannot be made, zero or far beyond what a GPU accepts, give null just as
    // undecodable bytes do.
    EXPECT_EQ(Texture::empty(0, 10), nullptr);
    EXPECT_EQ(Texture::empty(1e9, 10), nullptr);
}

TEST_F(TextureTest, atlasXmlGivesRegionsFramesRotationAndPrefixLookups) {
    auto atlasTex = Texture::fromBitmapData(stripe(), false, 2.0);  // scale 2: regions halve
    // Each entry brings its own case: btn_b stands before btn_a to show sorting, btn_a has a
    // frame, turned is rotated, one entry has no name, and the last has a frame of zero width.
    const char* xml = R"(<TextureAtlas imagePath="ui.png">
        <SubTexture name="btn_b" x="2" y="0" width="2" height="2"/>
        <SubTexture name="btn_a" x="0" y="0" width="2" height="2" frameX="-2" frameY="-4" frameWidth="6" frameHeight="8"/>
        <SubTexture name="turned" x="0" y="0" width="4" height="2" rotated="true"/>
        <SubTexture x="0" y="0" width="1" height="1"/>
        <SubTexture name="empty_frame" x="0" y="0" width="2" height="2" frameWidth="0" frameHeight="4"/>
    </TextureAtlas>)";
    TextureAtlas atlas(atlasTex, xml);
    EXPECT_EQ(atlas.imagePath(), "ui.png");
    // Names come back sorted, not in document order, and the entry without a name is left out.
    EXPECT_EQ(atlas.getNames(), (std::vector<std::string>{"btn_a", "btn_b", "empty_frame", "turned"}));
    EXPECT_EQ(atlas.getNames("btn_"), (std::vector<std::string>{"btn_a", "btn_b"}));
    EXPECT_EQ(atlas.getTextures("btn_").size(), 2u);
    EXPECT_EQ(atlas.getTexture("btn_a"), atlas.getTexture("btn_a"));
    EXPECT_EQ(atlas.getTexture("missing"), nullptr);

    const auto* a = atlas.getRegion("btn_a");
    ASSERT_NE(a, nullptr);
    // The 2 × 2 pixel region divided by the texture scale of 2 is 1 × 1 point.
    EXPECT_EQ(a->region, (Rectangle{0, 0, 1, 1}));
    ASSERT_TRUE(a->frame.has_value());
    // The frame is scaled like the region: (-2, -4, 6, 8) becomes (-1, -2, 3, 4). The negative
    // offset puts the region 1 right of and 2 below the frame's corner.
    EXPECT_EQ(*a->frame, (Rectangle{-1, -2, 3, 4}));
    // A frame with a zero side counts as no frame, yet the region itself stays usable under its
    // name.
    EXPECT_FALSE(atlas.getRegion("empty_frame")->frame.has_value());

    auto turned = atlas.getTexture("turned");
    EXPECT_TRUE(atlas.getRegion("turned")->rotated);
    EXPECT_EQ(turned->width(), 1);  // stored 2 × 1 points, shown 1 × 2
    EXPECT_EQ(turned->height(), 2);
    EXPECT_EQ(atlas.getTexture("btn_a")->frameWidth(), 3);

    TextureAtlas broken(atlasTex);
    // Malformed XML is reported by the return value, and the atlas must stay without names.
    EXPECT_FALSE(broken.parseXml("<TextureAtlas><unclosed"));
    EXPECT_TRUE(broken.getNames().empty());
}

TEST_F(TextureTest, rotatedAtlasRegionDrawsTurnedBackUpright) {
    // The stored row red, green, blue, white is the picture turned a
    // quarter clockwise: upright it is a column white, blue, green, red.
    auto atlasTex = Texture::fromBitmapData(stripe());
    TextureAtlas atlas(atlasTex, R"(<TextureAtlas><SubTexture name="col" x="0" y="0" width="4" height="1" rotated="true"/></TextureAtlas>)");
    auto img = std::make_shared<Image>(atlas.getTexture("col"));
    img->setTextureSmoothing(TextureSmoothing::None);
    img->setScale(8);
    stage().addChild(img);
    // The 4 × 1 region shows as 1 × 4, so scale 8 gives 8 × 32; without the turn it would be 32 ×
    // 8.
    EXPECT_EQ(img->width(), 8);
    EXPECT_EQ(img->height(), 32);
    auto f = frame();
    // Going down the column reads the stored row from its right end, one 8-pixel block per colour.
    EXPECT_TRUE(pixelNear(*f, 4, 4, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*f, 4, 12, 0x0000FF));
    EXPECT_TRUE(pixelNear(*f, 4, 20, 0x00FF00));
    EXPECT_TRUE(pixelNear(*f, 4, 28, 0xFF0000));
}

TEST_F(TextureTest, trimmedTextureSitsInsideItsFrame) {
    // The frame offset (-5, -6) places the 10 × 10 red square at (5, 6) in a 20 × 20 area, so it
    // covers x 5 to 14 and y 6 to 15.
    auto sub = Texture::fromTexture(Texture::fromColor(10, 10, 0xFF0000), Rectangle{0, 0, 10, 10},
                                    Rectangle{-5, -6, 20, 20});
    auto img = std::make_shared<Image>(sub);
    stage().addChild(img);
    EXPECT_EQ(img->width(), 20);
    auto f = frame();
    // This point and (16, 17) fall in the frame's empty margin; (14, 15) is the last red pixel.
    EXPECT_TRUE(pixelNear(*f, 2, 2, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 6, 7, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 14, 15, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 16, 17, 0x000000));
}

TEST_F(TextureTest, storeLoadsOneAssetPerFrameWithProgressAndBuildsAtlases) {
    TextureStore store(&runtime());
    store.enqueue("ui.png", stripe()->encodePng());
    store.enqueue("ui.xml", std::vector<std::uint8_t>(
                                 std::begin(R"(<TextureAtlas imagePath="ui.png"><SubTexture name="img_red" x="0" y="0" width="1" height="1"/><SubTexture name="img_green" x="1" y="0" width="1" height="1"/></TextureAtlas>)"),
                                 std::end(R"(<TextureAtlas imagePath="ui.png"><SubTexture name="img_red" x="0" y="0" width="1" height="1"/><SubTexture name="img_green" x="1" y="0" width="1" height="1"/></TextureAtlas>)") - 1));
    store.enqueue("broken.png", std::vector<std::uint8_t>{1, 2, 3});
    store.enqueue("data.bin", std::vector<std::uint8_t>{9, 8, 7});
    std::vector<std::string> errors;
    // A failed asset is announced by its name without the extension, so broken.png arrives as
    // "broken".
    store.addEventListener(Event::kIoError, [&](Event& e) { errors.push_back(e.data().toString()); });
    std::vector<double> progress;
    store.loadQueue([&](double p) { progress.push_back(p); });
    // Starting the queue loads nothing by itself; the work waits for the runtime's frames.
    EXPECT_TRUE(progress.empty());
    runtime().step(10);
    // Four assets give steps of a quarter, and the broken one counts as done too. Ten frames are
    // more than needed, so a report after 1.0 would show up here.
    EXPECT_EQ(progress, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(errors, std::vector<std::string>{"broken"});
    EXPECT_TRUE(store.getTexture("ui"));
    EXPECT_TRUE(store.getTexture("img_red"));
    EXPECT_TRUE(store.getTextureAtlas("ui"));
    // Atlas regions are listed among the texture names, sorted, although the XML has img_red
    // first.
    EXPECT_EQ(store.getTextureNames("img_"), (std::vector<std::string>{"img_green", "img_red"}));
    // Plain data keeps its full file name as the key, while images and atlases drop the extension.
    ASSERT_NE(store.getByteArray("data.bin"), nullptr);
    EXPECT_EQ(store.getByteArray("data.bin")->size(), 3u);
    store.purge();
    EXPECT_FALSE(store.getTexture("img_red"));
}

}  // namespace
}  // namespace pf::gpu::test
