// The effects that need pictures of the screen, on a headless GPU: the
// blink move's afterimages, the scene ripple, the page turn and the brush
// wipe. The scene of SpriteFixture stands on the GPU stage over stripes, so
// that a ripple shows as moved stripes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "engine/media/KFlipBook.h"
#include "fight/effect/KBookEffect.h"
#include "fight/effect/KDisplacementMapEffect.h"
#include "fight/scene/FloorSprite.h"
#include "fight/sprite/WinkMoveLogic.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Texture.h"
#include "support/TempDir.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

class ScreenEffectsTest : public SpriteFixture {
protected:
    // Headless mode is set before the base SetUp, and the stripes come after it because they need
    // its scene. Util::stage is swapped for the GPU stage, with the old pointer kept for TearDown.
    void SetUp() override {
        runtime.setHeadless(true);
        SpriteFixture::SetUp();
        gpu_ = headlessGpu(false);
        ASSERT_TRUE(gpu_->isValid());
        savedStage_ = Util::stage;
        Util::stage = &gpu_->stage();
        Util::isShowParticle(true);
        // Stripes 20 points wide in the front line's layer, under the scene's sprites.
        auto stripes = std::make_shared<pf::gpu::Sprite>();
        // A white stripe every 40 points leaves gaps of 20, giving 64 stripes up to x = 2560.
        // Their upright edges turn a sideways shift of the picture into changed pixels.
        for (int x = 0; x < 2560; x += 40) {
            auto q = std::make_shared<pf::gpu::Quad>(20, 1000, 0xFFFFFF);
            q->setX(x);
            q->setY(-200);
            stripes->addChild(q);
        }
        // Index 0 keeps the stripes below whatever the layer gets later, so sprites are drawn over
        // them.
        scene->mosterSp->addChildAt(stripes, 0);
        gpu_->stage().addChild(scene);
    }
    // The effects go first, while the scene and the stage they work on still exist. The scene then
    // leaves the GPU stage and the old stage pointer returns before the base tears down, and the
    // GPU goes last. Asking instance() and not getInstance() avoids creating an effect just to
    // dispose it.
    void TearDown() override {
        if (auto* ripple = KDisplacementMapEffect::instance()) ripple->dispose();
        if (auto* book = KBookEffect::instance()) book->dispose();
        if (scene) scene->removeFromParent();
        Util::stage = savedStage_;
        SpriteFixture::TearDown();
        if (gpu_) gpu_->dispose();
        gpu_.reset();
    }
    std::shared_ptr<pf::gpu::BitmapData> shot() { return gpu_->drawToBitmap(); }
    // Pixels that changed by more than a filter pass's resampling.
    static int differing(const pf::gpu::BitmapData& a, const pf::gpu::BitmapData& b, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += std::abs(int(a.getPixel32(x, y) & 0xFF) - int(b.getPixel32(x, y) & 0xFF)) > 32;
        return n;
    }
    // Drops the alpha byte so that a pixel can be compared with a plain colour such as 0xFF0000.
    static std::uint32_t rgb(const pf::gpu::BitmapData& b, int x, int y) { return b.getPixel32(x, y) & 0xFFFFFF; }

    std::unique_ptr<pf::gpu::GpuRuntime> gpu_;
    pf::gpu::Stage* savedStage_ = nullptr;
};

// ----- the ripple -----

TEST_F(ScreenEffectsTest, aRippleMovesThePixelsAroundItsPointAndNothingElse) {
    auto before = shot();
    const pf::gpu::Point p{640, 320};
    KDisplacementMapEffect& ripple = KDisplacementMapEffect::getInstance();
    ripple.show(p);
    ASSERT_TRUE(ripple.filter());
    for (int i = 0; i < 12; ++i) frame();  // 0.4 s: swelling
    EXPECT_TRUE(ripple.isRunning());
    auto during = shot();
    // The rectangle holds 480000 pixels, so the limit of 20000 asks for about four percent of them
    // to change.
    EXPECT_GT(differing(*before, *during, 240, 20, 800, 600), 20000) << "the stripes bend";
    EXPECT_EQ(differing(*before, *during, 0, 0, 100, 100), 0) << "far from the ripple nothing moves";
    during->savePng(pf::test::picturePath("ripple.png"));
    for (int i = 0; i < 30; ++i) frame();  // past 1 s: over
    EXPECT_FALSE(ripple.isRunning());
    EXPECT_FALSE(ripple.filter()) << "the filter leaves the scene";
    // A fresh picture is compared with the one from before the ripple, over the full width. It
    // shows that nothing is left displaced once the filter is gone.
    EXPECT_EQ(differing(*before, *shot(), 0, 0, 1280, 640), 0);
    EXPECT_TRUE(ripple.mapTexture()) << "the map stays for the next ripple";
}

