// The pannable map under real input: touches go through the GPU layer's
// touch processor to the UI layer's pointer tracker on the map, and wheel
// turns through the window's pointer events. Also the ground tiles and the
// content that culling makes from real bundles through the resource manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../source/SourceFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/map/MyMap.h"
#include "bundle/map/PointerTracker.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/TouchProcessor.h"
#include "support/BundleBuilder.h"
#include "ui/MapPointerTracker.h"
#include "ui/WindowPointerEvents.h"

namespace {

using pf::Fn;
using pf::Value;
using pf::gpu::TouchPhase;

class MyMapTouchTest : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        PointerTracker::make = [](const std::shared_ptr<pf::gpu::DisplayObject>& target) {
            return std::make_unique<MapPointerTracker>(target);
        };
    }
    void TearDown() override {
        if (map) map->destroyF();
        map.reset();
        PointerTracker::make = nullptr;
        SourceFixture::TearDown();
    }
    // The course map's set-up: a world of 15200 by 640 below the screen,
    // one ground piece covering it, its flick settings, and input wired
    // once initialisation ends.
    void courseMap(double width = 15200) {
        MyMap_opition o;
        o.xMin = 0;
        o.xMax = width;
        o.yMin = 0;
        o.yMax = 640;
        map = std::make_shared<MyMap>(o);
        LayerGpuManager::instance->LayerView->addChildAt(map, 0);
        map->addChildToLayer(std::make_shared<pf::gpu::Quad>(width, 640), 4, 0, 0, false);
        map->A_Slide = 15;
        map->spdMax = 40;
        map->initF(Value(Fn::make([this] {
            ASSERT_TRUE(map->addMouseMovieHandler());
            map->addAutoEnterFrame();
            ASSERT_TRUE(map->addMouseClickHandler(Value(Fn::make([this](const Value& p) { taps.push_back(p); }))));
        })));
    }
    void touch(TouchPhase phase, double x, double y) {
        dynamic_cast<GpuRuntimeLayer&>(*Config::NowGpu).gpu().touchProcessor().enqueue(1, phase, x, y);
        step();
    }

    std::shared_ptr<MyMap> map;
    std::vector<Value> taps;
};

TEST_F(MyMapTouchTest, dragPansTheWorldWithTheFingerAndTheReleaseFlicks) {
    courseMap();
    map->changeCameraPositionDirect(5000, 320);
    step();
    const double start = map->camera.x;
    touch(TouchPhase::Began, 600, 300);
    // The first move past the 1-unit start only starts the drag; each
    // later one moves the camera against the finger.
    for (int i = 1; i <= 10; ++i) touch(TouchPhase::Moved, 600 - 20 * i, 300 + i);
    EXPECT_DOUBLE_EQ(map->camera.x, start + 180);
    EXPECT_DOUBLE_EQ(map->camera.y, 320) << "the world is as high as the screen";
    EXPECT_EQ(map->layer(1)->x(), map->realx);
    // Released at 20 units per move: a glide of 20² / (2 × 0.5) = 400 units over 40 frames.
    touch(TouchPhase::Ended, 400, 310);
    EXPECT_TRUE(map->moving());
    step(38);
    EXPECT_TRUE(map->moving());
    EXPECT_LT(map->camera.x, start + 580);
    step(4);
    EXPECT_FALSE(map->moving());
    EXPECT_DOUBLE_EQ(map->camera.x, start + 580);
    EXPECT_TRUE(taps.empty()) << "a drag is no tap";

    // A drag past the end of the world stops at the limit, and so does the flick after it.
    map->changeCameraPositionDirect(14000, 320);
    touch(TouchPhase::Began, 1200, 300);
    for (int i = 1; i <= 30; ++i) touch(TouchPhase::Moved, 1200 - 40 * i, 300);
    EXPECT_EQ(map->camera.x, map->cx_max);
    touch(TouchPhase::Ended, 0, 300);
    step(100);
    EXPECT_EQ(map->camera.x, map->cx_max);
}

TEST_F(MyMapTouchTest, tapGivesTheWorldPointThatSelectsTheNodeUnderTheFinger) {
    courseMap();
    struct Node {
        const char* name;
        double x, y;
    };
    const Node nodes[] = {{"第1课", 1200, 300}, {"第2课", 1500, 300}};
    for (const Node& n : nodes) map->addChildToLayer(std::make_shared<pf::gpu::Quad>(40, 40), 4, n.x, n.y);
    map->changeCameraPositionDirect(1500, 320);
    step();
    ASSERT_EQ(map->realx, Config::stageRealW / 2 - 1500);
    const double screenX = 1520 + map->realx;
    touch(TouchPhase::Began, screenX, 310);
    touch(TouchPhase::Ended, screenX, 310);
    ASSERT_EQ(taps.size(), 1u);
    const double wx = taps[0].get("x").toNumber(), wy = taps[0].get("y").toNumber();
    EXPECT_NEAR(wx, 1520, 1e-9);
    EXPECT_NEAR(wy, 310 - map->realy, 1e-9);
    std::string hit;
    for (const Node& n : nodes)
        if (wx >= n.x && wx < n.x + 40 && wy >= n.y && wy < n.y + 40) hit = n.name;
    EXPECT_EQ(hit, "第2课");
    // A running camera move ends with a tap, and reports its end.
    int ends = 0;
    map->onMoveToTar(Value::object({{"x", Value(2000)}, {"y", Value(320)}}), 1, "", Value(Fn::make([&] { ++ends; })));
    step(2);
    touch(TouchPhase::Began, 640, 310);
    touch(TouchPhase::Ended, 640, 310);
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(map->moving());
    const double stopped = map->camera.x;
    step(40);
    EXPECT_EQ(map->camera.x, stopped) << "the move is over";
    // A press that travels more than a unit is a drag, not a tap.
    touch(TouchPhase::Began, screenX, 310);
    touch(TouchPhase::Moved, screenX + 3, 310);
    touch(TouchPhase::Ended, screenX + 3, 310);
    EXPECT_EQ(taps.size(), 2u);
}

