// Pixels of headless frames where the classic list draws over the GPU tree.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../gpu/GpuFixture.h"
#include "platform/classic/DropShadowFilter.h"
#include "platform/classic/GlowFilter.h"
#include "platform/classic/Keyboard.h"
#include "platform/classic/KeyboardEvent.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Shape.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/TextLayout.h"

namespace pf::classic {
namespace {

class ClassicRenderTest : public gpu::test::GpuFixture {
protected:
    // The base class goes first, because the classic stage is created on its runtime and GPU
    // stage.
    void SetUp() override {
        GpuFixture::SetUp();
        classic = Stage::create(runtime(), &gpu());
        // A GPU image under everything: blue over the whole stage.
        gpu().stage().addChild(std::make_shared<gpu::Quad>(kStageSize, kStageSize, 0x0000FF));
    }
    // The classic stage is released while the runtime and GPU it was created on still exist; the
    // base class takes those down afterwards.
    void TearDown() override {
        classic.reset();
        GpuFixture::TearDown();
    }
    std::shared_ptr<Stage> classic;
};

// The square is moved to (10, 10) and covers pixels 10 to 29, so 29 is the last red one and 31
// shows the backdrop again. Blue is expected wherever the classic list draws nothing, which shows
// that it is laid over the GPU image without clearing it.
TEST_F(ClassicRenderTest, classicShapeDrawsOverTheGpuImage) {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0xFF0000);
    shape->graphics().drawRect(0, 0, 20, 20);
    shape->graphics().endFill();
    shape->setX(10);
    shape->setY(10);
    auto circle = std::make_shared<Shape>();
    circle->graphics().beginFill(0x00FF00, 0.5);
    circle->graphics().drawCircle(48, 48, 10);
    classic->addChild(shape);
    classic->addChild(circle);
    auto bmp = frame();
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 15, 15, 0xFF0000));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 29, 29, 0xFF0000));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 31, 31, 0x0000FF));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 5, 5, 0x0000FF));
    // Half green over blue.
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 48, 48, 0x00807F, 4));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 60, 60, 0x0000FF));
}

// A width of 8 puts 4 pixels on either side of the path. The horizontal stroke therefore covers y
// 6 to 14, its cap starts at x 6, the mitred corner reaches (44, 6) and the far cap ends at y 44.
// The samples lie just inside or just outside those edges; with butt caps or a bevelled join, (7,
// 7), (40, 43) or (43, 6) would turn blue.
TEST_F(ClassicRenderTest, classicLinesHaveTheirWidthCapsAndJoins) {
    auto shape = std::make_shared<Shape>();
    // An open L, 8 wide, square caps and mitred: (10, 10) → (40, 10) → (40, 40).
    shape->graphics().lineStyle(8, 0xFFFFFF, 1, gpu::StrokeStyle::Caps::Square, gpu::StrokeStyle::Joints::Miter);
    shape->graphics().moveTo(10, 10);
    shape->graphics().lineTo(40, 10);
    shape->graphics().lineTo(40, 40);
    classic->addChild(shape);
    auto bmp = frame();
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 25, 7, 0xFFFFFF));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 25, 14, 0x0000FF));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 7, 7, 0xFFFFFF));    // the square cap
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 43, 6, 0xFFFFFF));   // the miter's corner
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 40, 43, 0xFFFFFF));  // the far cap
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 40, 45, 0x0000FF));
    // Inside the bend: an open path that is only stroked must not be filled.
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 30, 20, 0x0000FF));
}

TEST_F(ClassicRenderTest, gradientsColourAlongTheirBox) {
    auto bar = std::make_shared<Shape>();
    // The box is 40 by 10 with its corner at the origin, and the ratios 0 and 255 are its two
    // ends, so halfway along at x 20 red and green are equal.
    bar->graphics().beginGradientFill(Graphics::GradientType::Linear, {0xFF0000, 0x00FF00}, {1, 1}, {0, 255},
                                      GradientBox{40, 10, 0, 0, 0});
    bar->graphics().drawRect(0, 0, 40, 10);
    auto disc = std::make_shared<Shape>();
    // A 20 by 20 box placed at (30, 30) centres the gradient on (40, 40) with a radius of 10,
    // matching the circle drawn below.
    disc->graphics().beginGradientFill(Graphics::GradientType::Radial, {0xFFFFFF, 0x000000}, {1, 1}, {0, 255},
                                       GradientBox{20, 20, 0, 30, 30});
    disc->graphics().drawCircle(40, 40, 10);
    classic->addChild(bar);
    classic->addChild(disc);
    auto bmp = frame();
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 0, 5, 0xFF0000, 12));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 20, 5, 0x808000, 12));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 39, 5, 0x00FF00, 12));
    // The tolerances cover sampling at pixel centres. Pixel (40, 40) is sampled 0.7 from the
    // middle, about 18 levels below white, and (45, 40) is sampled 5.5 out, about 14 below the
    // middle grey.
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 40, 40, 0xFFFFFF, 24));  // centre (the pixel is half a pixel off it)
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 45, 40, 0x808080, 16));  // half way out
}

