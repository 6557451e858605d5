// Real pixels from headless frames: quads, tinted and transformed images,
// alpha, blend modes, masks, clipping, render textures, nine-slice images,
// batching and skipped frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "GpuFixture.h"
#include "platform/gpu/AlphaThresholdStyle.h"
#include "platform/gpu/BlendMode.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/MeshBatch.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderTexture.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu::test {
namespace {

using RenderTest = GpuFixture;

// The tests put a few objects on the fixture's stage, draw it with frame() and compare single
// pixels of the returned bitmap with colours worked out by hand. The batching and skipping tests
// read counters from gpu() as well, or instead: draws in the last frame, vertices handed over,
// frames drawn. solid() makes a new texture on every call, so two calls give equal pixels but
// different textures. The batching tests rely on that to break a run, and share one texture by
// calling it once.
std::shared_ptr<Texture> solid(int w, int h, std::uint32_t argb) {
    return Texture::fromBitmapData(std::make_shared<BitmapData>(w, h, argb));
}

TEST_F(RenderTest, quadFillsItsRectangleAndNothingElse) {
    auto q = std::make_shared<Quad>(20, 10, 0xFF0000);
    q->setX(10);
    q->setY(20);
    stage().addChild(q);
    auto f = frame();
    // The quad covers x 10..29 and y 20..29, so (29, 29) is its last pixel. The three black probes
    // lie one pixel past its right, bottom and left edges and would catch an edge that is off by
    // one.
    EXPECT_TRUE(pixelNear(*f, 10, 20, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 29, 29, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 30, 25, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 15, 30, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 9, 25, 0x000000));
}

TEST_F(RenderTest, imageColourTintsItsTexture) {
    auto white = std::make_shared<Image>(solid(16, 16, 0xFFFFFFFF));
    white->setColor(0xFF8000);
    auto green = std::make_shared<Image>(solid(16, 16, 0xFF80FF80));
    green->setColor(0xFF0000);
    green->setX(32);
    stage().addChild(white);
    stage().addChild(green);
    auto f = frame();
    // The tint multiplies the texture channel by channel. White takes on the tint itself, while
    // 0x80FF80 times 0xFF0000 keeps only red, at 0x80.
    EXPECT_TRUE(pixelNear(*f, 8, 8, 0xFF8000));
    EXPECT_TRUE(pixelNear(*f, 40, 8, 0x800000));
}

TEST_F(RenderTest, rotatedAndScaledSpriteCoversItsDiamond) {
    auto s = std::make_shared<Sprite>();
    auto q = std::make_shared<Quad>(10, 10, 0x00FF00);
    // With its pivot in the middle, the quad is centred on the sprite's origin, so scaling and
    // turning the sprite leave its centre at (32, 32).
    q->setPivotX(5);
    q->setPivotY(5);
    s->addChild(q);
    s->setX(32);
    s->setY(32);
    s->setScale(2);
    s->setRotation(std::numbers::pi / 4);
    stage().addChild(s);
    auto f = frame();
    // A square of 20 turned by 45°: its corners lie 14.1 away along the axes.
    EXPECT_TRUE(pixelNear(*f, 32, 32 + 12, 0x00FF00));
    EXPECT_TRUE(pixelNear(*f, 32 + 12, 32, 0x00FF00));
    // Along the diagonals the turned square reaches only half its side, 10, from the centre. A
    // step of 9 on both axes is about 12.7 away, so it must be black, although 12 along one axis
    // is still inside.
    EXPECT_TRUE(pixelNear(*f, 32 + 9, 32 + 9, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 32 - 9, 32 - 9, 0x000000));
}

TEST_F(RenderTest, alphaMultipliesDownTheTree) {
    stage().setColor(0x0000FF);
    auto s = std::make_shared<Sprite>();
    s->setAlpha(0.5);
    auto q = std::make_shared<Quad>(20, 20, 0xFF0000);
    q->setAlpha(0.5);
    s->addChild(q);
    stage().addChild(s);
    auto f = frame();
    // The alphas multiply to 0.5 · 0.5 = 0.25. Red is 0.25 · 255 = 64 (0x40) and the blue stage
    // keeps 0.75 · 255 = 191 (0xBF).
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x4000BF));
}

// A mode and the formula its result is checked against. The formula works on one channel with
// values from 0 to 1 and has to clamp its own result: the test shifts the rounded byte into place,
// so anything above 1 would spill into the next channel.
struct BlendCase {
    const char* mode;
    std::function<double(double src, double dst)> channel;  // opaque source
};

