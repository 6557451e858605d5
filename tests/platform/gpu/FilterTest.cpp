// Filters as shader passes, read back from headless frames: colour matrix,
// blur, glow, displacement, a fragment program of the caller's, chains and
// caching.
#include <gtest/gtest.h>

#include "GpuFixture.h"
#include "platform/gpu/BlurFilter.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplacementMapFilter.h"
#include "platform/gpu/FilterChain.h"
#include "platform/gpu/GlowFilter.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/ShaderFilter.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/WaveFilter.h"

namespace pf::gpu::test {
namespace {

using FilterTest = GpuFixture;

std::uint8_t channel(const BitmapData& b, int x, int y, int shift) { return (b.getPixel32(x, y) >> shift) & 0xFF; }

// The row at which a column turns from white to black, from the top.
int edgeRow(const BitmapData& f, int x) {
    for (int y = 0; y < GpuFixture::kStageSize; ++y)
        if (((f.getPixel32(x, y) >> 8) & 0xFF) < 128) return y;
    return GpuFixture::kStageSize;
}

TEST_F(FilterTest, theWaveFilterMovesPixelsByItsWavesAndMovesOnTheClock) {
    // White above y = 32, black below, over the whole stage.
    auto s = std::make_shared<Sprite>();
    s->addChild(std::make_shared<Quad>(kStageSize, kStageSize / 2, 0xFFFFFF));
    auto low = std::make_shared<Quad>(kStageSize, kStageSize / 2, 0x000000);
    low->setY(kStageSize / 2);
    s->addChild(low);
    stage().addChild(s);
    // One plane wave across the area, a tenth of it high, once across the
    // width (1000 reference pixels), one oscillation per second; the second
    // source stands still.
    WaveFilter::WaveSource plane{0, 0.1, 1, 1000, 0, {0.5, 0.5}, 0};
    WaveFilter::WaveSource none{1, 0, 0, 60, 0, {0.3, 0.3}, 1};
    auto wave = std::make_shared<WaveFilter>(plane, none);
    s->setFilter(wave);
    wave->startOn(&gpu().juggler());

    // Each pixel shows the one sin(2π·u) · 6.4 rows below it: the edge rises
    // at a quarter of the width and sinks at three quarters.
    struct Probe {
        int x, row;
    };
    auto f = frame();
    for (const Probe& p : {Probe{16, 26}, Probe{48, 38}, Probe{0, 32}, Probe{32, 32}})
        EXPECT_NEAR(edgeRow(*f, p.x), p.row, 1) << "column " << p.x;
    // Half a second later the wave has turned over.
    gpu().juggler().advanceTime(0.5);
    EXPECT_DOUBLE_EQ(wave->time(), 0.5);
    f = frame();
    EXPECT_NEAR(edgeRow(*f, 16), 38, 1);
    EXPECT_NEAR(edgeRow(*f, 48), 26, 1);
}

TEST_F(FilterTest, colourMatrixMapsEveryPixel) {
    auto q = std::make_shared<Quad>(20, 20, 0x336699);
    auto invert = std::make_shared<ColorMatrixFilter>();
    invert->invert();
    q->setFilter(invert);
    auto grey = std::make_shared<Quad>(20, 20, 0xFF0000);
    grey->setX(30);
    // The "grey" matrix of the bundle helpers: luminance weights in every row.
    grey->setFilter(std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::Matrix20{
        0.3086, 0.6094, 0.082, 0, 0, 0.3086, 0.6094, 0.082, 0, 0, 0.3086, 0.6094, 0.082, 0, 0, 0, 0, 0, 1, 0}));
    stage().addChild(q);
    stage().addChild(grey);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 10, 10, 0xCC9966));
    EXPECT_TRUE(pixelNear(*f, 40, 10, 0x4F4F4F));  // 0.3086 × 255 = 78.7
    EXPECT_TRUE(pixelNear(*f, 25, 10, 0x000000));
}

TEST_F(FilterTest, blurSpreadsAnEdgeSymmetricallyBeyondTheTarget) {
    auto q = std::make_shared<Quad>(20, 64, 0xFFFFFF);
    q->setX(22);
    q->setFilter(std::make_shared<BlurFilter>(1.0, 0.0));
    stage().addChild(q);
    auto f = frame();
    const int inside = channel(*f, 32, 32, 16), edgeIn = channel(*f, 23, 32, 16), edgeOut = channel(*f, 20, 32, 16);
    const int far = channel(*f, 5, 32, 16);
    EXPECT_GT(inside, 240);
    EXPECT_LT(edgeIn, 230);
    EXPECT_GT(edgeOut, 20);  // light leaks past the quad's own edge
    EXPECT_LT(far, 5);
    // Symmetric about the quad's centre (x = 32).
    EXPECT_NEAR(channel(*f, 20, 32, 16), channel(*f, 43, 32, 16), 4);
}