// The panel's 10 units are doubled and start at 32, so it ends at x 52: pixel 50 is covered and 53
// is not. Alpha 0.5 over blue halves the white in red and green and leaves blue full. The hidden
// child would cover (40, 45) through the same transform, so blue there shows that visibility is
// obeyed.
TEST_F(ClassicRenderTest, nestedTransformsAlphaAndVisibilityApplyToTheDrawing) {
    auto panel = std::make_shared<Sprite>();
    panel->setX(32);
    panel->setScaleX(2);
    panel->setAlpha(0.5);
    panel->graphics().beginFill(0xFFFFFF);
    panel->graphics().drawRoundRect(0, 0, 10, 20, 4);
    auto hidden = std::make_shared<Shape>();
    hidden->graphics().beginFill(0xFF0000);
    hidden->graphics().drawRect(0, 40, 10, 10);
    hidden->setVisible(false);
    panel->addChild(hidden);
    classic->addChild(panel);
    auto bmp = frame();
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 40, 10, 0x7F7FFF, 4));   // half white over blue
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 50, 10, 0x7F7FFF, 4));   // scaled to 20 wide
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 53, 10, 0x0000FF));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 40, 45, 0x0000FF));      // the hidden child
}

TEST_F(ClassicRenderTest, dropShadowAndGlowDrawTheShapesSilhouetteUnderIt) {
    auto box = std::make_shared<Shape>();
    box->graphics().beginFill(0xFF0000);
    box->graphics().drawRect(0, 0, 16, 16);
    box->setX(4);
    box->setY(4);
    // Distance 8, angle 0, no blur: the shadow of the box at 4 to 20 lies at 12 to 28, hard-edged,
    // so exact colours can be checked.
    auto shadow = std::make_shared<DropShadowFilter>(8, 0, 0x000000, 1, 0, 0);
    box->setFilters({shadow});
    // If the list shared this object, the shadow at (26, 10) would turn out white instead of
    // black.
    shadow->color = 0xFFFFFF;  // the list holds its own copy
    auto ring = std::make_shared<Shape>();
    ring->graphics().beginFill(0xFF0000);
    ring->graphics().drawRect(40, 40, 10, 10);
    ring->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 6, 6)});
    // A container's shadow is that of everything in it.
    auto group = std::make_shared<Sprite>();
    auto member = std::make_shared<Shape>();
    member->graphics().beginFill(0xFFFFFF);
    member->graphics().drawRect(0, 0, 8, 8);
    member->setX(4);
    member->setY(40);
    group->addChild(member);
    // Angle 90 points down, as y grows downwards: the member at y 40 to 48 casts its shadow at 48
    // to 56. The filter sits on the group, which has no drawing of its own.
    group->setFilters({std::make_shared<DropShadowFilter>(8, 90, 0xFF0000, 1, 0, 0)});
    classic->addChild(box);
    classic->addChild(ring);
    classic->addChild(group);
    auto bmp = frame();
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 8, 44, 0xFFFFFF));
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 8, 52, 0xFF0000));    // 8 pixels below
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 10, 10, 0xFF0000));   // the shape over its shadow
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 26, 10, 0x000000));   // the shadow 8 pixels right
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 30, 10, 0x0000FF));   // past it
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 45, 45, 0xFF0000));
    const std::uint32_t halo = bmp->getPixel32(51, 45);          // just outside the glowing square
    // The blurred strength just outside the edge is not a fixed value, so only a minimum of green
    // is required. The blue backdrop has no green, so what is found there comes from the glow.
    EXPECT_GT((halo >> 8) & 0xFF, 0x40u);
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 58, 45, 0x0000FF));   // beyond the glow
}

// Glyph shapes depend on the font, so the test counts pixels by colour instead of checking fixed
// places. The white panel lies behind the text and has high red, green and blue, so it adds to
// neither count: dark pixels are the letters and red ones their glow.
TEST_F(ClassicRenderTest, htmlTextShowsOnAClassicPanel) {
    auto panel = std::make_shared<Sprite>();
    panel->graphics().beginFill(0xFFFFFF);
    panel->graphics().drawRect(0, 0, 64, 32);
    auto field = std::make_shared<TextField>();
    field->setBoxSize(64, 32);
    field->setHtmlText("<font size=\"20\" color=\"#000000\"><b>WW</b></font>");
    // A red glow around the glyphs.
    field->setFilters({std::make_shared<GlowFilter>(0xFF0000, 1, 4, 4)});
    panel->addChild(field);
    classic->addChild(panel);
    auto bmp = frame();
    int dark = 0, red = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t p = bmp->getPixel32(x, y);
            if ((p & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40) ++dark;
            if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60) ++red;
        }
    EXPECT_GT(dark, 20);
    EXPECT_GT(red, 20);
    // Below the panel, where the backdrop must be untouched.
    EXPECT_TRUE(gpu::test::pixelNear(*bmp, 32, 48, 0x0000FF));
}