TEST_F(RenderTest, eachBlendModeCombinesSourceAndDestinationAsNamed) {
    // The two factors weigh the source and the destination. The first pair gives s · d + d · s,
    // the second s · d + d. For the red channel below, 0x40 over 0x80, that makes 64 (0x40) and
    // 160 (0xA0). Both names must be registered before a quad asks for them.
    ASSERT_TRUE(BlendMode::registerMode("k_aida", "destinationColor", "sourceColor"));
    ASSERT_TRUE(BlendMode::registerMode("K_LIGHT", "destinationColor", "one"));
    const BlendCase cases[] = {
        {"normal", [](double s, double) { return s; }},
        {"none", [](double s, double) { return s; }},
        {"add", [](double s, double d) { return std::min(1.0, s + d); }},
        {"multiply", [](double s, double d) { return s * d; }},
        {"screen", [](double s, double d) { return s + d * (1 - s); }},
        {"erase", [](double, double) { return 0.0; }},
        {"below", [](double, double d) { return d; }},
        {"k_aida", [](double s, double d) { return std::min(1.0, 2 * s * d); }},
        {"K_LIGHT", [](double s, double d) { return std::min(1.0, d * (1 + s)); }},
    };
    const std::uint32_t src = 0x4080C0, dst = 0x806040;
    for (const auto& c : cases) {
        // Every case starts from an empty stage, so the source lies directly over this case's
        // destination and not over the last case's quads.
        stage().removeChildren(0, -1, true);
        stage().addChild(std::make_shared<Quad>(20, 20, dst));
        auto top = std::make_shared<Quad>(20, 20, src);
        top->setBlendMode(c.mode);
        stage().addChild(top);
        auto f = frame();
        std::uint32_t expected = 0;
        // Builds the expected colour one channel at a time, red first. For "multiply", red is 64 ·
        // 128 / 255 = 32.1, which rounds to 0x20.
        for (int shift : {16, 8, 0}) {
            const double v = c.channel(((src >> shift) & 0xFF) / 255.0, ((dst >> shift) & 0xFF) / 255.0);
            expected |= static_cast<std::uint32_t>(std::lround(v * 255)) << shift;
        }
        EXPECT_TRUE(pixelNear(*f, 10, 10, expected)) << c.mode;
    }
}

TEST_F(RenderTest, autoBlendModeTakesTheParentsAndUnknownNamesDrawNormally) {
    stage().setColor(0x202020);
    auto parent = std::make_shared<Sprite>();
    parent->setBlendMode("add");
    // The child sets no mode of its own, so it has to add like its parent: 0x20 + 0x40 = 0x60. The
    // quad with the unknown name must replace the background and stay at 0x40.
    parent->addChild(std::make_shared<Quad>(10, 10, 0x404040));
    auto odd = std::make_shared<Quad>(10, 10, 0x404040);
    odd->setX(20);
    odd->setBlendMode("no-such-mode");
    stage().addChild(parent);
    stage().addChild(odd);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x606060));
    EXPECT_TRUE(pixelNear(*f, 25, 5, 0x404040));
}

TEST_F(RenderTest, stencilMaskShowsOnlyInsideAndInvertedOnlyOutside) {
    auto target = std::make_shared<Quad>(40, 40, 0xFF0000);
    auto mask = std::make_shared<Quad>(20, 20);
    mask->setX(10);
    mask->setY(10);
    // The mask is never added to the stage. It covers 10..29 both ways, so (5, 5) and (35, 35) lie
    // on the target but outside the mask.
    target->setMask(mask);
    stage().addChild(target);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 15, 15, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 35, 35, 0x000000));

    // The same objects are drawn again with only the flag changed, so the two probes must swap
    // their colours.
    target->setMaskInverted(true);
    f = frame();
    EXPECT_TRUE(pixelNear(*f, 15, 15, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0xFF0000));
}

TEST_F(RenderTest, masksNestAndInvertedMaskStaysInsideItsParentsMask) {
    auto outer = std::make_shared<Sprite>();
    auto outerMask = std::make_shared<Quad>(30, 64);  // left part of the stage
    outer->setMask(outerMask);
    auto inner = std::make_shared<Quad>(64, 64, 0x00FF00);
    auto innerMask = std::make_shared<Quad>(64, 20);  // top band
    inner->setMask(innerMask);
    // Inverted, the inner mask lets through everything below y = 20. At (50, 40) that alone would
    // show green; only the outer mask, which ends at x = 30, keeps the pixel black.
    inner->setMaskInverted(true);
    outer->addChild(inner);
    stage().addChild(outer);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 10, 40, 0x00FF00));  // inside outer, outside inner mask
    EXPECT_TRUE(pixelNear(*f, 10, 10, 0x000000));  // inside the inverted mask
    EXPECT_TRUE(pixelNear(*f, 50, 40, 0x000000));  // outside the outer mask
}