TEST_F(FilterTest, glowShowsItsColourAroundButNotOverTheTarget) {
    auto q = std::make_shared<Quad>(20, 20, 0x0000FF);
    q->setX(22);
    q->setY(22);
    q->setFilter(std::make_shared<GlowFilter>(0xFFFF00, 1.0, 0.5, 1.0));
    stage().addChild(q);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 32, 32, 0x0000FF));
    EXPECT_GT(channel(*f, 20, 32, 16), 20);  // yellow halo left of the quad
    EXPECT_GT(channel(*f, 20, 32, 8), 20);
    EXPECT_GT(channel(*f, 21, 32, 8), channel(*f, 18, 32, 8));  // fading outwards
    EXPECT_LT(channel(*f, 20, 32, 0), 10);
    EXPECT_TRUE(pixelNear(*f, 2, 2, 0x000000));
}

TEST_F(FilterTest, displacementMapMovesPixelsByTheMapsChannel) {
    // Left half red, right half green: a map of red 1.0 shifts by half the
    // scale, so x reads from 8 points to the right.
    auto bmp = std::make_shared<BitmapData>(32, 8, 0xFF00FF00);
    bmp->fillRect(Rectangle{0, 0, 16, 8}, 0xFFFF0000);
    auto img = std::make_shared<Image>(Texture::fromBitmapData(bmp));
    img->setTextureSmoothing(TextureSmoothing::None);
    auto map = Texture::fromBitmapData(std::make_shared<BitmapData>(32, 8, 0xFFFF8080));
    img->setFilter(std::make_shared<DisplacementMapFilter>(map, Point{}, DisplacementMapFilter::Red,
                                                           DisplacementMapFilter::Green, 16.0, 0.0));
    stage().addChild(img);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 4, 4, 0xFF0000, 30));   // 4 + 8 = 12: still red
    EXPECT_TRUE(pixelNear(*f, 10, 4, 0x00FF00, 30));  // 10 + 8 = 18: green already
}

TEST_F(FilterTest, fragmentProgramOfTheCallerRunsWithItsUniforms) {
    // The layer-alpha program: colour times alpha, alpha squared.
    auto filter = std::make_shared<ShaderFilter>(R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uAlpha;
varying vec2 vTexCoords;
void main() {
    vec4 c = texture2D(uTexture, vTexCoords) * uAlpha.w;
    c.a = c.a * c.a;
    gl_FragColor = c;
}
)");
    filter->setUniform("uAlpha", 1, 1, 1, 0.5);
    stage().setColor(0x0000FF);
    auto s = std::make_shared<Sprite>();
    s->addChild(std::make_shared<Quad>(20, 20, 0xFF0000));
    auto overlap = std::make_shared<Quad>(20, 20, 0xFF0000);
    overlap->setX(10);
    s->addChild(overlap);
    s->setFilter(filter);
    stage().addChild(s);
    auto f = frame();
    // (0.5, 0, 0, 0.25) over blue: red 0.5, blue 1 - 0.25; the overlap of
    // the two quads is no brighter, since the layer is one image.
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x8000BF));
    EXPECT_TRUE(pixelNear(*f, 15, 5, 0x8000BF));

    auto broken = std::make_shared<ShaderFilter>("this is not glsl");
    auto q = std::make_shared<Quad>(10, 10, 0xFFFFFF);
    q->setY(40);
    q->setFilter(broken);
    stage().addChild(q);
    f = frame();  // draws nothing for it, and does not crash
    EXPECT_TRUE(pixelNear(*f, 5, 45, 0x0000FF));
}

TEST_F(FilterTest, chainRunsItsFiltersInOrder) {
    auto toRed = std::make_shared<ColorMatrixFilter>(
        ColorMatrixFilter::Matrix20{0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    auto invert = std::make_shared<ColorMatrixFilter>();
    invert->invert();
    auto q = std::make_shared<Quad>(20, 20, 0x00FF00);
    q->setFilter(std::make_shared<FilterChain>(std::vector<std::shared_ptr<FragmentFilter>>{toRed, invert}));
    stage().addChild(q);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 10, 10, 0x00FFFF));
    f = frame();  // a second frame reuses the pass textures
    EXPECT_TRUE(pixelNear(*f, 10, 10, 0x00FFFF));
}

TEST_F(FilterTest, cachedFilterFollowsItsTargetWithoutRedrawingIt) {
    auto s = std::make_shared<Sprite>();
    auto q = std::make_shared<Quad>(10, 10, 0xFFFFFF);
    s->addChild(q);
    auto invert = std::make_shared<ColorMatrixFilter>();
    invert->invert();
    invert->cache();
    s->setFilter(invert);
    stage().setColor(0x808080);
    stage().addChild(s);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x000000));
    q->setColor(0x000000);  // not seen while cached
    s->setX(20);
    f = frame();
    EXPECT_TRUE(pixelNear(*f, 25, 5, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x808080));
    invert->clearCache();
    f = frame();
    EXPECT_TRUE(pixelNear(*f, 25, 5, 0xFFFFFF));
}

}  // namespace
}  // namespace pf::gpu::test
