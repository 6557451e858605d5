// The scene built from builder-written scene symbols: which group each
// layer lands in and where the groups stand, the layout's numbers with and
// without screenY and stageY, symbols with broken or missing keys, and the
// scene's small services.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/KWorldContent.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::Value;

// Checks how a KWorld turns the keys and layers of a scene symbol into groups, pixel measures and
// a camera. The tests write a symbol with the builder, load it and compare the finished scene's
// public fields; standard covers the usual keys, while tests about layers build their own symbol.
// The layout needs both width and height before its numbers or camera can be read, which sceneOf
// arranges unless told not to. Some tests go on to change a scene that already stands, by a new
// symbol, another height or disposal, and check what is kept and what is renewed.
class SceneLayoutTest : public SceneFixture {
protected:
    // A scene of the standard keys: 1000 design units high, 4000 wide, a
    // floor band from 700 to 900; `extra` adds or replaces keys.
    std::shared_ptr<KWorld> standard(const Value& extra = Value::object(), bool sized = true) {
        Value keys = Value::object({{"screenH", 1000}, {"screenW", 4000}, {"floor", 700}, {"floorHeight", 200},
                                    {"floorWidth", 4000}});
        // The extra keys come after the standard ones, so an entry with the same key wins: a floor
        // of "700" replaces the number 700 with text.
        if (auto more = extra.asObject())
            for (const auto& [k, v] : *more) keys.set(std::string_view(k), v);
        const std::map<std::string, std::pair<int, int>> pictures = {{"ground", {4000, 1000}}};
        auto b = sceneLibrary(keys, {{"地面floor", "ground"}}, pictures);
        return sceneOf(loadLibrary(b, pictures), sized);
    }
};

// Which group of the scene holds the layer, by the field's name.
std::string groupName(const KWorld& w, const KWorldBackground* layer) {
    // A group the symbol did not need is a null pointer here and is passed over below.
    const std::pair<const char*, KBackground*> groups[] = {{"bgSp", w.bgSp.get()},   {"fBgSp", w.fBgSp.get()},
                                                           {"mBgSp", w.mBgSp.get()}, {"bBgSp", w.bBgSp.get()},
                                                           {"lfBgSp", w.lfBgSp.get()}};
    // Layers hang in a group's inner container, so the parent is compared with contSp and not with
    // the group itself.
    for (const auto& [name, g] : groups)
        if (g && &g->contSp() == layer->parent()) return name;
    return "none";
}

TEST_F(SceneLayoutTest, layersAreFiledIntoGroupsByTheFirstWordOfTheirName) {
    struct Case {
        const char* name;
        const char* group;
    };
    const Case cases[] = {
        {"远山后景", "bBgSp"},   {"后景前景", "bBgSp"},  // the first word that matches decides
        {"树中景", "mBgSp"},     {"光前景窗", "lfBgSp"},  // 光前景 is tested before 前景
        {"草前景", "fBgSp"},     {"地面floor", "bgSp"},   {"", "bgSp"},
        {"云_stop", "bgSp"},
    };
    std::vector<Layer> layers;
    for (const Case& c : cases) layers.push_back({c.name, "pic"});
    const std::map<std::string, std::pair<int, int>> pictures = {{"pic", {100, 100}}};
    auto b = sceneLibrary(Value::object({{"screenH", 640}, {"screenW", 1280}, {"floor", 400}, {"floorHeight", 100}}),
                          layers, pictures);
    auto scene = sceneOf(loadLibrary(b, pictures));
    std::vector<std::string> got;
    for (KBackground* g : scene->groups())
        for (KWorldBackground* layer : g->layers()) got.push_back(layer->name() + ">" + groupName(*scene, layer));
    // The expected list is gathered group by group with the cases in their written order, as the
    // scene reports them: it starts with 地面floor>bgSp, then >bgSp for the empty name, then
    // 云_stop>bgSp.
    std::vector<std::string> want;
    // groups() lists main, fore, middle, far, light-fore; layers keep symbol order.
    for (const char* g : {"bgSp", "fBgSp", "mBgSp", "bBgSp", "lfBgSp"})
        for (const Case& c : cases)
            if (std::string(c.group) == g) want.push_back(std::string(c.name) + ">" + g);
    EXPECT_EQ(got, want);
    ASSERT_TRUE(scene->mosterSp3) << "a far background brings the layer over it";
}