TEST_F(RenderTest, alphaThresholdMaskMasksWhereTheTextureIsOpaqueEnough) {
    // Left half alpha 0.2, right half opaque.
    auto bmp = std::make_shared<BitmapData>(20, 20, 0xFFFFFFFF);
    bmp->fillRect(Rectangle{0, 0, 10, 20}, 0x33FFFFFF);
    auto mask = std::make_shared<Image>(Texture::fromBitmapData(bmp));
    // The left half's alpha of 0.2 is below the threshold and the right half's 1.0 above it. The
    // mask decides pixel by pixel, so the left half must be fully black and not a faint blue.
    mask->setStyle(std::make_shared<AlphaThresholdStyle>(0.5));
    auto target = std::make_shared<Quad>(20, 20, 0x0000FF);
    target->setMask(mask);
    stage().addChild(target);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 5, 10, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 15, 10, 0x0000FF));
}

TEST_F(RenderTest, clipRectCutsChildrenToTheRectangle) {
    auto s = std::make_shared<Sprite>();
    s->addChild(std::make_shared<Quad>(64, 64, 0xFFFF00));
    // The child fills 64 × 64, so only the clip can blacken the probes at x = 5 and x = 35. The
    // rectangle covers 10..29 both ways.
    s->setClipRect(Rectangle{10, 10, 20, 20});
    stage().addChild(s);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 15, 15, 0xFFFF00));
    EXPECT_TRUE(pixelNear(*f, 5, 15, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 35, 15, 0x000000));
}

TEST_F(RenderTest, renderTextureKeepsWhatWasDrawnIntoIt) {
    auto rt = std::make_shared<RenderTexture>(32, 32, true);
    ASSERT_TRUE(rt->isValid());
    Quad red(16, 16, 0xFF0000);
    red.setX(8);
    red.setY(8);
    // The red quad is drawn at its own position and covers 8..23 both ways in the texture.
    ASSERT_TRUE(rt->draw(red));
    Quad blue(8, 8, 0x0000FF);
    // Here the matrix places the quad, at x 24..31 and y 0..7. The red square must survive this
    // second draw.
    rt->draw(blue, Matrix::translation(24, 0));
    auto img = std::make_shared<Image>(rt);
    img->setX(16);
    stage().addChild(img);
    auto f = frame();
    // The image stands at x = 16, hence the offset in each probe. Texture pixel (2, 2) was never
    // drawn on, so the black stage shows there.
    EXPECT_TRUE(pixelNear(*f, 16 + 10, 10, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 16 + 28, 4, 0x0000FF));
    EXPECT_TRUE(pixelNear(*f, 16 + 2, 2, 0x000000));

    // Only the texture's content changes, not the image that shows it, and the next frame must
    // still pick up the new colour.
    rt->clear(0x00FF00, 1.0);
    f = frame();
    EXPECT_TRUE(pixelNear(*f, 16 + 10, 10, 0x00FF00));
}

TEST_F(RenderTest, nineSliceKeepsCornersAndStretchesTheCentre) {
    // 30 × 30: corners red, edges green, centre blue, on a 10-pixel grid.
    auto bmp = std::make_shared<BitmapData>(30, 30, 0xFF00FF00);
    for (int cx : {0, 20})
        for (int cy : {0, 20}) bmp->fillRect(Rectangle{double(cx), double(cy), 10, 10}, 0xFFFF0000);
    bmp->fillRect(Rectangle{10, 10, 10, 10}, 0xFF0000FF);
    auto img = std::make_shared<Image>(Texture::fromBitmapData(bmp));
    // Without smoothing the texels keep hard edges, so a probe close to a slice border still reads
    // a pure colour.
    img->setTextureSmoothing(TextureSmoothing::None);
    img->setScale9Grid(Rectangle{10, 10, 10, 10});
    img->setWidth(60);
    img->setHeight(40);
    stage().addChild(img);
    EXPECT_NEAR(img->width(), 60, 1e-9);
    // The new size goes into the slices and not into the scale, which would stretch the corners
    // along with the rest.
    EXPECT_EQ(img->scaleX(), 1);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 5, 5, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 55, 35, 0xFF0000));
    EXPECT_TRUE(pixelNear(*f, 30, 5, 0x00FF00));
    EXPECT_TRUE(pixelNear(*f, 5, 20, 0x00FF00));
    EXPECT_TRUE(pixelNear(*f, 30, 20, 0x0000FF));
    // The centre now spans x 10..49 and y 10..29. Stretched as a whole, the image would show texel
    // (22, 21) here, which belongs to a red corner.
    EXPECT_TRUE(pixelNear(*f, 45, 28, 0x0000FF));
}