TEST_F(ScreenEffectsTest, aBodyBoxsRippleSwellsOutFromTheHitPoint) {
    // The target stands at 900 while the hit point handed over below is at 400, so the ripple's
    // point can be told apart from the sprite's own position.
    auto target = stand(sprite("target"), 900);
    auto before = shot();
    // The body box's entries run from the last: the ripple, then a symbol
    // the sprite's library does not hold (nothing).
    target->playEffectDUE(Value::object({{"due", "无此动画;波纹"}}), Value::object({{"x", 400}, {"y", 300}}));
    KDisplacementMapEffect* ripple = KDisplacementMapEffect::instance();
    ASSERT_TRUE(ripple && ripple->filter());
    EXPECT_TRUE(ripple->isRunning());
    EXPECT_DOUBLE_EQ(ripple->point().x, 400);
    EXPECT_DOUBLE_EQ(ripple->point().y, 300);
    for (int i = 0; i < 12; ++i) frame();
    // The ripple swells around the hit point on the left: the stripes bend
    // there, while at the right of the screen, as far from it, at most the
    // filter pass's resampling moves a stripe's edge by a pixel.
    auto during = shot();
    // The two bands are equally wide and mirror each other around x = 640. They are compared as a
    // ratio and not with zero, because a few resampled edge pixels on the far side are allowed.
    const int near = differing(*before, *during, 0, 0, 300, 640);
    const int far = differing(*before, *during, 980, 0, 300, 640);
    EXPECT_GT(near, 20000) << "the stripes bend around the hit point";
    EXPECT_LT(far * 4, near) << "far from it the stripes stand";
}

TEST_F(ScreenEffectsTest, theRippleStaysOnItsScenePointWhenTheCameraMovesAndRestartsAtANewPoint) {
    KDisplacementMapEffect& ripple = KDisplacementMapEffect::getInstance();
    const pf::gpu::Point p{900, 400};
    ripple.show(p, 10, 4);
    for (int i = 0; i < 5; ++i) frame();
    // mapPoint is the map's top left corner, so half the view's size is added to get the middle,
    // which should sit on the ripple's point.
    auto centre = [&] {
        const pf::gpu::Point m = ripple.mapPoint();
        return pf::gpu::Point{m.x + ripple.mapView()->width() / 2, m.y + ripple.mapView()->height() / 2};
    };
    // Where the scene point now appears, measured from the scene's own origin. Subtracting that
    // origin cancels the scene's place on the stage and leaves the camera's movement in the
    // result.
    auto onScreen = [&] {
        const pf::gpu::Point g = scene->mosterSp->localToGlobal(p);
        const pf::gpu::Point o = scene->localToGlobal({0, 0});
        return pf::gpu::Point{g.x - o.x, g.y - o.y};
    };
    EXPECT_NEAR(centre().x, onScreen().x, 1);
    scene->moveTo(1600, 320, 0.2, 0);
    for (int i = 0; i < 40; ++i) frame();
    // Guards the next two checks: had the camera stayed where it was, a map that does not follow
    // would pass them too.
    EXPECT_NE(onScreen().x, 900) << "the camera moved";
    EXPECT_NEAR(centre().x, onScreen().x, 1) << "the map moved with it";
    EXPECT_NEAR(centre().y, onScreen().y, 1);
    const double grown = ripple.sizeFactor();
    EXPECT_GT(grown, 1);
    ripple.show(pf::gpu::Point{300, 300});
    EXPECT_DOUBLE_EQ(ripple.point().x, 300);
    EXPECT_DOUBLE_EQ(ripple.sizeFactor(), 1) << "a new point starts over";
    // A growth of 0 or less cannot divide the map's size: it grows nothing.
    ripple.show(p, 0);
    for (int i = 0; i < 10; ++i) frame();
    // isfinite rejects infinity as well as NaN, the two results a division by a zero growth could
    // leave behind.
    EXPECT_TRUE(std::isfinite(ripple.sizeFactor()));
    EXPECT_GT(ripple.mapView()->width(), 0);
}

