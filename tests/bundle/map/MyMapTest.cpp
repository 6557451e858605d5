// The pannable map: camera limits on several devices, taps in world units,
// flicks and timed moves on the virtual clock, culling, batched creation,
// zoom limits, layers inserted and removed, options filled from a laid-out
// sprite, and the end report of interrupted moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../layers/DisplayFixture.h"
#include "bundle/map/MyMap.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/dyn/Array.h"
#include "core/Config.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::Fn;
using pf::Value;

// Builds a point as the dynamic object with x and y that the map's calls take.
Value pt(double x, double y) { return Value::object({{"x", Value(x)}, {"y", Value(y)}}); }

// Tests start on a 1137 by 640 screen, which is 16:9 at the height of the map, so the world just
// fills the screen vertically at scale 1.
class MyMapTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startLoop();
        device(1137, 640);
    }
    // Sets the visible size directly, without a resize event, so it has to be called before the
    // map under test is set up.
    void device(int realW, int realH) {
        Config::stageRealW = realW;
        Config::stageRealH = realH;
    }
    // The pinyin course map: 15200 by 640, the course map's flick settings.
    std::shared_ptr<MyMap> courseMap(Value objects = Value::null()) {
        MyMap_opition o;
        o.xMin = 0;
        o.xMax = 15200;
        o.yMin = 0;
        o.yMax = 640;
        o.objectsAlways = objects;
        auto map = std::make_shared<MyMap>(o);
        map->A_Slide = 15;
        map->spdMax = 40;
        return map;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step();
    }
};

// The camera point is the middle of the screen, so the limits lie half a screen inside the world,
// cut to whole units: 1137 / 2 gives 568, and 15200 - 568.5 gives 14631. The smallest scale keeps
// the world as high as the screen: 576 / 640 = 0.9.
TEST_F(MyMapTest, cameraLimitsFollowTheDeviceSize) {
    struct Case {
        int w, h;
        int cxMin, cxMax, cyMin, cyMax;
        double sMin;
    };
    // 16:9, 20:9, 2:1, 4:3 and 3:2 devices. The last one's screen is taller
    // than the world: the pair inverts, the lower bound wins
    // below it and the upper bound everywhere else.
    for (auto c : {Case{1137, 640, 568, 14631, 320, 320, 1}, Case{1280, 576, 640, 14560, 288, 352, 0.9},
                   Case{1280, 640, 640, 14560, 320, 320, 1}, Case{853, 640, 426, 14773, 320, 320, 1},
                   Case{1280, 853, 640, 14560, 426, 213, 853.0 / 640}}) {
        device(c.w, c.h);
        auto map = courseMap();
        int ends = 0;
        map->initF(Value(Fn::make([&] { ++ends; })));
        // There are no objects to create, so the end is reported within initF and without a frame.
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(map->cx_min, c.cxMin) << c.w;
        EXPECT_EQ(map->cx_max, c.cxMax) << c.w;
        EXPECT_EQ(map->cy_min, c.cyMin) << c.w;
        EXPECT_EQ(map->cy_max, c.cyMax) << c.w;
        EXPECT_NEAR(map->camera.sMin, c.sMin, 1e-12) << c.w;
        // The values are distances, not targets; these overshoot on purpose so that the limits
        // decide where the camera lands.
        map->changeCameraPosition(-100000, 100000);
        EXPECT_EQ(map->camera.x, c.cxMin) << c.w;
        EXPECT_EQ(map->camera.y, c.cyMax) << c.w;
        // On the 3:2 device this reaches 426 after the step above gave 213, which shows both ends
        // of the inverted pair.
        map->changeCameraPosition(0, -200000);
        EXPECT_EQ(map->camera.y, c.cyMin) << c.w;
        // A drag moves the content with the finger and the camera against it, so a large negative
        // x leads to the right-hand limit.
        map->onMoveWithSlideDic(Value::object({{"类型", Value("移动")}, {"x", Value(-1e6)}, {"y", Value(0)}}));
        EXPECT_EQ(map->camera.x, c.cxMax);
        map->destroyF();
    }
}