TEST_F(RenderTest, runsOfEqualTextureBlendAndClipShareOneDrawCall) {
    auto tex = solid(4, 4, 0xFFFFFFFF);
    for (int i = 0; i < 50; ++i) {
        auto img = std::make_shared<Image>(tex);
        img->setX(i % 16);
        stage().addChild(img);
    }
    frame();
    EXPECT_EQ(gpu().lastDrawCount(), 1);

    // One odd child in the middle splits the run in three: children 0 to 9, child 10, and 11 to
    // 49.
    stage().getChildAt(10)->setBlendMode("add");
    frame();
    EXPECT_EQ(gpu().lastDrawCount(), 3);

    stage().getChildAt(10)->setBlendMode("auto");
    // Child 10 is back in the run, and child 20 now splits it by its texture alone. Had the blend
    // mode still counted, there would be five draws.
    std::static_pointer_cast<Image>(stage().getChildAt(20))->setTexture(solid(4, 4, 0xFFFFFFFF));
    frame();
    EXPECT_EQ(gpu().lastDrawCount(), 3);
}

TEST_F(RenderTest, meshesWhollyOutsideTheTargetAreLeftOutOfTheBatch) {
    // What the driver is handed: vertices per frame.
    std::size_t sent = 0;
    gpu().painter()->setDrawObserver([&sent](const Painter::DrawCall& c) { sent += c.vertexCount; });
    auto tex = solid(4, 4, 0xFFFFFFFF);
    const double w = stage().stageWidth(), h = stage().stageHeight();
    // Off every side, one of another texture between two that batch.
    const std::pair<double, double> outside[] = {{-10, 0}, {w + 1, 0}, {0, h + 1}, {0, -10}};
    for (auto [x, y] : outside) {
        auto img = std::make_shared<Image>(solid(4, 4, 0xFFFFFFFF));
        // Each of these has its own texture, so if it reached the batch it would break the run of
        // visible images as well as add vertices.
        img->setX(x);
        img->setY(y);
        stage().addChild(img);
        auto on = std::make_shared<Image>(tex);
        // Clamping keeps the visible partner on the stage: x = -10 becomes 0 and x = w + 1 becomes
        // w - 4.
        on->setX(std::clamp(x, 0.0, w - 4));
        stage().addChild(on);
    }
    // Partly on the stage: drawn.
    auto edge = std::make_shared<Image>(tex);
    edge->setX(-2);
    edge->setY(h - 2);
    stage().addChildAt(edge, 0);
    auto f = frame();
    // Four visible images from the loop and the one on the edge, with four vertices each.
    EXPECT_EQ(sent, 5u * 4);
    EXPECT_EQ(gpu().lastDrawCount(), 1);
    EXPECT_TRUE(pixelNear(*f, 0, static_cast<int>(h) - 1, 0xFFFFFF));
    // The observer writes to the local counter by reference, so it has to go before the test
    // returns.
    gpu().painter()->setDrawObserver(nullptr);
}

TEST_F(RenderTest, meshBatchDrawsManyImagesAsOne) {
    auto tex = solid(4, 4, 0xFFFFFFFF);
    auto batch = std::make_shared<MeshBatch>();
    Image img(tex);
    img.setColor(0xFF00FF);
    for (int i = 0; i < 8; ++i) {
        // One image is moved and added eight times, at x = 0, 8 and so on to 56. The last covers
        // 56..59, so x = 58 is lit and x = 62 is clear.
        img.setX(i * 8);
        EXPECT_TRUE(batch->addMesh(img, std::nullopt, 1.0));
    }
    Image other(solid(4, 4, 0xFFFFFFFF));
    // One batch is one draw with one texture, so a mesh with another texture is refused.
    EXPECT_FALSE(batch->addMesh(other));
    stage().addChild(batch);
    auto f = frame();
    EXPECT_EQ(gpu().lastDrawCount(), 1);
    EXPECT_TRUE(pixelNear(*f, 58, 2, 0xFF00FF));
    EXPECT_TRUE(pixelNear(*f, 62, 2, 0x000000));
}

TEST_F(RenderTest, unchangedFramesAreNotDrawnAgain) {
    auto q = std::make_shared<Quad>(10, 10, 0xFFFFFF);
    stage().addChild(q);
    // The first step draws the new quad, so the count taken next belongs to a stage that is up to
    // date.
    runtime().step(1);
    const auto drawn = gpu().framesDrawn();
    runtime().step(3);
    EXPECT_EQ(gpu().framesDrawn(), drawn);
    q->setX(1);
    runtime().step(1);
    EXPECT_EQ(gpu().framesDrawn(), drawn + 1);
    gpu().setSkipUnchangedFrames(false);
    runtime().step(2);
    // One frame for the moved quad and two for the steps with skipping turned off, though nothing
    // changed in them.
    EXPECT_EQ(gpu().framesDrawn(), drawn + 3);
    gpu().setSkipUnchangedFrames(true);
}

}  // namespace
}  // namespace pf::gpu::test