TEST_F(ScreenEffectsTest, noRippleWithoutParticlesOrWithTheScenesSwitchAndTheMapComesBackAfterALostContext) {
    KDisplacementMapEffect& ripple = KDisplacementMapEffect::getInstance();
    // With particles switched off show must do nothing at all: neither the effect nor the scene
    // gets a filter. The scene's own switch is tried next, and both are set back before the
    // context loss, because the later ripple has to appear.
    Util::isShowParticle(false);
    ripple.show(pf::gpu::Point{640, 320});
    EXPECT_FALSE(ripple.filter());
    EXPECT_FALSE(scene->filter());
    Util::isShowParticle(true);
    scene->noShowMapEffect = true;
    ripple.show(pf::gpu::Point{640, 320});
    EXPECT_FALSE(scene->filter());
    scene->noShowMapEffect = false;

    // Taken before the loss and held as a bitmap, so the ripple shown afterwards can be compared
    // with an undisturbed picture.
    auto before = shot();
    gpu_->simulateContextLoss();
    step();
    ASSERT_TRUE(gpu_->hasContext());
    ripple.show(pf::gpu::Point{640, 320});
    ASSERT_TRUE(ripple.mapTexture());
    EXPECT_FALSE(ripple.mapTexture()->root()->isContentLost()) << "drawn again into the same texture";
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_GT(differing(*before, *shot(), 240, 20, 800, 600), 20000) << "the ripple shows after the loss";
    // The engine's restart disposes the effect.
    Util::restart();
    // instance() does not create an effect, so null here means the restart really cleared it. The
    // reference taken at the top is not touched again after the restart.
    EXPECT_EQ(KDisplacementMapEffect::instance(), nullptr);
}

// ----- the page turn -----

TEST_F(ScreenEffectsTest, thePageTurnsTheScreenOverOntoTheNextDisplay) {
    // Covers the whole stage, so the picture taken at the start is plain red and can be told from
    // the green of the next display.
    auto red = std::make_shared<pf::gpu::Quad>(kViewW, kViewH, 0xFF0000);
    gpu_->stage().addChild(red);
    auto next = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(kViewW, kViewH, 0x00FF00));
    int done = 0;
    auto book = KBookEffect::getInstance();
    ASSERT_TRUE(book->start([&] { ++done; }, next, 0, 0.5));
    // The snapshots are held for as long as the turn lasts; the same count has to be 0 once it is
    // over, or their textures would stay in use.
    EXPECT_EQ(book->heldSnapshots(), 4);
    red->removeFromParent();  // the book shows the picture taken at the start
    auto start = shot();
    // x = 100 lies on the left page and x = 1180 on the right one, both far from the fold at 640.
    EXPECT_EQ(rgb(*start, 100, 320), 0xFF0000u);
    EXPECT_EQ(rgb(*start, 1180, 320), 0xFF0000u);
    for (int i = 0; i < 9; ++i) frame();  // 0.3 s into the turn
    auto mid = shot();
    mid->savePng(pf::test::picturePath("page_turn.png"));
    EXPECT_EQ(rgb(*mid, 100, 320), 0xFF0000u) << "the left page lies still";
    int green = 0;
    // Samples 80 points along the middle row of the right half. The shift by 8 picks out the green
    // byte, which is 0 for the red page and 255 for the next display, so more than 128 means
    // mostly green.
    for (int x = 640; x < 1280; x += 8) green += ((mid->getPixel32(x, 320) >> 8) & 0xFF) > 128;
    EXPECT_GT(green, 0) << "the next display shows on the right";
    // Stops at the callback, with a limit of 40 frames so that a callback that does not come fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 40 && done == 0; ++i) frame();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(book->book());
    EXPECT_EQ(book->heldSnapshots(), 0);
    EXPECT_EQ(next->parent(), &gpu_->stage()) << "the next display stays on the stage";
    auto end = shot();
    EXPECT_EQ(rgb(*end, 100, 320), 0x00FF00u);
    EXPECT_EQ(rgb(*end, 1180, 320), 0x00FF00u);
}