// A layer is placed at half the screen width less camera times scale: 568.5 - 1000 = -431.5, cut
// to -431. A tap is turned back with that whole number, (0 + 431) / 1 = 431, so that it agrees
// with what is drawn.
TEST_F(MyMapTest, tapPointBecomesWorldUnitsAndLayersSitAtWholeUnits) {
    struct Case {
        double zoom;  // added to the scale of 1
        double cameraX;
        int realx;
        double screenX, worldX;
    };
    // At 1.5 the offset is 568.5 - 1000 * 1.5 = -931.5, placed at -931.
    for (auto c : {Case{0, 1000, -431, 0, 431}, Case{0, 1000, -431, 568, 999}, Case{0.5, 1000, -931, 0, 931 / 1.5}}) {
        auto map = courseMap();
        map->initF(Value::null());
        // The argument is added to the current scale: 0.5 gives 1.5.
        map->scaleCamera(c.zoom);
        map->changeCameraPositionDirect(c.cameraX, 320);
        map->addAutoEnterFrame();
        EXPECT_EQ(map->realx, c.realx) << c.zoom;
        EXPECT_EQ(map->layer(4)->x(), c.realx) << c.zoom;
        Value p = pt(c.screenX, 10);
        // The point is changed in place: the same object that went in with screen units is read
        // below in world units.
        map->onTapPoint(p);
        EXPECT_DOUBLE_EQ(p.get("x").toNumber(), c.worldX) << c.zoom;
        EXPECT_DOUBLE_EQ(p.get("y").toNumber(), c.zoom == 0 ? 10 : (10 - map->realy) / 1.5) << c.zoom;
        map->destroyF();
    }
}

// The speed of 55 is cut to the cap of 40, and the glide covers its square: 40 × 40 = 1600, from
// 5000 to 6600. A negative flick moves the camera to the right, as with a drag.
TEST_F(MyMapTest, flickAtTheCapGlidesSixteenHundredUnitsOverEightyFrames) {
    auto map = courseMap();
    map->initF(Value::null());
    map->changeCameraPositionDirect(5000, 320);
    map->addAutoEnterFrame();
    map->onMoveWithSlideDic(Value::object({{"类型", Value("滑动")}, {"x", Value(-55)}, {"y", Value(0)}}));
    ASSERT_TRUE(map->moving());
    // Checked one frame before the end and then a little after it, so that rounding in the summed
    // time cannot upset the test.
    frames(79);
    EXPECT_TRUE(map->moving());
    EXPECT_LT(map->camera.x, 6600);
    frames(3);
    EXPECT_FALSE(map->moving());
    EXPECT_NEAR(map->camera.x, 6600, 1e-6);
    // Near the end the glide stops at the limit.
    map->changeCameraPositionDirect(14000, 320);
    // The full glide would reach 14000 + 1600 = 15600, beyond the limit of 14631.
    map->onMoveWithSlideDic(Value::object({{"类型", Value("滑动")}, {"x", Value(-40)}, {"y", Value(0)}}));
    frames(90);
    EXPECT_EQ(map->camera.x, 14631);
    // A slow flick lands within 100 units and is applied at once.
    map->onMoveWithSlideDic(Value::object({{"类型", Value("滑动")}, {"x", Value(9)}, {"y", Value(0)}}));
    EXPECT_FALSE(map->moving());
    // 9 × 9 = 81 is below 100, so the camera is moved within the call and no move is left running.
    // The positive x takes it to the left.
    EXPECT_EQ(map->camera.x, 14631 - 81);
    // Busy maps ignore drags and flicks.
    map->busy = true;
    map->onMoveWithSlideDic(Value::object({{"类型", Value("移动")}, {"x", Value(50)}, {"y", Value(0)}}));
    EXPECT_EQ(map->camera.x, 14631 - 81);
    map->destroyF();
}

