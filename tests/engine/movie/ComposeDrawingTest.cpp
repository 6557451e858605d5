// Composed engine clips on the headless GPU: masks, pie sections, the 3D
// container, stored filters and snapshots, checked on drawn pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../foundation/EngineGpuFixture.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KQuadSection.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/FilterChain.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::test::KmcBuilder;

// Each test describes a small library, has it drawn by the headless GPU and reads single pixels
// back from the finished frame.
class ComposeDrawingTest : public EngineGpuFixture {
protected:
    // All engine clips are disposed before the base fixture takes down the GPU they draw with.
    void TearDown() override {
        KMovieClip::disposeAll();
        EngineGpuFixture::TearDown();
    }
    // Writes and loads the library, shows its root symbol on a black stage.
    std::shared_ptr<KMovieClip> show(KmcBuilder& b, const KMovieClip::Options& o = {}) {
        // The library has to be on disk before load can find it by its file name.
        b.write(dir / "app" / "res");
        pf::Value lib = load(b.fileName());
        EXPECT_TRUE(lib.isObject());
        auto clip = KMovieClip::create(lib, "root", 1, o);
        // On black, a pixel that nothing has covered reads as 0, which the tests use as their sign
        // for not drawn.
        gpu().stage().setColor(0x000000);
        gpu().stage().addChild(clip);
        return clip;
    }
};

struct MaskCase {
    // The layer element's name selects the kind of mask: cases 0 and 2 use the same picture and
    // differ in the name alone, yet give opposite results.
    const char* name;
    std::uint32_t hole;     // the mask picture (ARGB)
    std::uint32_t inside;   // the masked red where the mask is
    std::uint32_t outside;  // and where it is not
};

class LayerMasks : public ComposeDrawingTest, public ::testing::WithParamInterface<MaskCase> {};

// The 8 × 8 mask at (4, 4) covers pixels 4 to 11 of the 16 × 16 red picture. So (7, 7) lies in
// both, (1, 1) and (14, 14) lie in the red but outside the mask, and (20, 20) lies outside both
// and stays black even for an inverted mask.
TEST_P(LayerMasks, showTheNextLayerOnlyWhereTheMaskSays) {
    const MaskCase& c = GetParam();
    KmcBuilder b("masks");
    b.symbol("root")
        .frames(2)
        .layer({KmcBuilder::key("hole").at(4, 4).name(c.name), KmcBuilder::key("hole").at(4, 4).name(c.name)})
        .layer({KmcBuilder::key("red"), KmcBuilder::key("red")});
    b.picture("atlas0", "hole", 8, 8, c.hole).picture("atlas0", "red", 16, 16, 0xFFFF0000);
    auto clip = show(b);
    // Both frames carry the same keys, so the second round shows that the mask still holds after a
    // frame change.
    for (int f = 0; f < 2; ++f) {
        auto bmp = frame();
        EXPECT_TRUE(pixelNear(*bmp, 7, 7, c.inside)) << c.name << " frame " << f;
        EXPECT_TRUE(pixelNear(*bmp, 1, 1, c.outside)) << c.name << " frame " << f;
        EXPECT_TRUE(pixelNear(*bmp, 14, 14, c.outside)) << c.name << " frame " << f;
        EXPECT_TRUE(pixelNear(*bmp, 20, 20, 0x000000)) << c.name << " frame " << f;
        runtime.advance(1);
        clip->nextFrame();
    }
}