TEST_F(ScreenEffectsTest, aTurnWithoutNextRevealsTheLiveStageAndADelayHoldsTheStillPicture) {
    // Blue lies under red. The picture is taken while red covers it, and taking red away later
    // makes the live stage differ from the picture.
    auto blue = std::make_shared<pf::gpu::Quad>(kViewW, kViewH, 0x0000FF);
    auto red = std::make_shared<pf::gpu::Quad>(kViewW, kViewH, 0xFF0000);
    gpu_->stage().addChild(blue);
    gpu_->stage().addChild(red);
    int done = 0, refused = 0;
    auto book = KBookEffect::getInstance();
    // The delay is in milliseconds: with 500 the book still waits at 0.4 s and is turning at 0.8
    // s. Without a next display, the turn uncovers whatever is on the stage.
    ASSERT_TRUE(book->start([&] { ++done; }, nullptr, 500, 0.5));
    // A second turn while this one is on the stage is refused; its callback
    // runs when this one is over.
    EXPECT_FALSE(book->start([&] { ++refused; }, nullptr));
    // From here on red can come from nothing but the book's picture, which is what the check
    // during the delay relies on.
    red->removeFromParent();
    for (int i = 0; i < 12; ++i) frame();  // 0.4 s: still waiting
    ASSERT_TRUE(book->book());
    EXPECT_FALSE(book->book()->getIsMoveing());
    EXPECT_EQ(rgb(*shot(), 1180, 320), 0xFF0000u) << "the still picture";
    for (int i = 0; i < 12; ++i) frame();  // 0.8 s: turning
    EXPECT_TRUE(book->book() && book->book()->getIsMoveing());
    for (int i = 0; i < 60 && done == 0; ++i) frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(rgb(*shot(), 1180, 320), 0x0000FFu) << "the stage as it is now";
}

TEST_F(ScreenEffectsTest, aLostContextDrawsTheNextDisplaysHalvesAgain) {
    auto next = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(kViewW, kViewH, 0x00FF00));
    auto book = KBookEffect::getInstance();
    // The delay of 200 ms makes the context go while the book is still waiting, so the turn itself
    // runs with textures that had to be drawn again. A null callback is accepted.
    ASSERT_TRUE(book->start(nullptr, next, 200, 0.5));
    gpu_->simulateContextLoss();
    step();
    ASSERT_TRUE(gpu_->hasContext());
    for (int i = 0; i < 15; ++i) frame();  // 0.5 s: mid-turn
    auto mid = shot();
    int green = 0;
    for (int x = 640; x < 1280; x += 8) green += ((mid->getPixel32(x, 320) >> 8) & 0xFF) > 128;
    EXPECT_GT(green, 0) << "the next display's halves came back";
}

// ----- the brush wipe -----

TEST_F(ScreenEffectsTest, theBrushWipeErasesTheStillPictureFromTheLeft) {
    // The brush picture of the folder "other".
    pf::gpu::BitmapData brush(64, 128, 0xFFFFFFFF);
    // The picture is written before the effect is fetched, so that it is in place whenever the
    // wipe loads it.
    writeApp("res/other/shuaxiao.png", brush.encodePng());
    auto red = std::make_shared<pf::gpu::Quad>(kViewW, kViewH, 0xFF0000);
    gpu_->stage().addChild(red);
    auto wipe = EffectLogic::getInstance();
    // show takes the still picture and start sets the brush going. Between the two the stage may
    // change unseen, which is why red is removed after show and before start.
    wipe->show(0);
    ASSERT_TRUE(wipe->still());
    red->removeFromParent();
    EXPECT_EQ(rgb(*shot(), 640, 320), 0xFF0000u) << "the still picture covers the stage";
    int done = 0;
    wipe->start([&] { ++done; });
    bool halfway = false;
    for (int i = 0; i < 40 && done == 0; ++i) {
        frame();
        step();
        // Samples once, while the brush is between 400 and 900: x = 100 is then well behind it and
        // x = 1200 well ahead. The flag is checked after the loop, because otherwise a sweep that
        // skipped this range would pass without a single pixel compared.
        if (!halfway && wipe->sweepX() > 400 && wipe->sweepX() < 900 && wipe->still()) {
            halfway = true;
            auto b = shot();
            EXPECT_NE(rgb(*b, 100, 320), 0xFF0000u) << "erased behind the brush";
            EXPECT_EQ(rgb(*b, 1200, 320), 0xFF0000u) << "still there ahead of it";
        }
    }
    EXPECT_TRUE(halfway);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(wipe->still());
    // The wipe clears its own instance when it is over, which is why TearDown disposes the ripple
    // and the book but not this effect.
    EXPECT_EQ(EffectLogic::instance(), nullptr);
}

