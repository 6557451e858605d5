// The pannable map: camera limits on several devices, taps in world units,
// flicks and timed moves on the virtual clock, culling, batched creation,
// zoom limits, and the end report of interrupted moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../layers/DisplayFixture.h"
#include "bundle/map/MyMap.h"
#include "core/Config.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::Fn;
using pf::Value;

Value pt(double x, double y) { return Value::object({{"x", Value(x)}, {"y", Value(y)}}); }

class MyMapTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startLoop();
        device(1137, 640);
    }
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

TEST_F(MyMapTest, cameraLimitsFollowTheDeviceSize) {
    struct Case {
        int w, h;
        int cxMin, cxMax, cyMin, cyMax;
        double sMin;
    };
    for (auto c : {Case{1137, 640, 568, 14631, 320, 320, 1}, Case{1280, 576, 640, 14560, 288, 352, 0.9}}) {
        device(c.w, c.h);
        auto map = courseMap();
        int ends = 0;
        map->initF(Value(Fn::make([&] { ++ends; })));
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(map->cx_min, c.cxMin) << c.w;
        EXPECT_EQ(map->cx_max, c.cxMax) << c.w;
        EXPECT_EQ(map->cy_min, c.cyMin) << c.w;
        EXPECT_EQ(map->cy_max, c.cyMax) << c.w;
        EXPECT_NEAR(map->camera.sMin, c.sMin, 1e-12) << c.w;
        map->changeCameraPosition(-100000, 100000);
        EXPECT_EQ(map->camera.x, c.cxMin);
        EXPECT_EQ(map->camera.y, c.cyMax);
        map->onMoveWithSlideDic(Value::object({{"类型", Value("移动")}, {"x", Value(-1e6)}, {"y", Value(0)}}));
        EXPECT_EQ(map->camera.x, c.cxMax);
        map->destroyF();
    }
}

TEST_F(MyMapTest, tapPointBecomesWorldUnitsAndLayersSitAtWholeUnits) {
    auto map = courseMap();
    map->initF(Value::null());
    map->changeCameraPositionDirect(1000, 320);
    map->addAutoEnterFrame();
    EXPECT_EQ(map->realx, -431);
    EXPECT_EQ(map->layer(4)->x(), -431);
    Value p = pt(0, 10);
    map->onTapPoint(p);
    EXPECT_EQ(p.get("x").toNumber(), 431);
    EXPECT_EQ(p.get("y").toNumber(), 10);
    map->destroyF();
}

TEST_F(MyMapTest, flickAtTheCapGlidesSixteenHundredUnitsOverEightyFrames) {
    auto map = courseMap();
    map->initF(Value::null());
    map->changeCameraPositionDirect(5000, 320);
    map->addAutoEnterFrame();
    map->onMoveWithSlideDic(Value::object({{"类型", Value("滑动")}, {"x", Value(-55)}, {"y", Value(0)}}));
    ASSERT_TRUE(map->moving());
    frames(79);
    EXPECT_TRUE(map->moving());
    EXPECT_LT(map->camera.x, 6600);
    frames(3);
    EXPECT_FALSE(map->moving());
    EXPECT_NEAR(map->camera.x, 6600, 1e-6);
    // Near the end the glide stops at the limit.
    map->changeCameraPositionDirect(14000, 320);
    map->onMoveWithSlideDic(Value::object({{"类型", Value("滑动")}, {"x", Value(-40)}, {"y", Value(0)}}));
    frames(90);
    EXPECT_EQ(map->camera.x, 14631);
    // A slow flick lands within 100 units and is applied at once.
    map->onMoveWithSlideDic(Value::object({{"类型", Value("滑动")}, {"x", Value(9)}, {"y", Value(0)}}));
    EXPECT_FALSE(map->moving());
    EXPECT_EQ(map->camera.x, 14631 - 81);
    // Busy maps ignore drags and flicks.
    map->busy = true;
    map->onMoveWithSlideDic(Value::object({{"类型", Value("移动")}, {"x", Value(50)}, {"y", Value(0)}}));
    EXPECT_EQ(map->camera.x, 14631 - 81);
    map->destroyF();
}

