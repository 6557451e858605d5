// Background layers of builder-written scene symbols: the horizontal
// parallax by width, the vertical amount, display options and scripts,
// drifting and tiled strips, and the endless strip the scene makes.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "engine/movie/LayerElements.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/LoopDisplayLogic.h"
#include "platform/gpu/Image.h"

namespace {

using pf::Value;

// Builds scenes from a few layer descriptions and finds their layers by name. The floor is 2560
// wide while the view shows 1280, so the content can travel 1280, and the parallax numbers in the
// tests follow from that.
class BackgroundLayerTest : public SceneFixture {
protected:
    // A scene at scale 1 over a 2560 wide floor with the given layers.
    // Unsettled, the camera's first moves are still to come (no frame ran).
    std::shared_ptr<KWorld> scene(const std::vector<Layer>& layers, const Value& extra = Value::object(),
                                  bool settle = true) {
        Value keys = Value::object(
            {{"screenH", 640}, {"screenW", 2560}, {"floor", 400}, {"floorHeight", 200}, {"floorWidth", 2560}});
        // The extra keys are written after the defaults, so a test can replace a default as well
        // as add to it.
        if (auto more = extra.asObject())
            for (const auto& [k, v] : *more) keys.set(std::string_view(k), v);
        auto b = sceneLibrary(keys, layers, pictures);
        auto s = sceneOf(loadLibrary(b, pictures));
        // Frames run until the camera has come to rest, with a limit of 100 so that a camera that
        // never settles cannot hang the test. Tests that count frames pass false, since a strip
        // would already drift during these.
        for (int i = 0; i < 100 && settle && s->cl->isOnClock(); ++i) frame();
        return s;
    }
    KWorldBackground* layer(KWorld& s, const std::string& name) {
        for (KBackground* g : s.groups())
            for (KWorldBackground* l : g->layers())
                if (l->name() == name) return l;
        return nullptr;
    }
    // The widths carry the parallax cases: sky is as wide as the view, ground as wide as the
    // floor, and hills lie in between.
    std::map<std::string, std::pair<int, int>> pictures = {
        {"sky", {1280, 640}}, {"hills", {1920, 300}}, {"ground", {2560, 200}}, {"tile", {100, 50}}, {"strip", {256, 64}}};
};

TEST_F(BackgroundLayerTest, aLayerScrollsByTheShareOfItsWidthThatTheViewDoesNotShow) {
    auto s = scene({{"sky", "sky"}, {"hills", "hills"}, {"ground", "ground"}});
    struct Case {
        const char* name;
        double ratio, screenXAtRightEnd;
        bool scrolls;
    };
    // The camera at the right end: the content container at -1280.
    s->cameraMoveToP(99999, 320);
    frame();
    ASSERT_DOUBLE_EQ(s->kwc->x(), -1280);
    for (const Case c : {Case{"sky", 1, 0, false},  // no wider than the view: stays on the screen
                         Case{"hills", 0.5, -640, true},  // (1920 - 1280) / (2560 - 1280)
                         Case{"ground", 1, -1280, true}}) {
        SCOPED_TRACE(c.name);
        KWorldBackground* l = layer(*s, c.name);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->scrollsByWidth(), c.scrolls);
        // The ratio has a meaning only for layers that scroll by width, so the value in the sky's
        // row is not compared.
        if (c.scrolls) {
            EXPECT_DOUBLE_EQ(l->moveXScale, c.ratio);
        }
        // A layer's own x makes up for part of the container's movement. For the hills that is
        // 640, giving -1280 + 640 = -640 on the screen; the sky takes back all 1280 and ends at 0.
        EXPECT_DOUBLE_EQ(s->kwc->x() + l->x(), c.screenXAtRightEnd);
    }
    // The hills' right end arrives with the view's.
    EXPECT_DOUBLE_EQ(s->kwc->x() + layer(*s, "hills")->x() + 1920, 1280);
}

