// The fight game's small displays on the headless GPU: the ripple picture
// (real pixels), text from library glyphs, the shared water textures and
// the frame-rate estimator.
#include <gtest/gtest.h>

#include "../foundation/EngineGpuFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/GetCurrFPS.h"
#include "engine/movie/KDisplacementMapFilter.h"
#include "engine/movie/KImgTextField.h"
#include "engine/movie/KRenderTexture.h"
#include "engine/movie/SoundWave.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::Value;

// The water filter keeps its textures in a cache shared by all its instances, so a test would
// otherwise leave entries behind that change the cacheSize the next one sees.
class ImageEffectsTest : public EngineGpuFixture {
protected:
    void TearDown() override {
        // Released before the base class's teardown, while the fixture that drew them is still set
        // up.
        KDisplacementMapFilter::disposeAll();
        EngineGpuFixture::TearDown();
    }
};

// Bits 16 to 23 of an ARGB value: 0xFF123456 gives 0x12.
std::uint32_t red(std::uint32_t argb) { return (argb >> 16) & 0xFF; }

TEST_F(ImageEffectsTest, theRippleStampsTenFadingCopiesAroundItsCentreAndFadesOutOnce) {
    auto quad = std::make_shared<pf::gpu::Quad>(40, 40, 0xFF0000);
    auto wave = SoundWave::create(quad, 20, 20);
    EXPECT_EQ(wave->copies(), 10);
    EXPECT_FALSE(wave->touchable());
    // Shows the ripple's composed picture itself, so these pixels are checked before the wave is
    // put on the stage and begins to fade.
    const auto frame = show(wave->picture());
    EXPECT_TRUE(pixelNear(*frame, 20, 20, 0xFF0000)) << "the middle is covered by every copy";
    // A corner is reached only by the larger, fainter copies.
    EXPECT_GT(red(frame->getPixel32(1, 1)), 0x20u);
    // Together with the lower bound this proves partial cover: the corner is tinted, but less than
    // the fully red centre.
    EXPECT_LT(red(frame->getPixel32(1, 1)), 0xF0u);
    EXPECT_EQ(frame->getPixel32(45, 45) & 0xFFFFFF, 0u) << "clipped to the display's size";

    gpu().stage().addChild(wave);
    // The juggler may already hold other objects, so the fade is counted as a difference.
    const std::size_t before = gpu().juggler().numObjects();
    wave->out();
    // The second call must not start another fade beside the first.
    wave->out();
    EXPECT_EQ(gpu().juggler().numObjects(), before + 1) << "one fade";
    // The fade begins at half opacity: the value is there as soon as out returns, before the
    // juggler has moved.
    EXPECT_DOUBLE_EQ(wave->alpha(), 0.5);
    // 0.6 s is longer than the fade, whose end takes the wave off the stage.
    gpu().juggler().advanceTime(0.6);
    EXPECT_EQ(wave->parent(), nullptr) << "disposed at the end of the fade";
    wave->dispose();  // a second dispose releases nothing again
}