// ----- the blink -----

class BlinkTest : public ScreenEffectsTest {
protected:
    // A fighter with the blink's labels.
    pf::Value blinkLibrary(bool withLabels) {
        // The two variants carry different names, so a library with the blink labels is not
        // confused with one that lacks them.
        KmcBuilder b(withLabels ? "blinker" : "plain");
        auto s = b.symbol("root");
        // At 33 ms a frame, each blink label of two frames lasts about 66 ms, short enough for the
        // label test to wait it out in a few steps.
        s.frames(10).frameTime(33).set("screenH", 640);
        s.label("待机", 0, 4).label("挨打", 4, 6);
        if (withLabels) s.label("瞬移开始", 6, 8).label("瞬移结束", 8, 10);
        // The 80 by 160 picture is placed at -40, -160, which puts the sprite's origin at the
        // middle of its lower edge, on the floor line.
        s.layer({KmcBuilder::key("img_body").at(-40, -160).span(10)});
        s.area(0, "身体", -24, -150, 48, 150, 10);
        b.picture("atlas", "img_body", 80, 160, 0xFF996633);
        return loadLibrary(b, {{"img_body", {80, 160}}});
    }
    std::shared_ptr<KGameSprite> blinker(bool withLabels = false) {
        auto s = KGameSprite::create(blinkLibrary(withLabels), "root");
        scene->addGameSprite(s, 1);
        // The refresh gives the sprite its parent layer. images() reads the children of that
        // parent, and the afterimages are placed there.
        scene->flushDepth();
        s->setX(1000);
        // Switched on so that a blink can be seen turning it off and giving it back.
        s->isCheckBorder = true;
        return s;
    }
    // Counts the afterimages, which are siblings of the sprite in its layer and not its children.
    // The stripes' container and the sprites are not Images, so they do not count.
    static int images(const KGameSprite& s) {
        int n = 0;
        for (const auto& c : s.parent()->children()) n += dynamic_cast<pf::gpu::Image*>(c.get()) != nullptr;
        return n;
    }
};

TEST_F(BlinkTest, theSpriteVanishesStreaksAsAfterimagesAndArrivesOnce) {
    auto s = blinker();
    int fin = 0;
    // Without the blink labels the move starts inside the call, so the checks below hold before a
    // frame has run.
    s->magicMove(1500, 1, pf::Fn::make([&] { ++fin; }));
    ASSERT_TRUE(s->wml && s->wml->isStarting());
    EXPECT_DOUBLE_EQ(s->alpha(), 0);
    EXPECT_TRUE(s->isPause());
    EXPECT_TRUE(s->isNoUnderAttack);
    EXPECT_FALSE(s->isCheckBorder);
    EXPECT_EQ(images(*s), WinkMoveLogic::kImages);
    for (int i = 0; i < 9; ++i) frame();  // 0.3 s: still where it was
    EXPECT_NEAR(s->x(), 1000, 1);
    for (int i = 0; i < 31; ++i) frame();  // 1.33 s: arrived
    // The sprite is released as soon as it arrives, with its alpha, pause, invincibility and
    // border check restored, while the trail goes on fading for a while without it.
    EXPECT_NEAR(s->x(), 1500, 1e-6);
    EXPECT_EQ(fin, 1);
    EXPECT_DOUBLE_EQ(s->alpha(), 1);
    EXPECT_FALSE(s->isPause());
    EXPECT_FALSE(s->isNoUnderAttack);
    EXPECT_TRUE(s->isCheckBorder);
    EXPECT_GT(images(*s), 0) << "the trail still fades";
    for (int i = 0; i < 16; ++i) frame();  // 1.87 s
    EXPECT_EQ(images(*s), 0);
    EXPECT_FALSE(s->wml->isStarting());
    EXPECT_EQ(fin, 1);
}