TEST_F(BackgroundLayerTest, aLayerKeepsStillOnTheScreenUntilItKnowsTheView) {
    pf::test::KmcBuilder b = sceneLibrary(Value::object({{"screenH", 640}, {"floorHeight", 100}}), {{"hills", "hills"}}, pictures);
    const Value lib = loadLibrary(b, pictures);
    // The layer is made directly with no scene behind it, so there is no view width from which to
    // work out a ratio. It then cancels the container's -300 with an x of 300.
    auto l = KWorldBackground::create(lib, lib.get("mcObjs").get("root").get("layers").asArray()->get(0), nullptr);
    l->updateCameraX(1, -300);
    l->updateX(-300);
    EXPECT_FALSE(l->scrollsByWidth());
    EXPECT_DOUBLE_EQ(l->x(), 300);
}

TEST_F(BackgroundLayerTest, theVerticalAmountFollowsTheZoomOrTheFloorOvershoot) {
    // Script entries are keyed by layer name and picture name joined with an underscore, which
    // lets two layers share the hills picture and still behave differently.
    const Value scripts = Value::object({{"0", Value::object({{"hills_hills", Value::object({{"som", 100}})},
                                                              {"low_hills", Value::object({{"som", 100}, {"isFloorMax", true}})}})}});
    auto s = scene({{"hills", "hills"}, {"low", "hills"}, {"flat", "hills"}}, Value::object({{"displayScript", scripts}}));
    // The first amount belongs to the zoom and the second to the floor overshoot. Each layer
    // multiplies its som by one of them: 100 * 0.5 = 50, or 100 * 0.25 = 25 with isFloorMax.
    for (const char* name : {"hills", "low", "flat"}) layer(*s, name)->updateYScale(0.5, 0.25);
    EXPECT_DOUBLE_EQ(layer(*s, "hills")->y(), 50);
    EXPECT_DOUBLE_EQ(layer(*s, "low")->y(), 25);
    EXPECT_DOUBLE_EQ(layer(*s, "flat")->y(), 0) << "som 0 never offsets";
    // The shake is added to the current offset, 50 + 4 = 54, and the base position stays
    // untouched, so neither amount builds up in it.
    layer(*s, "hills")->shakeY(4);
    EXPECT_DOUBLE_EQ(layer(*s, "hills")->y(), 54);
    EXPECT_DOUBLE_EQ(layer(*s, "hills")->baseY(), 0);
}

TEST_F(BackgroundLayerTest, aStageNoTallerThanTheViewGivesTheFloorOvershootNoShare) {
    // Without stageY the stage is the view: the overshoot has nowhere to go.
    const Value scripts = Value::object({{"0", Value::object({{"low_hills", Value::object({{"som", 100}, {"isFloorMax", true}})}})}});
    auto s = scene({{"low", "hills"}}, Value::object({{"displayScript", scripts}}));
    ASSERT_DOUBLE_EQ(s->kwc->srcOverHeight(), 0);
    // This goes 40 past the limit, which would have to be divided by an overshoot range of 0.
    s->kwc->setY(s->kwc->maxD() + 40);
    EXPECT_DOUBLE_EQ(layer(*s, "low")->y(), 0) << "no division by zero";
}