TEST_F(ImageEffectsTest, glyphTextScalesToTheAreaAndAlignsAtTheNextTextChange) {
    pf::test::KmcBuilder glyphs("digits");
    // Both glyphs are 20 by 40. In the 80-high area they are scaled by 2 to 40 by 80, which is
    // where the x of 40 for the second glyph comes from.
    glyphs.picture("atlas0", "_1", 20, 40, 0xFFFF0000);
    glyphs.picture("atlas0", "_2", 20, 40, 0xFF00FF00);
    glyphs.write(dir / "app" / "res");
    const Value lib = load("digits");
    ASSERT_TRUE(lib.isObject());
    const Value area = pf::Json::parseOrNull(R"({"x": 5, "y": 6, "w": 200, "h": 80})");
    auto field = KImgTextField::create(area, lib);
    field->setText(Value("12"));
    ASSERT_EQ(field->numChildren(), 2);
    EXPECT_DOUBLE_EQ(field->getChildAt(0)->height(), 80) << "a 40-high glyph in an 80-high area doubles";
    EXPECT_DOUBLE_EQ(field->getChildAt(1)->x(), 40);
    EXPECT_DOUBLE_EQ(field->x(), 5);

    // Neighbouring rows use different texts because setting the same text again is ignored, and
    // spacing and alignment take effect when the text changes. Spacing and the space's advance are
    // not scaled with the glyphs: 40 - 80 = -40 and 40 + 10 = 50. For "right" the field moves to 5
    // + 200 - 80 = 125, while "center" leaves it at the area's x.
    struct Case {
        const char* text;
        int spacing;
        const char* align;
        double secondX;
        double fieldX;
    } cases[] = {
        {"21", -80, "", -40, 5},          // glyphs overlap by the spacing
        {"1 2", 0, "", 50, 5},            // a space advances 10
        {"12", 0, "right", 40, 205 - 80},  // the right edge on the area's right edge
        {"21", 0, "center", 40, 5},
    };
    for (const Case& c : cases) {
        field->setLetterSpacing(c.spacing);
        field->setAlign(c.align);
        field->setText(Value(c.text));
        ASSERT_EQ(field->numChildren(), 2) << c.text;
        EXPECT_DOUBLE_EQ(field->getChildAt(1)->x(), c.secondX) << c.text;
        EXPECT_DOUBLE_EQ(field->x(), c.fieldX) << c.text;
    }
    // The same text again changes nothing, even after the alignment changed.
    field->setAlign("");
    // The last row already set "21", so this call does nothing.
    field->setText(Value("21"));
    EXPECT_DOUBLE_EQ(field->x(), 5);
    // Rebuilding the text would create new glyph objects, so an unchanged first child proves that
    // the second "21" was skipped.
    const auto kept = field->getChildAt(0);
    field->setAlign("right");
    field->setText(Value("21"));
    EXPECT_EQ(field->getChildAt(0), kept);
    EXPECT_DOUBLE_EQ(field->x(), 5);
    // A character the library lacks is drawn by the text system.
    field->setText(Value("A"));
    ASSERT_EQ(field->numChildren(), 1);
    EXPECT_NEAR(field->getChildAt(0)->height(), 80, 0.01);
    // A screen change disposes it.
    const int registered = Util::turnStageObjLen();
    field->dispose();
    EXPECT_EQ(Util::turnStageObjLen(), registered - 1);
}

// The two filters have different displays and different wpx values but the same size and wave
// count, so they get the same key and share one cache entry. Without a given wpx the value is -20.
TEST_F(ImageEffectsTest, waterTexturesAreSharedBySizeAndWaveCount) {
    auto a = std::make_shared<pf::gpu::Quad>(100, 50, 0xFFFFFF);
    auto b = std::make_shared<pf::gpu::Quad>(100, 50, 0x000000);
    KDisplacementMapFilter first(a, pf::Json::parseOrNull(R"({"op": {"wn": 2}})"));
    KDisplacementMapFilter second(b, pf::Json::parseOrNull(R"({"op": {"wn": 2, "wpx": -5}})"));
    EXPECT_EQ(first.key(), "200_150_2");
    EXPECT_EQ(first.key(), second.key());
    EXPECT_EQ(KDisplacementMapFilter::cacheSize(), 1u);
    EXPECT_DOUBLE_EQ(first.bottom(), -50);
    EXPECT_DOUBLE_EQ(second.wpx(), -5);
    EXPECT_DOUBLE_EQ(first.wpx(), -20);
    // A given height of 300 replaces the display's 50: the map is twice as high, 600, and bottom
    // is the negated height, as -50 was above. The new size makes a new key and therefore a second
    // cache entry.
    KDisplacementMapFilter given(a, Value::object(), NAN, 300);
    EXPECT_DOUBLE_EQ(given.mapHeight(), 600);
    EXPECT_DOUBLE_EQ(given.bottom(), -300);
    EXPECT_EQ(KDisplacementMapFilter::cacheSize(), 2u);
    ASSERT_TRUE(KDisplacementMapFilter::cached(first.key()));
}

TEST(GetCurrFPSTest, theMotionFactorFollowsTheMeasuredRate) {
    struct Case {
        double tick;
        double scale;
    } cases[] = {{1.0 / 30, 60.0 / 45}, {1.0 / 60, 1}, {1.0 / 58, 1}, {1.0 / 52, 60.0 / 52}, {1.0 / 70, 60.0 / 70}};
    for (const Case& c : cases) {
        GetCurrFPS fps;
        // A fresh estimator gets about 0.6 s of equal ticks, so that it has measured a rate before
        // the factor is read.
        for (int i = 0; i * c.tick <= 0.6; ++i) fps.advanceTime(c.tick);
        // The tolerance of 0.02 is narrow enough to tell the exact 1 expected at 58 from 60 / 58 =
        // 1.034.
        EXPECT_NEAR(fps.fpsScale, c.scale, 0.02) << 1 / c.tick;
    }
}

}  // namespace