// A caller may wait for the end of a move before it goes on, so an interrupted move has to report
// too, exactly once. The counter is shared by the moves below and grows by one for each.
TEST_F(MyMapTest, interruptedMovesStillReportTheirEnd) {
    auto map = courseMap();
    map->initF(Value::null());
    map->addAutoEnterFrame();
    int ends = 0;
    const Value onEnd(Fn::make([&] { ++ends; }));
    // Interrupted by a tap, a drag step and a newer move: each reports once.
    map->onMoveToTar(pt(5000, 320), 0.5, "", onEnd);
    frames(3);
    // The end is reported within the tap itself; no frame runs before the check.
    map->onTapPoint(pt(10, 10));
    EXPECT_EQ(ends, 1);
    map->onMoveToTar(pt(9000, 320), 0.5, "", onEnd);
    frames(3);
    map->onMoveWithSlideDic(Value::object({{"类型", Value("移动")}, {"x", Value(5)}, {"y", Value(0)}}));
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(map->moving());
    map->onMoveToTar(pt(2000, 320), 0.5, "", onEnd);
    frames(2);
    // Starting a new move first ends the running one: the count goes to 3 here, and the new move
    // adds its own when it arrives.
    map->onMoveToTar(pt(12000, 320), 0.5, "", onEnd);
    EXPECT_EQ(ends, 3);
    // Half a second is about 15 frames, so 20 are enough for the move to arrive.
    frames(20);
    EXPECT_EQ(ends, 4);
    EXPECT_NEAR(map->camera.x, 12000, 1e-6);  // the newer move is not cut short
    // A target 99 units away is jumped to, with its end reported.
    map->onMoveToTar(pt(12099, 320), 2, "", onEnd);
    EXPECT_EQ(ends, 5);
    EXPECT_EQ(map->camera.x, 12099);
    // The given time of 2 seconds is not used for the jump; more frames must not report the end a
    // second time.
    frames(5);
    EXPECT_EQ(ends, 5);
    map->destroyF();
}

// Only the screen is destroyed here. That reaches the map as its child, and the map in turn takes
// down its objects, its layers and the running move.
TEST_F(MyMapTest, screenTeardownDestroysTheMapWithItsObjectsAndUpdates) {
    auto screen = std::make_shared<pf::gpu::Sprite>();
    auto map = courseMap();
    screen->addChild(map);
    map->initF(Value::null());
    map->addAutoEnterFrame();
    auto obj = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(10, 10), 2, 50, 50);
    int ends = 0;
    map->onMoveToTar(pt(5000, 320), 0.5, "", Value(Fn::make([&] { ++ends; })));
    Tool_ObjUtils::destroyF_One(screen);
    EXPECT_TRUE(obj->isDestroyed);
    EXPECT_EQ(map->layer(1), nullptr);
    EXPECT_EQ(map->parent(), nullptr);
    // Longer than the half-second move, so an update left behind would still show up.
    frames(30);
    EXPECT_FALSE(map->moving());
    EXPECT_EQ(ends, 0) << "nobody is left to hear the end";
}

// Unlike a proper teardown, the map simply goes away in the middle of a move. What it registered
// with the frame loop must neither keep the move going nor reach into the freed map.
TEST_F(MyMapTest, mapDroppedDuringAMoveIsNeverCalledAgain) {
    auto map = courseMap();
    map->initF(Value::null());
    map->addAutoEnterFrame();
    int ends = 0;
    map->onMoveToTar(pt(5000, 320), 0.5, "", Value(Fn::make([&] { ++ends; })));
    frames(2);
    // Drops the test's own reference without calling destroyF first.
    map.reset();
    frames(30);
    EXPECT_EQ(ends, 0);
}