TEST_F(SceneLayoutTest, groupsStandInTheContentContainerInTheirFixedOrder) {
    // The light foreground is made before the foreground and still ends above it.
    const std::map<std::string, std::pair<int, int>> pictures = {{"pic", {100, 100}}};
    auto b = sceneLibrary(Value::object({{"screenH", 640}, {"screenW", 1280}, {"floor", 400}, {"floorHeight", 100}}),
                          {{"光前景", "pic"}, {"前景", "pic"}, {"中景", "pic"}, {"后景", "pic"}, {"main", "pic"}}, pictures);
    auto scene = sceneOf(loadLibrary(b, pictures));
    auto& kwc = *scene->kwc;
    auto at = [&](const pf::gpu::DisplayObject* d) { return kwc.getChildIndex(d); };
    const std::vector<const pf::gpu::DisplayObject*> bottomUp = {
        scene->bBgSp.get(),   scene->mosterSp3.get(), scene->touchQuad().get(), scene->bgSp.get(),
        scene->shadowSp.get(), scene->floorSp.get(),  scene->mosterSp2.get(),   scene->mBgSp.get(),
        scene->mosterSp.get(), scene->fBgSp.get(),    scene->lfBgSp.get()};
    // Each neighbouring pair must rise strictly, which orders the whole list while leaving room
    // for other children in between.
    for (std::size_t i = 0; i + 1 < bottomUp.size(); ++i) EXPECT_LT(at(bottomUp[i]), at(bottomUp[i + 1])) << i;
    // Layers made on first use stand directly above their walking line.
    EXPECT_EQ(at(scene->getTopSp().get()), at(scene->mosterSp.get()) + 1);
    EXPECT_EQ(at(scene->getTopSp2().get()), at(scene->mosterSp2.get()) + 1);
}

TEST_F(SceneLayoutTest, aSymbolWithoutFarMiddleOrForeLayersHasOnlyTheMainGroup) {
    // The one layer of the standard symbol names no group, and the optional groups stay null
    // instead of being made empty; code that uses them must test for that.
    auto scene = standard();
    EXPECT_TRUE(scene->bgSp);
    EXPECT_FALSE(scene->bBgSp);
    EXPECT_FALSE(scene->mosterSp3);
    EXPECT_FALSE(scene->mBgSp);
    EXPECT_FALSE(scene->fBgSp);
    EXPECT_FALSE(scene->lfBgSp);
}

TEST_F(SceneLayoutTest, aStopLayerOfAMovieIsStoppedWhenItIsPlaced) {
    auto b = sceneLibrary(Value::object({{"screenH", 640}, {"screenW", 1280}, {"floor", 400}, {"floorHeight", 100}}),
                          {{"云_stop", "cloud"}, {"风车", "cloud"}}, {{"img_a", {10, 10}}});
    // The symbol can still be added to the scene library because the bytes are taken only in
    // loadLibrary. Both layers show this same cloud, so the name is the one difference between the
    // stopped and the playing movie.
    b.symbol("cloud").frames(4).layer({pf::test::KmcBuilder::key("img_a").span(3).move(-1, 0)});
    auto scene = sceneOf(loadLibrary(b, {{"img_a", {10, 10}}}));
    const auto layers = scene->bgSp->layers();
    ASSERT_EQ(layers.size(), 2u);
    ASSERT_TRUE(layers[0]->movie() && layers[1]->movie());
    EXPECT_FALSE(layers[0]->movie()->isPlay()) << "_stop";
    EXPECT_TRUE(layers[1]->movie()->isPlay()) << "a moving movie plays and is not flattened";
    EXPECT_FALSE(layers[1]->mayFlatten());
}

// One row of the layout table: the keys are in design units, the numbers after them are the
// expected pixels, apart from the two scales.
struct LayoutCase {
    const char* what;
    Value keys;
    double bgScale, floor, floorHeight, line1, line2, stageUp, stageHeight, minCameraScale, cameraY;
};