TEST_F(MyMapTest, interruptedMovesStillReportTheirEnd) {
    auto map = courseMap();
    map->initF(Value::null());
    map->addAutoEnterFrame();
    int ends = 0;
    const Value onEnd(Fn::make([&] { ++ends; }));
    // Interrupted by a tap, a drag step and a newer move: each reports once.
    map->onMoveToTar(pt(5000, 320), 0.5, "", onEnd);
    frames(3);
    map->onTapPoint(pt(10, 10));
    EXPECT_EQ(ends, 1);
    map->onMoveToTar(pt(9000, 320), 0.5, "", onEnd);
    frames(3);
    map->onMoveWithSlideDic(Value::object({{"类型", Value("移动")}, {"x", Value(5)}, {"y", Value(0)}}));
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(map->moving());
    map->onMoveToTar(pt(2000, 320), 0.5, "", onEnd);
    frames(2);
    map->onMoveToTar(pt(12000, 320), 0.5, "", onEnd);
    EXPECT_EQ(ends, 3);
    frames(20);
    EXPECT_EQ(ends, 4);
    EXPECT_NEAR(map->camera.x, 12000, 1e-6);  // the newer move is not cut short
    // A target 99 units away is jumped to, with its end reported.
    map->onMoveToTar(pt(12099, 320), 2, "", onEnd);
    EXPECT_EQ(ends, 5);
    EXPECT_EQ(map->camera.x, 12099);
    frames(5);
    EXPECT_EQ(ends, 5);
    map->destroyF();
}

TEST_F(MyMapTest, mapDroppedDuringAMoveIsNeverCalledAgain) {
    auto map = courseMap();
    map->initF(Value::null());
    map->addAutoEnterFrame();
    int ends = 0;
    map->onMoveToTar(pt(5000, 320), 0.5, "", Value(Fn::make([&] { ++ends; })));
    frames(2);
    map.reset();
    frames(30);
    EXPECT_EQ(ends, 0);
}

TEST_F(MyMapTest, objectsAreShownWhenTheyTouchTheView) {
    auto map = courseMap();
    map->initF(Value::null());
    auto touching = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(10, 10), 4, -50, 100);
    touching->rec = MyMap_object::Rec{0, 0, 50, 10};  // ends exactly at the left edge
    auto beyond = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(10, 10), 4, 1138, 100);
    beyond->rec = MyMap_object::Rec{0, 0, 10, 10};
    auto edge = map->addChildToLayer(std::make_shared<pf::gpu::Quad>(10, 10), 4, 1137, 100);
    edge->rec = MyMap_object::Rec{0, 0, 10, 10};
    EXPECT_EQ(map->addChildToLayer(std::make_shared<pf::gpu::Quad>(1, 1), 9), nullptr);
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find("Map中没有图层") != std::string::npos; }));
    map->enterF();
    EXPECT_TRUE(touching->isShowed);
    EXPECT_FALSE(beyond->isShowed);
    EXPECT_TRUE(edge->isShowed);
    EXPECT_FALSE(beyond->mc->visible());
    beyond->destroyF();
    map->changeCameraPosition(10, 0);
    map->enterF();
    EXPECT_EQ(map->DicObjects[4].size(), 2u);
    map->destroyF();
}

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
        if (ends) at = 0;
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

TEST_F(MyMapTest, zoomIsClampedAndSortsByDepth) {
    auto map = courseMap();
    map->initF(Value::null());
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
    map->needSortLayers[3] = true;
    map->enterF();
    EXPECT_EQ(map->layer(3)->getChildAt(0)->y(), 10);
    map->destroyF();
}

}  // namespace