// The view runs from 0 to 1137 with the camera at its left limit, and touching counts as visible.
// The first object ends at -50 + 50 = 0 and is shown, the one at 1137 is shown as well, and the
// one at 1138 is not.
TEST_F(MyMapTest, objectsAreShownWhenTheyTouchTheView) {
    auto map = courseMap();
    map->initF(Value::null());
    auto touching = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(10, 10), 4, -50, 100);
    touching->rec = MyMap_object::Rec{0, 0, 50, 10};  // ends exactly at the left edge
    auto beyond = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(10, 10), 4, 1138, 100);
    beyond->rec = MyMap_object::Rec{0, 0, 10, 10};
    auto edge = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(10, 10), 4, 1137, 100);
    edge->rec = MyMap_object::Rec{0, 0, 10, 10};
    // A layer key that does not exist gives null and a log line instead of an object.
    EXPECT_EQ(map->addChildToLayer(std::make_shared<pf::gpu::Quad>(1, 1), 9), nullptr);
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find("Map中没有图层") != std::string::npos; }));
    // Runs one update by hand, since this test never hooks the map up to the frame loop.
    map->enterF();
    EXPECT_TRUE(touching->isShowed);
    EXPECT_FALSE(beyond->isShowed);
    EXPECT_TRUE(edge->isShowed);
    EXPECT_FALSE(beyond->mc->visible());
    // A destroyed object stays in its layer's list for the moment; the update after the next
    // camera movement removes it, which leaves two of the three.
    beyond->destroyF();
    map->changeCameraPosition(10, 0);
    map->enterF();
    EXPECT_EQ(map->DicObjects[4].size(), 2u);
    map->destroyF();
}

// Fewer than 30 objects are finished inside initF. Beyond that, each full batch of 30 puts the end
// off by two frames: 30 and 31 objects need 2, and 61 need 4.
TEST_F(MyMapTest, alwaysPresentObjectsAreMadeThirtyPerFrame) {
    struct Case {
        int objects;
        int framesToEnd;
    };
    for (auto c : {Case{29, 0}, Case{30, 2}, Case{31, 2}, Case{61, 4}}) {
        std::vector<Value> list;
        for (int i = 0; i < c.objects; ++i)
            list.push_back(Value::object(
                {{"x", Value(i * 10.0)},
                 {"y", Value(0)},
                 {"selfInfo", Value::object({{"swf", Value("b")}, {"url", Value("")}, {"layer", Value(2)}})}}));
        auto map = courseMap(Value::array(std::move(list)));
        int ends = 0, at = -1;
        map->initF(Value(Fn::make([&] { ++ends; })));
        int f = 0;
        // The end may already have come inside initF, before the first frame; that is recorded as
        // frame 0.
        if (ends) at = 0;
        // The limit of 10 frames makes a missing end a failed check and not an endless loop.
        while (!ends && f < 10) {
            runtime.step();
            ++f;
            if (ends) at = f;
        }
        EXPECT_EQ(ends, 1) << c.objects;
        EXPECT_EQ(at, c.framesToEnd) << c.objects;
        EXPECT_EQ(map->layer(2)->numChildren(), c.objects);
        map->destroyF();
    }
}

// A scale is held between the camera's minimum and 1.5, however large the step. At 0.3 the map is
// in its mip state, at 1.5 it is not.
TEST_F(MyMapTest, zoomIsClampedAndSortsByDepth) {
    auto map = courseMap();
    map->initF(Value::null());
    // Lowered by hand, because on this screen the minimum is 1 and the map could not be zoomed out
    // at all.
    map->camera.sMin = 0.3;
    map->scaleCamera(-10);
    EXPECT_EQ(map->camera.scale, 0.3);
    EXPECT_TRUE(map->isMip);
    map->scaleCamera(10);
    EXPECT_EQ(map->camera.scale, 1.5);
    EXPECT_FALSE(map->isMip);
    EXPECT_EQ(map->layer(1)->scaleX(), 1.5);
    auto a = std::make_shared<pf::gpu::Quad>(1, 1), b = std::make_shared<pf::gpu::Quad>(1, 1);
    map->addChildToLayer(a, 3, 0, 50, false);
    map->addChildToLayer(b, 3, 0, 10, false);
    // Sorting is done on request: the mark is set for layer 3 and the next update orders it by y.
    // The object at 10 was added last and moves in front of the one at 50.
    map->needSortLayers[3] = true;
    map->enterF();
    EXPECT_EQ(map->layer(3)->getChildAt(0)->y(), 10);
    map->destroyF();
}