TEST_F(BackgroundLayerTest, displayOptionsApplyOnlyToEntriesThatCarryOp) {
    // Both layers have an entry in the table, so the op flag is the only thing that decides. This
    // table is keyed by the layer's name alone.
    const Value dObj = Value::object({{"0", Value::object({{"tinted", Value::object({{"al", 0.5}, {"col", 0xFF0000}})},
                                                           {"plain", Value::object({{"al", 0.5}})}})}});
    auto s = scene({{"tinted", "sky", 0, 0, Value::object({{"op", true}})}, {"plain", "sky"}},
                   Value::object({{"dObj", dObj}}));
    EXPECT_DOUBLE_EQ(layer(*s, "tinted")->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(layer(*s, "tinted")->color(), 0xFF0000);
    EXPECT_DOUBLE_EQ(layer(*s, "plain")->alpha(), 1) << "no op: the table's entry is not read";
}

TEST_F(BackgroundLayerTest, aScriptTableThatIsFalseForFrameZeroIsNotRead) {
    // The entry for frame 0 exists but is no object, and the layer must then behave as if it had
    // no script.
    auto s = scene({{"hills", "hills"}}, Value::object({{"displayScript", Value::object({{"0", false}})}}));
    EXPECT_DOUBLE_EQ(layer(*s, "hills")->getMoveHeight(), 0);
    EXPECT_FALSE(layer(*s, "hills")->moveStrip());
}

TEST_F(BackgroundLayerTest, aDriftingStripWrapsToTheRightOnlyAndTilesBesideItself) {
    const Value scripts = Value::object(
        {{"0", Value::object({{"right_tile", Value::object({{"xp", 40}, {"drw", 100}})},
                              {"left_tile", Value::object({{"xp", -40}})},
                              {"横向平铺a_tile", Value::object({{"xp", 1}, {"drw", 350}})},
                              {"横向平铺b_tile", Value::object()}})}});
    // The scene is left unsettled so that the strips start at 0 and the frames below are the only
    // ones that move them.
    auto s = scene({{"right", "tile"}, {"left", "tile"}, {"横向平铺a", "tile"}, {"横向平铺b", "tile"}},
                   Value::object({{"displayScript", scripts}}), false);
    KWorldBackground* right = layer(*s, "right");
    ASSERT_TRUE(right->moveStrip());
    frame();
    frame();
    EXPECT_DOUBLE_EQ(right->moveStrip()->x(), 80);
    frame();
    // The third step would reach 120, which is more than 100, so the strip starts again at 0.
    EXPECT_DOUBLE_EQ(right->moveStrip()->x(), 0) << "past its moving width of 100";
    for (int i = 0; i < 5; ++i) frame();
    // Eight frames have run by now, three above and five in the loop, so -40 a frame gives -320.
    EXPECT_DOUBLE_EQ(layer(*s, "left")->moveStrip()->x(), -320) << "drifting left never wraps";
    // 350 over pictures 100 wide: four copies each way, three to the right.
    EXPECT_EQ(layer(*s, "横向平铺a")->moveStrip()->numChildren(), 1 + 3 + 4);
    EXPECT_FALSE(layer(*s, "横向平铺b")->moveStrip()) << "tiling needs a drift";
}

TEST_F(BackgroundLayerTest, anEndlessStripCoversTheSceneAndJumpsBackAfterOnePicture) {
    const Value scripts = Value::object({{"0", Value::object({{"road_strip", Value::object({{"loopH", 2}})}})}});
    // Again no settling frames, because the strip moves 2 a frame and its position is compared
    // exactly.
    auto s = scene({{"road", "strip"}}, Value::object({{"displayScript", scripts}}), false);
    KWorldBackground* road = layer(*s, "road");
    auto loop = std::dynamic_pointer_cast<LoopDisplayLogic>(road->loopSp);
    ASSERT_TRUE(loop);
    // 2560 / 256 pictures plus one step plus one.
    EXPECT_EQ(loop->strip()->numChildren(), 12);
    // Twelve pictures of 256 are 3072 wide, so the strip starts at -512 with its right end on the
    // scene's edge at 2560.
    EXPECT_DOUBLE_EQ(loop->strip()->x(), 2560 - 12 * 256);
    // After 128 frames of 2 the strip has moved exactly one picture, to -256, and still stands
    // there. Only the next step goes past that and sends it back to -512, where the repeated
    // pictures look the same.
    for (int i = 0; i < 128; ++i) frame();
    EXPECT_DOUBLE_EQ(loop->strip()->x(), 2560 - 12 * 256 + 256);
    frame();
    EXPECT_DOUBLE_EQ(loop->strip()->x(), 2560 - 12 * 256) << "moved past one picture";
}

}  // namespace