// The half-transparent mask 0x80 lets half of the red through, giving 0x800000 on black. The cases
// are named by number, because test names may hold just letters, digits and underscores, which
// rules out 反向.
INSTANTIATE_TEST_SUITE_P(Table, LayerMasks,
                         ::testing::Values(MaskCase{"m_mask", 0xFFFFFFFF, 0xFF0000, 0x000000},
                                           MaskCase{"m_mask", 0x80FFFFFF, 0x800000, 0x000000},
                                           MaskCase{"反向m_mask", 0xFFFFFFFF, 0x000000, 0xFF0000},
                                           MaskCase{"m_maskjpg", 0xFFFFFFFF, 0xFF0000, 0x000000},
                                           MaskCase{"反向m_maskjpg", 0xFFFFFFFF, 0x000000, 0xFF0000}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The layer name turns the picture into a section. One sample lies in each quarter around the
// middle (8, 8), so 0.25 must light the top right alone and 0.5 the whole right half.
TEST_F(ComposeDrawingTest, aPieSectionRevealsItsImageClockwiseFromTheTop) {
    KmcBuilder b("pie");
    b.symbol("root").frames(1).layer({KmcBuilder::key("green").name("圆形遮罩")});
    b.picture("atlas0", "green", 16, 16, 0xFF00FF00);
    auto clip = show(b);
    auto section = std::dynamic_pointer_cast<IQuadSection>(clip->layerDisplay(0));
    ASSERT_TRUE(section);
    struct Quarter {
        double ratio;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    // The same section goes from full down to a quarter, up to a half and then to nothing, so a
    // smaller ratio must also take away what was drawn before.
    for (const Quarter& q : {Quarter{1, true, true, true, true}, Quarter{0.25, true, false, false, false},
                             Quarter{0.5, true, true, false, false}, Quarter{0, false, false, false, false}}) {
        section->ratio(q.ratio);
        auto bmp = frame();
        auto want = [](bool on) { return on ? 0x00FF00u : 0x000000u; };
        EXPECT_TRUE(pixelNear(*bmp, 12, 3, want(q.topRight))) << q.ratio;
        EXPECT_TRUE(pixelNear(*bmp, 12, 12, want(q.bottomRight))) << q.ratio;
        EXPECT_TRUE(pixelNear(*bmp, 3, 12, want(q.bottomLeft))) << q.ratio;
        EXPECT_TRUE(pixelNear(*bmp, 3, 3, want(q.topLeft))) << q.ratio;
    }
}

// The turn is 60 degrees, so the right edge lies 16 × cos 60° = 8 from the left one, exactly on
// the line of sight, where perspective does not shift it. White 4 before the middle and black 4
// after it bracket that edge; unturned, the picture would reach 8 past the middle.
TEST_F(ComposeDrawingTest, aThreeDTurnAboutTheVerticalAxisNarrowsTheElement) {
    KmcBuilder b("turn");
    b.symbol("root").frames(1).layer({KmcBuilder::key("white").set("rotationY", std::numbers::pi / 3)});
    b.picture("atlas0", "white", 16, 16, 0xFFFFFFFF);
    auto clip = show(b);
    // Seen in perspective from the stage's middle: the element starts there
    // (its left edge 8 left of it) and turns about its left edge, so its
    // right edge comes closer and shows at the middle, half the width.
    clip->setX(kStageSize / 2 - 8);
    clip->setY(kStageSize / 2 - 8);
    auto bmp = frame();
    EXPECT_TRUE(pixelNear(*bmp, kStageSize / 2 - 4, kStageSize / 2, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*bmp, kStageSize / 2 + 4, kStageSize / 2, 0x000000));
}

pf::Value filterRecords() {
    // Red into green, behind a record naming a filter there is none of.
    pf::Value matrix = pf::Value::array();
    // Four rows of five, for red, green, blue and alpha: the red row is all 0, the green row takes
    // its value from red, and blue and alpha keep their own.
    for (double v : {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}) matrix.asArray()->push(v);
    // The glow has alpha 0, so it counts in the chain without tinting the pixel that is tested.
    return pf::Value::array({pf::Value::object({{"name", "lib.filters::NoSuchFilter"}}),
                             pf::Value::object({{"name", "lib.filters::ColorMatrixFilter"}, {"matrix", matrix}}),
                             pf::Value::object({{"name", "lib.filters::GlowFilter"}, {"blurX", 10}, {"alpha", 0}})});
}

TEST_F(ComposeDrawingTest, storedFiltersApplyOnClipsMadeToSetThem) {
    for (bool autoSet : {true, false}) {
        // Each pass writes a library under its own name, so the second does not depend on the file
        // of the first.
        KmcBuilder b(autoSet ? "filtered" : "plain");
        b.symbol("root").frames(1).layer({KmcBuilder::key("red").set("filters", filterRecords())});
        b.picture("atlas0", "red", 8, 8, 0xFFFF0000);
        KMovieClip::Options o;
        o.isAutoSetFilters = autoSet;
        auto clip = show(b, o);
        EXPECT_TRUE(pixelNear(*frame(), 4, 4, autoSet ? 0x00FF00 : 0xFF0000)) << autoSet;
        // With no filter set the cast simply gives null, which is what the pass without filters
        // expects.
        auto chain = std::dynamic_pointer_cast<pf::gpu::FilterChain>(clip->layerDisplay(0)->filter());
        if (autoSet) {
            ASSERT_TRUE(chain);
            // Of the three records the unknown one is skipped and the rest keep their order: the
            // matrix at 0, the glow at 1.
            ASSERT_EQ(chain->numFilters(), 2u);
            // A glow takes no blurX: a fifth of it becomes its blur.
            EXPECT_DOUBLE_EQ(chain->filters()[1]->getProperty("blur").toNumber(), 2);
        } else {
            EXPECT_FALSE(chain);
        }
        clip->dispose();
    }
}

// Red and blue side by side are 16 × 8, and at the default scale of 0.5 the snapshot is 8 × 4. The
// green effect covers the whole clip, so pure red and blue in the result show that it was left
// out.
TEST_F(ComposeDrawingTest, aSnapshotDrawsTheClipWithoutItsEffectsAtItsScale) {
    KmcBuilder b("snap");
    b.symbol("root").frames(1).layer({KmcBuilder::key("red")}).layer({KmcBuilder::key("blue").at(8, 0)});
    b.symbol("one").frames(1).layer({KmcBuilder::key("red").at(3, 2)});
    b.symbol("none").frames(1);
    b.picture("atlas0", "red", 8, 8, 0xFFFF0000).picture("atlas0", "blue", 8, 8, 0xFF0000FF);
    auto clip = show(b);
    auto effect = std::make_shared<pf::gpu::Quad>(16, 8, 0x00FF00);
    effect->setName("hero_刀光");
    effect->setAlpha(0.7);
    clip->addChild(effect);

    pf::Value shot = clip->getCurrTexture();
    ASSERT_TRUE(shot.isObject());
    EXPECT_TRUE(shot.get("isNew").toBoolean());
    EXPECT_EQ(shot.get("s").toNumber(), 0.5);
    auto texture = TextureValue::of(shot.get("t"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(texture->height(), 4);
    // Leaving the effect out must not change it: its alpha is back at, or still at, 0.7.
    EXPECT_DOUBLE_EQ(effect->alpha(), 0.7);
    // The clip is taken off the stage, so the pixels below come from the snapshot alone; (10, 2)
    // lies beyond its width of 8.
    gpu().stage().removeChildren();
    gpu().stage().addChild(std::make_shared<pf::gpu::Image>(texture));
    auto bmp = frame();
    EXPECT_TRUE(pixelNear(*bmp, 1, 1, 0xFF0000));
    EXPECT_TRUE(pixelNear(*bmp, 6, 2, 0x0000FF));
    EXPECT_TRUE(pixelNear(*bmp, 10, 2, 0x000000));
    texture->dispose();

    pf::Value withEffect = clip->getCurrTexture(1, true);
    auto full = TextureValue::of(withEffect.get("t"));
    gpu().stage().removeChildren();
    gpu().stage().addChild(std::make_shared<pf::gpu::Image>(full));
    // At scale 1 with the effect drawn, green at 0.7 lies over red: 0.3 × 255 is about 0x4D of red
    // and 0.7 × 255 about 0xB2 of green, with a tolerance of 4 for rounding.
    EXPECT_TRUE(pixelNear(*frame(), 2, 2, 0x4DB200, 4));

    // One image alone answers its own texture; an empty clip answers null.
    auto one = KMovieClip::create(clip->libObj(), "one");
    pf::Value same = one->getCurrTexture();
    // Without isNew the texture is the one the image itself uses, so disposing it would take it
    // from the clip. The x of 3 is the element's place in the clip.
    EXPECT_FALSE(same.has("isNew"));
    EXPECT_EQ(same.get("x").toNumber(), 3);
    EXPECT_EQ(TextureValue::of(same.get("t")), one->layerObj()[0].img->texture());
    EXPECT_TRUE(KMovieClip::create(clip->libObj(), "none")->getCurrTexture().isNull());
}

}  // namespace