// Worked through at 0.64: the floor at 700 becomes 448 and its lower edge, 900, becomes 576 as
// line1. A screenY of 100 takes 64 off both, giving 384 and 512, and shows up as cameraY. A stageY
// of -500 reaches 320 above the view, or 384 with that screenY added, and a stageHeight of 2000
// gives 1280 pixels, so the camera may shrink to 640 / 1280 = 0.5.
TEST_F(SceneLayoutTest, theLayoutTurnsDesignUnitsIntoPixels) {
    // View 1280 × 640 over a design height of 1000: scene scale 0.64.
    const LayoutCase cases[] = {
        {"plain", Value::object(), 0.64, 448, 128, 576, 448, 0, 640, 1, 0},
        {"screenY raises every group", Value::object({{"screenY", 100}}), 0.64, 384, 128, 512, 384, 0, 640, 1, 64},
        {"stageY reaches above the view", Value::object({{"stageY", -500}, {"stageHeight", 2000}}), 0.64, 448, 128,
         576, 448, 320, 1280, 0.5, 0},
        {"both", Value::object({{"screenY", 100}, {"stageY", -500}, {"stageHeight", 2000}}), 0.64, 384, 128, 512, 384,
         384, 1280, 0.5, 64},
        {"stageY without stageHeight is the view", Value::object({{"stageY", -500}}), 0.64, 448, 128, 576, 448, 0, 640,
         1, 0},
    };
    for (const LayoutCase& c : cases) {
        auto scene = standard(c.keys);
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(scene->bgScale(), c.bgScale);
        EXPECT_DOUBLE_EQ(scene->floor(), c.floor);
        EXPECT_DOUBLE_EQ(scene->floorHeight(), c.floorHeight);
        EXPECT_DOUBLE_EQ(scene->line1, c.line1);
        EXPECT_DOUBLE_EQ(scene->line2, c.line2);
        EXPECT_DOUBLE_EQ(scene->line, c.line2);
        EXPECT_DOUBLE_EQ(scene->stageUp(), c.stageUp);
        EXPECT_DOUBLE_EQ(scene->stageHeight, c.stageHeight);
        EXPECT_DOUBLE_EQ(scene->minCameraScale, c.minCameraScale);
        EXPECT_DOUBLE_EQ(scene->cameraY, c.cameraY);
        // The main group's container is shifted up by the amount that cameraY reports, hence the
        // changed sign.
        EXPECT_DOUBLE_EQ(scene->bgSp->contSp().y(), -c.cameraY);
        EXPECT_DOUBLE_EQ(scene->contentWidth(), 2560);
        EXPECT_DOUBLE_EQ(scene->backgroundWidth(), 2560);
        EXPECT_DOUBLE_EQ(scene->leftBorder, 0);
        EXPECT_DOUBLE_EQ(scene->rightBorder, 2560);
        ASSERT_TRUE(scene->cl);
        EXPECT_DOUBLE_EQ(scene->cl->minCameraScale, c.minCameraScale);
    }
}