// An inserted layer gets the map's current position and scale at once, not just on the next
// update, so it does not jump when the camera moves.
TEST_F(MyMapTest, insertedLayersMoveWithTheOthersAndRemovedOnesTakeTheirObjects) {
    auto map = courseMap();
    map->initF(Value::null());
    map->changeCameraPositionDirect(3000, 320);
    map->scaleCamera(0.25);
    auto extra = std::make_shared<pf::gpu::Sprite>();
    // Keys count up from the number of layers: 4 is taken, so 5.
    const int key = map->insertLayer(1, extra);
    EXPECT_EQ(key, 5);
    EXPECT_EQ(map->getChildIndex(extra.get()), 1);
    EXPECT_EQ(extra->x(), map->layer(1)->x());
    EXPECT_EQ(extra->scaleX(), 1.25);
    EXPECT_EQ(map->insertLayer(0, extra), 5) << "a layer keeps its key";
    EXPECT_EQ(map->insertLayer(0, nullptr), -1);
    // The update places layers after a camera movement, and the new layer now follows the map's
    // own offset.
    map->changeCameraPosition(-400, 0);
    map->enterF();
    EXPECT_EQ(extra->x(), map->realx);

    auto onTwo = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(4, 4), 2, 100, 100);
    auto onFive = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(4, 4), key, 100, 100);
    ASSERT_NE(onFive, nullptr);
    // A layer can be removed by its key or, as further down, by the layer itself. Both ways
    // destroy the objects on it.
    map->removeLayer(key);
    EXPECT_EQ(map->layer(key), nullptr);
    EXPECT_EQ(extra->parent(), nullptr);
    EXPECT_TRUE(onFive->isDestroyed);
    map->removeLayer(map->layer(2));
    EXPECT_EQ(map->layer(2), nullptr);
    EXPECT_TRUE(onTwo->isDestroyed);
    // Keys that name no layer are ignored; the count below shows that just the two real removals
    // took effect.
    map->removeLayer(-1);
    map->removeLayer(42);
    EXPECT_EQ(map->layerCount(), 3u);
    // The destroyed objects leave the culling lists on the next update.
    map->changeCameraPosition(50, 0);
    map->enterF();
    EXPECT_TRUE(map->DicObjects[key].empty());
    EXPECT_TRUE(map->DicObjects[2].empty());
    // Keys count from the number of layers left (3): 3 and 4 are taken.
    EXPECT_EQ(map->insertLayer(9, std::make_shared<pf::gpu::Sprite>()), 5);
    map->destroyF();
}