TEST_F(ClassicRenderTest, wrappedMixedFormatTextIsDrawnWithinItsLines) {
    // Two runs, so the second starts mid-line and has to be split; the box
    // holds three and a half glyphs, so anything drawn past a line's end
    // would show in the box's right part.
    constexpr double kGlyph = 12;
    auto field = std::make_shared<TextField>();
    // Room for 3.5 glyphs of 12: three fit (36 of 42) and a fourth would need 48. The eight
    // characters therefore wrap as 3 + 3 + 2, and the first line joins the one-character run to
    // the first two of the second run.
    field->setBoxSize(2 * gpu::TextLayout::kGutter + 3.5 * kGlyph, kStageSize);
    field->setWordWrap(true);
    field->setHtmlText("<font size=\"12\" color=\"#FFFFFF\">一</font><font size=\"12\" color=\"#FFFF00\">二三四五六七八</font>");
    classic->addChild(field);
    ASSERT_EQ(field->numLines(), 3);
    double lineRight = 0;
    for (int i = 0; i < field->numLines(); ++i) {
        const auto m = *field->getLineMetrics(i);
        // The rightmost end of any line, used as the limit for them all. It is taken from the
        // layout's own metrics, so drawing is checked against layout and not against a guessed
        // width.
        lineRight = std::max(lineRight, m.x + m.width);
    }
    ASSERT_LE(field->textHeight(), kStageSize);
    auto bmp = frame();
    // Ink: the glyphs' red over the blue underneath.
    auto inked = [&](int x, int y) { return ((bmp->getPixel32(x, y) >> 16) & 0xFF) > 0x60; };
    std::vector<int> inkPerLine(3, 0);
    double top = gpu::TextLayout::kGutter;
    for (int i = 0; i < 3; ++i) {
        const auto m = *field->getLineMetrics(i);
        for (int y = static_cast<int>(top); y < static_cast<int>(top + m.height); ++y)
            for (int x = 0; x < kStageSize; ++x) {
                if (!inked(x, y)) continue;
                ++inkPerLine[static_cast<std::size_t>(i)];
                // One pixel of slack allows for antialiased edges.
                EXPECT_LE(x, lineRight + 1) << "line " << i << " at " << x << "," << y;
            }
        // Moves on by the line's own height and leading, so the rows scanned next belong to the
        // following line.
        top += m.height + m.leading;
    }
    // Without this, a frame with no text drawn at all would pass the check on the right edge.
    for (int n : inkPerLine) EXPECT_GT(n, 20);
}

}  // namespace
}  // namespace pf::classic

namespace pf::classic {
namespace {

// The input goes through SDL's event queue, not straight to the stage, so one step() has to poll
// the events, route them to the classic list and keep their order: the click is logged before the
// key.
TEST_F(ClassicRenderTest, windowEventsReachTheClassicStageThroughTheFrameLoop) {
    auto button = std::make_shared<Sprite>();
    button->graphics().beginFill(0xFFFFFF);
    button->graphics().drawRect(0, 0, 20, 20);
    classic->addChild(button);
    std::vector<std::string> log;
    button->addEventListener(MouseEvent::kClick, [&](gpu::Event&) { log.push_back("click"); });
    classic->addEventListener(KeyboardEvent::kKeyDown, [&](gpu::Event& e) {
        // Listeners receive the base event type; the cast relies on key-down events being
        // KeyboardEvent objects.
        auto& k = static_cast<KeyboardEvent&>(e);
        log.push_back("key " + std::to_string(k.keyCode));
        // Cancelling the key is what keeps the Back key from asking the runtime to exit, as the
        // last check expects.
        k.preventDefault();
    });
    // The events carry the id of the window this stage draws to, as real input for it would.
    const std::uint32_t window = gpu().context()->windowId();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 5;
    e.button.y = 5;
    SDL_PushEvent(&e);
    // Reuses the filled-in event, so press and release share position and button and make a click
    // on the same sprite. SDL copies an event when it is pushed, so changing the type here leaves
    // the queued press as it was.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = window;
    k.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&k);
    runtime().step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"click", "key 16777238"}));
    EXPECT_FALSE(runtime().exitRequested());
}

}  // namespace
}  // namespace pf::classic