TEST_F(MyMapTouchTest, wheelTurnsReachTheRollHandler) {
    courseMap();
    ASSERT_TRUE(map->addMouseRollHandler(Value(Fn::make([this](const Value& delta) {
        map->scaleCamera(delta.toNumber() / 10);
    }))));
    WindowPointerEvents::dispatchWheel(100, 100, 3);
    EXPECT_DOUBLE_EQ(map->camera.scale, 1.3);
    map->destroyF();
    WindowPointerEvents::dispatchWheel(100, 100, 1);
    EXPECT_DOUBLE_EQ(map->camera.scale, 1.3) << "a destroyed map hears no more";
    map.reset();
}

TEST_F(MyMapTouchTest, withoutTheUiLayerTheMapTakesNoInput) {
    PointerTracker::make = nullptr;
    MyMap_opition o;
    o.xMin = o.yMin = 0;
    o.xMax = 2000;
    o.yMax = 640;
    map = std::make_shared<MyMap>(o);
    EXPECT_FALSE(map->addMouseClickHandler(Value::null()));
    EXPECT_FALSE(map->addMouseMovieHandler());
    EXPECT_FALSE(map->addMouseRollHandler(Value::null()));
}

// ----- content from real bundles -----

class MyMapBundleTest : public MyMapTouchTest {
protected:
    // A bundle whose one image "img_t" is w × h.
    void writeTile(const std::string& name, int w, int h) {
        pf::test::BundleBuilder b(name);
        b.picture("img_t", w, h, 0xFF3366AA).section("img", "img_t", pf::Json::parseOrNull("[0, 0]"));
        const auto folder = dir / "app" / "assets" / name;
        std::filesystem::create_directories(folder);
        b.write(folder);
    }
};

TEST_F(MyMapBundleTest, groundTilesFillTheWorldAndGetContentOnlyInView) {
    writeTile("G", 400, 320);
    load(Value::array({Value::array({Value("G"), Value("swf")})}));
    MyMap_opition o;
    o.xMin = 0;
    o.xMax = 3000;  // 7.5 columns: the eighth one starts inside the world
    o.yMin = 0;
    o.yMax = 640;
    map = std::make_shared<MyMap>(o);
    LayerGpuManager::instance->LayerView->addChild(map);
    ASSERT_TRUE(map->addGripGround("G", "img_t"));
    EXPECT_EQ(map->option.gripW, 400);
    EXPECT_EQ(map->option.gripH, 320);
    ASSERT_EQ(map->layer(1)->numChildren(), 16);
    map->initF(Value::null());
    map->addAutoEnterFrame();
    int withContent = 0;
    for (const auto& o : map->DicObjects[1]) {
        // The view is [0, stageRealW]: tiles starting beyond it stay empty.
        const bool inView = o->x() <= Config::stageRealW;
        EXPECT_EQ(o->isShowed, inView) << o->x();
        EXPECT_EQ(o->mc != nullptr, inView) << o->x();
        if (o->mc) ++withContent;
    }
    EXPECT_EQ(withContent, 2 * (Config::stageRealW / 400 + 1));
    // Panning to the far end shows the last column and hides the first.
    map->changeCameraPositionDirect(3000, 320);
    step();
    const auto& tiles = map->DicObjects[1];
    EXPECT_TRUE(tiles.front()->mc && !tiles.front()->mc->visible());
    EXPECT_TRUE(tiles.back()->isShowed);
    EXPECT_FALSE(map->addGripGround("G", "img_missing"));
}

TEST_F(MyMapBundleTest, contentRectanglesOfTwoBundlesWithOneLinkNameStayApart) {
    writeTile("Big", 400, 320);
    writeTile("Small", 100, 50);
    load(Value::array({Value::array({Value("Big"), Value("swf")}), Value::array({Value("Small"), Value("swf")})}));
    MyMap_opition o;
    o.xMin = o.yMin = 0;
    o.xMax = 3000;
    o.yMax = 640;
    map = std::make_shared<MyMap>(o);
    auto small = map->addChildToLayer(MySourceManager::instance->getObjFromSwf(Value("Small"), Value("img_t")), 2);
    auto big = map->addChildToLayer(MySourceManager::instance->getObjFromSwf(Value("Big"), Value("img_t")), 2);
    ASSERT_TRUE(small && small->rec && big && big->rec);
    EXPECT_EQ(small->rec->w, 100);
    EXPECT_EQ(big->rec->w, 400);
    EXPECT_EQ(map->Recs_building.size(), 2u);
}

}  // namespace