TEST_F(BlinkTest, randomBlinksStayInReachAndChangeLinesAboutHalfTheTime) {
    auto s = blinker();
    // The reach grows with the engine's scale. A random target has to lie within it and also
    // between the scene's borders.
    const double reach = 2000 * Util::powerScale;
    int line2 = 0;
    for (int i = 0; i < 40; ++i) {
        const double from = s->x();
        s->magicMove();
        ASSERT_TRUE(s->wml->isStarting());
        EXPECT_LE(std::fabs(s->wml->toX() - from), reach + 1e-6);
        EXPECT_GE(s->wml->toX(), scene->leftBorder);
        EXPECT_LE(s->wml->toX(), scene->rightBorder);
        line2 += s->line() == 2;
        // 56 frames are the 1.87 s after which the test above finds the trail gone, so each blink
        // starts from a finished one and does not replace it.
        for (int f = 0; f < 56; ++f) frame();
    }
    EXPECT_GT(line2, 8);
    EXPECT_LT(line2, 32);
}

TEST_F(BlinkTest, aNewBlinkReplacesTheTrailAndOneThatCannotStartGivesTheSpriteBack) {
    auto s = blinker();
    s->isNoUnderAttack = false;
    s->magicMove(1500, 1);
    for (int i = 0; i < 5; ++i) frame();
    // A copy of the list keeps the first blink's pictures at hand after the second blink has
    // replaced them, so their parent can still be checked.
    const auto first = s->wml->imgCatch();
    s->magicMove(400, 1);
    EXPECT_EQ(images(*s), WinkMoveLogic::kImages) << "the old trail went at once";
    for (const auto& img : first) EXPECT_EQ(img->parent(), nullptr);
    // One tween for each afterimage and one more. Tweens left over from the first blink would
    // raise the number and could go on pulling the sprite towards 1500.
    EXPECT_EQ(s->wml->tweenCount(), 1u + WinkMoveLogic::kImages) << "only this blink's tweens";
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(s->x(), 400, 1e-6);
    // A blink whose sprite shows no picture does not start, and a blink it
    // cut short gives back the pause, invincibility and border check.
    s->magicMove(1500, 1);
    ASSERT_TRUE(s->isPause());
    // With its children gone the sprite has no picture to make afterimages from. The next blink
    // therefore ends the running one but cannot start, and has to undo what the first one had set.
    s->removeChildren();
    s->magicMove(800, 1);
    EXPECT_FALSE(s->wml->isStarting());
    EXPECT_FALSE(s->isPause());
    EXPECT_FALSE(s->isNoUnderAttack);
    EXPECT_TRUE(s->isCheckBorder);
    EXPECT_DOUBLE_EQ(s->alpha(), 1);
}

TEST_F(BlinkTest, theBlinkLabelsFrameItAndAnAttackedSpriteBlinksAtOnce) {
    auto s = blinker(true);
    int fin = 0;
    s->magicMove(1500, 1, pf::Fn::make([&] { ++fin; }));
    EXPECT_EQ(s->getCurrLabel().value_or(""), "瞬移开始");
    EXPECT_FALSE(s->wml->isStarting()) << "it vanishes at the end of the start label";
    // The start label has to play out first, which takes about two frames; four is the limit.
    for (int i = 0; i < 4 && !s->wml->isStarting(); ++i) frame();
    EXPECT_TRUE(s->wml->isStarting());
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(s->getCurrLabel().value_or(""), "瞬移结束") << "it arrives in its end label";
    EXPECT_EQ(fin, 0) << "finRet waits for the next label";
    // Leaving the end label is what runs finRet, and it runs inside this call without waiting for
    // a frame.
    s->gotoAndPlayLabel("待机");
    EXPECT_EQ(fin, 1);
    // Under attack the start label is skipped.
    auto hit = blinker(true);
    // Set before magicMove, because the choice to skip the start label is made inside that call:
    // the blink is already running when it returns.
    hit->isUnderAttack(true);
    hit->magicMove(1500, 1);
    EXPECT_TRUE(hit->wml->isStarting());
}

}  // namespace