TEST_F(MyMapTest, aLaidOutSpriteBecomesAlwaysPresentObjectsByPresetOrByItsOwnRecord) {
    // A map drawn as one sprite: children of bundle "B" by preset index, by
    // preset link name and by a record of their own; one of another bundle.
    auto sprite = std::make_shared<pf::gpu::Sprite>();
    // Adds one child with a 30 by 20 quad shifted by -5, so that the bounds of a child do not
    // start at its own origin.
    auto child = [&](const std::string& bundle, const std::string& link, double x, double y, const std::string& name) {
        auto c = std::make_shared<SwfSprite>();
        c->swfName = bundle;
        c->classLink = link;
        c->setName(name);
        auto q = std::make_shared<pf::gpu::Quad>(30, 20);
        q->setX(-5);
        c->addChild(q);
        c->setX(x);
        c->setY(y);
        sprite->addChild(c);
        return c;
    };
    child("B", "spr_tree", 100, 50, "t1");
    child("B", "spr_rock", 200, 60, "r1");
    // Its link is in the bundle's list but in no preset, so it needs a record of its own. The
    // scale of 2 shows whether the bounds are taken before or after scaling.
    auto own = child("B", "spr_house", 300, 70, "h1");
    own->setScaleX(2);
    // This bundle is not among the options, so the child is left out: four children give three
    // records.
    child("Other", "spr_tree", 400, 80, "o1");

    MyMap_opition o;
    o.xMin = 0;
    o.xMax = 15200;
    o.yMin = 0;
    o.yMax = 640;
    // The position in these lists is what the presets refer to: bundle 0 is "B", and url 0 in it
    // is "spr_tree". A preset may also give the link name itself, as the second one does.
    o.swfs = Value::array({Value::object({{"name", Value("MapB")},
                                          {"swf", Value("B")},
                                          {"url", Value::array({Value("spr_tree"), Value("spr_house")})}})});
    o.presuppositions = Value::array(
        {Value::object({{"swf", Value(0)}, {"url", Value(0)}, {"layer", Value(3)}}),
         Value::object({{"swf", Value(0)}, {"url", Value("spr_rock")}, {"layer", Value(2)}})});
    o.addSpriteAllChildIntoAlways(sprite);
    ASSERT_EQ(o.objectsAlways.length(), 3u);
    // The tree matches the first preset by index and the rock the second by name; each record
    // keeps just the number of its preset.
    EXPECT_EQ(o.objectsAlways.at(0).get("pid").toNumber(), 0);
    EXPECT_EQ(o.objectsAlways.at(1).get("pid").toNumber(), 1);
    const Value self = o.objectsAlways.at(2).get("selfInfo");
    EXPECT_EQ(self.get("url").toString(), "spr_house");
    // Without a preset to name a layer, the object goes to layer 4.
    EXPECT_EQ(self.get("layer").toNumber(), 4);
    // The bounds include the child's scale: -5 × 2 = -10 for x and 30 × 2 = 60 for the width.
    EXPECT_EQ(self.get("rec").get("x").toNumber(), -10);
    EXPECT_EQ(self.get("rec").get("w").toNumber(), 60);
    Value sources = Value::array();
    // Adds the bundles to the caller's list, each as a pair of name and kind.
    o.addSource(sources);
    ASSERT_EQ(sources.length(), 1u);
    EXPECT_EQ(sources.at(0).at(0).toString(), "MapB");
    EXPECT_EQ(sources.at(0).at(1).toString(), "swf");

    // The filled options now drive a real map, to show that the records lead back to the right
    // bundle, link, name and place.
    auto map = std::make_shared<MyMap>(o);
    map->initF(Value::null());
    // Each object lands on the layer of its preset or record: the tree on 3, the rock on 2 and the
    // house on 4.
    ASSERT_EQ(map->layer(3)->numChildren(), 1);
    auto tree = std::dynamic_pointer_cast<MyMap_object>(map->layer(3)->getChildAt(0));
    EXPECT_EQ(tree->swf, "B");
    EXPECT_EQ(tree->url, "spr_tree");
    EXPECT_EQ(tree->name(), "t1");
    EXPECT_EQ(tree->x(), 100);
    auto rock = std::dynamic_pointer_cast<MyMap_object>(map->layer(2)->getChildAt(0));
    EXPECT_EQ(rock->url, "spr_rock");
    auto house = std::dynamic_pointer_cast<MyMap_object>(map->layer(4)->getChildAt(0));
    EXPECT_EQ(house->url, "spr_house");
    EXPECT_EQ(house->scaleX(), 2) << "the child's matrix comes along";
    EXPECT_EQ(house->x(), 300);
    ASSERT_TRUE(house->rec.has_value());
    EXPECT_EQ(house->rec->w, 60);
    map->destroyF();
}

TEST_F(MyMapTest, recordsNamingNoUsablePresetOrLayerAreLeftOut) {
    // Out-of-range indexes and a missing layer are outside input: logged or
    // skipped, never a crash, and initialisation still ends.
    auto map = courseMap(Value::array({
        Value::object({{"pid", Value(7)}, {"x", Value(1)}}),
        Value::object({{"x", Value(2)}}),
        Value::object({{"selfInfo", Value::object({{"swf", Value(3)}, {"url", Value(9)}, {"layer", Value(1)}})}}),
        Value::object({{"selfInfo", Value::object({{"swf", Value("b")}, {"url", Value("u")}, {"layer", Value(8)}})}}),
        Value("not a record"),
    }));
    int ends = 0;
    map->initF(Value(Fn::make([&] { ++ends; })));
    // Five records are fewer than one batch, so the end comes within initF even though most of
    // them place nothing.
    EXPECT_EQ(ends, 1);
    // Of the five records only the third leaves an object: its layer exists, even though its
    // bundle and url indexes lead nowhere.
    EXPECT_EQ(map->layer(1)->numChildren(), 1) << "an unresolved bundle still places an empty object";
    // The log line has to end with the missing layer's key, so that the faulty record can be
    // traced.
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const std::string& l) {
        return l.starts_with("Map中没有图层") && l.ends_with("8");
    }));
    map->destroyF();
}

}  // namespace