// Each row spoils or rewrites one or two standard keys. Without a usable screenH the scale is 1,
// so the floor stays at 700 and the width at 4000. A floor that is missing or plain text counts as
// 0 and leaves a good floorHeight at 200 × 0.64 = 128, while text that holds a number is read as
// that number.
TEST_F(SceneLayoutTest, keysThatDoNotReadAsNumbersTakeTheirDefaults) {
    struct Case {
        const char* what;
        Value keys;
        double bgScale, floor, floorHeight, contentWidth;
    };
    const Case cases[] = {
        {"screenH not a number: the view's own height", Value::object({{"screenH", "tall"}}), 1, 700, 200, 4000},
        {"screenH 0", Value::object({{"screenH", 0}}), 1, 700, 200, 4000},
        {"floor missing", Value::object({{"floor", Value()}}), 0.64, 0, 128, 2560},
        {"floor text", Value::object({{"floor", "x"}, {"floorHeight", "y"}}), 0.64, 0, 0, 2560},
        {"numeric text reads", Value::object({{"floor", "700"}}), 0.64, 448, 128, 2560},
        {"screenW missing: the floor's width", Value::object({{"screenW", "wide"}}), 0.64, 448, 128, 2560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value keys = c.keys;
        auto scene = standard(keys);
        EXPECT_DOUBLE_EQ(scene->bgScale(), c.bgScale);
        EXPECT_DOUBLE_EQ(scene->floor(), c.floor);
        EXPECT_DOUBLE_EQ(scene->floorHeight(), c.floorHeight);
        EXPECT_DOUBLE_EQ(scene->contentWidth(), c.contentWidth);
        EXPECT_FALSE(std::isnan(scene->line1));
    }
}

TEST_F(SceneLayoutTest, aSymbolWithoutLayersOrALibraryWithoutTheSymbolGivesAnEmptyScene) {
    // With no screenH the design height is the view's own, which is why the scale below is 1.
    auto b = sceneLibrary(Value::object({{"floorHeight", 100}}), {}, {});
    auto scene = sceneOf(loadLibrary(b, {}));
    EXPECT_TRUE(scene->bgSp->layers().empty());
    EXPECT_DOUBLE_EQ(scene->bgScale(), 1);
    auto missing = KWorld::create(loadLibrary(b, {}), Value("nothing"));
    missing->setWidth(kViewW);
    missing->setHeight(kViewH);
    EXPECT_EQ(KWorld::instance, missing);
    EXPECT_TRUE(missing->cl) << "it still lays out and has a camera";
    // A name in place of a library value, with nothing loaded under it, still gives a scene with
    // its main group, even before a size is set.
    auto noLibrary = KWorld::create(Value("never_loaded"));
    EXPECT_TRUE(noLibrary->bgSp);
}

TEST_F(SceneLayoutTest, brokenLayerEntriesGiveEmptyLayersNeverACrash) {
    auto b = sceneLibrary(Value::object({{"screenH", 640}, {"screenW", 1280}, {"floor", 400}, {"floorHeight", 100}}), {},
                          {});
    // The list holds null, a number, an empty array, a key with an unknown libName and text for x,
    // and a key with a number for mcName and text for matrix. Each still yields a layer, so the
    // count stays at five.
    b.symbol("root").set("layers", Value::array({Value::null(), Value(5), Value::array(),
                                                 Value::array({Value::object({{"libName", "missing"}, {"x", "far"}})}),
                                                 Value::array({Value::object({{"mcName", 7}, {"matrix", "skew"}})})}));
    auto scene = sceneOf(loadLibrary(b, {}));
    const auto layers = scene->bgSp->layers();
    ASSERT_EQ(layers.size(), 5u);
    for (KWorldBackground* l : layers) {
        EXPECT_FALSE(l->content()) << "nothing to show";
        EXPECT_DOUBLE_EQ(l->x(), 0);
    }
    EXPECT_DOUBLE_EQ(scene->line1, 500);
}

TEST_F(SceneLayoutTest, readingANewSymbolReplacesTheLayersAndKeepsTheGroups) {
    const std::map<std::string, std::pair<int, int>> pictures = {{"pic", {100, 100}}};
    auto b = sceneLibrary(Value::object({{"screenH", 640}, {"screenW", 1280}, {"floor", 400}, {"floorHeight", 100}}),
                          {{"草前景", "pic"}, {"main", "pic"}}, pictures);
    // Half the design height doubles the scale to 640 / 320 = 2, so line1 becomes (100 + 50) × 2 =
    // 300.
    b.symbol("other").set("floorHeight", 50).set("screenH", 320).set("floor", 100);
    b.symbol("other").layer({pf::test::KmcBuilder::key("pic").name("second")});
    const Value lib = loadLibrary(b, pictures);
    auto scene = sceneOf(lib);
    // The first symbol has no middle layer, so this group exists only because it is asked for; it
    // too must outlive the change of symbol.
    auto middle = scene->getMiddleBackgroundSp();
    auto fore = scene->fBgSp;
    scene->setMovieObject(lib, Value("other"));
    EXPECT_EQ(scene->fBgSp, fore) << "the group stays";
    EXPECT_TRUE(scene->fBgSp->layers().empty()) << "empty when the new symbol has no layer for it";
    ASSERT_EQ(scene->bgSp->layers().size(), 1u);
    EXPECT_EQ(scene->bgSp->layers()[0]->name(), "second");
    EXPECT_FALSE(middle->isDisposed());
    EXPECT_DOUBLE_EQ(scene->bgScale(), 2);
    EXPECT_DOUBLE_EQ(scene->line1, 300);
}

TEST_F(SceneLayoutTest, widthAloneLaysNothingOutTheHeightThenDoes) {
    // Built unsized, so the two setters can be watched one at a time; the camera's presence is the
    // sign that the layout has run.
    auto scene = standard(Value::object(), false);
    scene->setWidth(kViewW);
    EXPECT_FALSE(scene->cl);
    scene->setHeight(kViewH);
    EXPECT_TRUE(scene->cl);
    EXPECT_DOUBLE_EQ(scene->bgScale(), 0.64);
}

TEST_F(SceneLayoutTest, theStageRectangleIsFixedAtItsFirstRequest) {
    auto scene = standard(Value::object({{"screenX", 100}}));
    const auto first = scene->getStageRect();
    EXPECT_DOUBLE_EQ(first.x, 64);
    EXPECT_DOUBLE_EQ(first.width, 2560);
    // At a height of 320 the scale would be 0.32 and 100 units only 32 pixels, so an x still at 64
    // shows that the first rectangle is kept. It should therefore be asked for only once the size
    // is final.
    scene->setHeight(320);
    const auto again = scene->getStageRect();
    EXPECT_DOUBLE_EQ(again.x, 64);
    EXPECT_DOUBLE_EQ(again.width, 2560);
}

TEST_F(SceneLayoutTest, theLatestSceneIsTheInstanceUntilItIsDisposed) {
    auto first = standard();
    auto second = standard();
    EXPECT_EQ(KWorld::instance, second);
    // The older scene goes first: disposal may clear the instance only when it is the scene being
    // disposed.
    first->dispose();
    EXPECT_EQ(KWorld::instance, second) << "disposing an older scene leaves the instance alone";
    second->dispose();
    EXPECT_FALSE(KWorld::instance);
}

TEST_F(SceneLayoutTest, smallServices) {
    auto scene = standard();
    EXPECT_DOUBLE_EQ(scene->formatPower(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(scene->formatPower(10), 10 * Util::powerScale);

    auto a = std::make_shared<pf::gpu::ColorMatrixFilter>();
    auto b = std::make_shared<pf::gpu::ColorMatrixFilter>();
    scene->removeFilter(a);  // no chain: nothing
    EXPECT_FALSE(scene->filter());
    scene->addFilter(a);
    scene->addFilter(b);
    // The chain is one object for as long as a filter is in it; once emptied it is dropped, and
    // the next addFilter makes a new one.
    auto chain = scene->filter();
    ASSERT_TRUE(chain);
    scene->removeFilter(a);
    EXPECT_EQ(scene->filter(), chain);
    scene->removeFilter(b);
    EXPECT_FALSE(scene->filter()) << "the last filter gone clears the chain";
    scene->addFilter(a);
    EXPECT_TRUE(scene->filter());
    EXPECT_NE(scene->filter(), chain);

    auto unnamed = std::make_shared<pf::gpu::Quad>(1, 1);
    scene->addDisplayName(unnamed);
    auto q1 = std::make_shared<pf::gpu::Quad>(1, 1);
    q1->setName("门");
    auto q2 = std::make_shared<pf::gpu::Quad>(1, 1);
    q2->setName("门");
    scene->addDisplayName(q1);
    scene->addDisplayName(q2);
    EXPECT_EQ(scene->getDisplayByName("门"), q2);
    EXPECT_FALSE(scene->getDisplayByName(""));

    // A floor layer takes no y from outside.
    scene->floorSp->setProperty("y", Value(50));
    EXPECT_DOUBLE_EQ(scene->floorSp->y(), 0);
    EXPECT_EQ(scene->floorSp->getProperty("y").toNumber(), 0);
}

TEST_F(SceneLayoutTest, inDebugModeTheFloorBandIsDrawnOnceAndFollowsTheLayout) {
    // The flag is global and must be on while the scene is laid out, so it is set before the scene
    // is made. It goes off again before the first fatal check, which could otherwise leave it on
    // for later tests.
    KGameSprite::isDebugArea = true;
    auto w = standard();
    KGameSprite::isDebugArea = false;
    auto band = w->debugFloorBand;
    ASSERT_TRUE(band);
    EXPECT_EQ(band->parent(), static_cast<pf::gpu::DisplayObjectContainer*>(w->floorSp.get()));
    EXPECT_DOUBLE_EQ(band->y(), w->floor());
    EXPECT_DOUBLE_EQ(band->height(), w->floorHeight());
    EXPECT_DOUBLE_EQ(band->width(), w->floorWidth) << "the unscaled width";
    EXPECT_EQ(band->color(), 0x00FFFFu);
    EXPECT_DOUBLE_EQ(band->alpha(), 0.5);
    KGameSprite::isDebugArea = true;
    // Half the height means a scale of 0.32, so the band should move to 224 and shrink to a height
    // of 64.
    w->setHeight(kViewH / 2);
    KGameSprite::isDebugArea = false;
    EXPECT_EQ(w->debugFloorBand, band) << "one band, renewed";
    EXPECT_DOUBLE_EQ(band->y(), w->floor());
    EXPECT_DOUBLE_EQ(band->height(), w->floorHeight());
    int bands = 0;
    for (int i = 0; i < w->floorSp->numChildren(); ++i) bands += w->floorSp->getChildAt(i) == band ? 1 : 0;
    EXPECT_EQ(bands, 1);
    EXPECT_FALSE(standard()->debugFloorBand) << "none outside debug mode";
}

}  // namespace
