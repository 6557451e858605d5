// The engine's box hit tests: edge rules of points, ranges and boxes, the
// signed overlap and middle of two boxes, display boxes on a stage (also
// under mirrored and rotated parents) and areas with drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/media/KHitCheck.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"

namespace {

constexpr double NaN = KHitCheck::kNaN;

struct PointCase {
    double px, py;
    bool inside;
};

TEST(KHitCheckTest, pointTestsCountEdgesAsInside) {
    // The box (10, 20) to (110, 70), as a sized and as a corner box.
    const PointCase cases[] = {
        {10, 20, true},  {110, 70, true}, {60, 45, true},  {9.99, 45, false}, {110.01, 45, false},
        {60, 19.9, false}, {60, 70.1, false}, {NaN, 45, true}, {60, NaN, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KHitCheck::checkHitPoint(10, 20, 100, 50, {c.px, c.py}), c.inside) << c.px << "," << c.py;
        EXPECT_EQ(KHitCheck::checkHitPoint2(10, 20, 110, 70, c.px, c.py), c.inside) << c.px << "," << c.py;
    }
}

struct OverlapCase {
    double a[4];
    double b[4];
    bool overlap;
};

TEST(KHitCheckTest, boxesThatOnlyTouchDoNotOverlap) {
    const OverlapCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false},     // shared edge on x
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false},     // shared edge on y
        {{5, 5, 5, 5}, {5, 5, 5, 5}, false},          // two zero-width boxes at one place
        {{0, 0, 100, 100}, {50, 50, 50, 60}, true},   // a zero-width box inside another
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false},
        {{20, 0, 30, 10}, {0, 0, 25, 10}, true},      // the second box starts first
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true},       // equal starts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KHitCheck::checkIsHit(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.overlap);
        EXPECT_EQ(KHitCheck::checkIsHit2(c.a[0], c.a[1], c.a[2] - c.a[0], c.a[3] - c.a[1], c.b[0], c.b[1],
                                         c.b[2] - c.b[0], c.b[3] - c.b[1]),
                  c.overlap);
        EXPECT_EQ(KHitCheck::checkIsHitX(c.a[0], c.a[2], c.b[0], c.b[2]),
                  KHitCheck::checkIsHit(c.a[0], 0, c.a[2], 1, c.b[0], 0, c.b[2], 1));
    }
}

TEST(KHitCheckTest, valueInRangeExcludesBothEnds) {
    EXPECT_FALSE(KHitCheck::checkHitX(0, 10, 0));
    EXPECT_FALSE(KHitCheck::checkHitX(0, 10, 10));
    EXPECT_TRUE(KHitCheck::checkHitX(0, 10, 0.001));
    EXPECT_FALSE(KHitCheck::checkHitX(0, 10, NaN));
}

TEST(KHitCheckTest, signedOverlapOfRanges) {
    struct Case {
        double x1, x12, x2, x22, x2w, x1w, result;
    };
    const Case cases[] = {
        {0, 10, 5, 20, NaN, NaN, -5},   // A starts first: A's end reaches 5 into B
        {10, 30, 0, 15, NaN, NaN, 5},   // B starts first: B's end reaches 5 into A
        {0, 10, 0, 10, NaN, NaN, 10},   // equal starts, A wide: the positive form
        {0, 1, 0, 10, NaN, NaN, -1},    // equal starts, A narrower than 2: the negative form
        {0, 30, 5, 20, -10, NaN, 20},   // A starts first, but not before B's given half width
        {10, 30, 0, 15, NaN, 20, 5},    // B starts inside A's given half width
        {10, 30, 8, 15, NaN, -5, -22},  // B starts past A's given half width
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KHitCheck::crossX(c.x1, c.x12, c.x2, c.x22, c.x2w, c.x1w), c.result)
            << c.x1 << ".." << c.x12 << " / " << c.x2 << ".." << c.x22;
    }
}

TEST(KHitCheckTest, middleOfTheOverlap) {
    const auto p = KHitCheck::crossPoint(0, 0, 10, 10, 5, 5, 20, 20);
    EXPECT_EQ(p.x, 7.5);
    EXPECT_EQ(p.y, 7.5);
    const auto inner = KHitCheck::crossPoint(0, 0, 100, 100, 20, 30, 40, 50);
    EXPECT_EQ(inner.x, 30);
    EXPECT_EQ(inner.y, 40);
    const auto gap = KHitCheck::crossPoint(0, 0, 10, 10, 20, 0, 30, 10);  // the middle of the gap on x
    EXPECT_EQ(gap.x, 15);
    EXPECT_EQ(gap.y, 5);
}

class DisplayBoxTest : public ::testing::Test {
protected:
    std::shared_ptr<pf::gpu::Stage> stage = std::make_shared<pf::gpu::Stage>(1280, 640);
    std::shared_ptr<pf::gpu::Sprite> parent = std::make_shared<pf::gpu::Sprite>();
    std::shared_ptr<pf::gpu::Quad> quad = std::make_shared<pf::gpu::Quad>(100, 100);
};

TEST_F(DisplayBoxTest, displayOffTheStageNeverHits) {
    parent->addChild(quad);
    EXPECT_FALSE(KHitCheck::getDisplayAreaObject(quad.get()));
    EXPECT_FALSE(KHitCheck::checkHitDisplay(quad.get(), 50, 50));
    EXPECT_FALSE(KHitCheck::checkHitDisplayObj(std::nullopt, 0, 0));
}

TEST_F(DisplayBoxTest, scaledBoxKeepsItsCentre) {
    stage->addChild(parent);
    parent->addChild(quad);
    const struct {
        double x, y;
        bool hit;
    } cases[] = {{25, 25, true}, {75, 75, true}, {50, 50, true}, {24.9, 50, false}, {50, 75.1, false}};
    for (const auto& c : cases) EXPECT_EQ(KHitCheck::checkHitDisplay(quad.get(), c.x, c.y, 0.5), c.hit);
    EXPECT_TRUE(KHitCheck::checkHitDisplay(quad.get(), 0, 100));
}

TEST_F(DisplayBoxTest, boxInStageCoordinatesUnderMovedAndScaledParent) {
    stage->addChild(parent);
    parent->addChild(quad);
    parent->setX(200);
    parent->setY(100);
    parent->setScale(2);
    quad->setX(10);
    const auto box = KHitCheck::getDisplayAreaObject(quad.get());
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->x, 220);
    EXPECT_DOUBLE_EQ(box->y, 100);
    EXPECT_DOUBLE_EQ(box->x2, 420);
    EXPECT_DOUBLE_EQ(box->y2, 300);
}

TEST_F(DisplayBoxTest, pressesHitUnderMirroredAndRotatedParents) {
    stage->addChild(parent);
    parent->addChild(quad);
    parent->setX(500);
    parent->setY(300);
    // Mirrored: the quad spans 400..500 on the stage.
    parent->setScaleX(-1);
    EXPECT_TRUE(KHitCheck::checkHitDisplay(quad.get(), 450, 350));
    EXPECT_FALSE(KHitCheck::checkHitDisplay(quad.get(), 550, 350));
    // A quarter turn: x' = -y, so the quad spans 400..500 and 300..400.
    parent->setScaleX(1);
    parent->setRotation(std::numbers::pi / 2);
    const auto box = KHitCheck::getDisplayAreaObject(quad.get());
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x, 400, 1e-9);
    EXPECT_NEAR(box->x2, 500, 1e-9);
    EXPECT_NEAR(box->y, 300, 1e-9);
    EXPECT_NEAR(box->y2, 400, 1e-9);
    EXPECT_TRUE(KHitCheck::checkHitDisplay(quad.get(), 450, 350));
}

TEST_F(DisplayBoxTest, localBoxFromPositionPivotAndSize) {
    quad->setX(50);
    quad->setY(40);
    quad->setPivotX(10);
    quad->setPivotY(20);
    quad->setScale(2);
    // Left 50 - 10 * 2 = 30, top 40 - 20 * 2 = 0, size 200 x 200; no stage needed.
    EXPECT_TRUE(KHitCheck::checkHitDisplayLocal(quad.get(), 30, 0));
    EXPECT_TRUE(KHitCheck::checkHitDisplayLocal(quad.get(), 230, 200));
    EXPECT_FALSE(KHitCheck::checkHitDisplayLocal(quad.get(), 29, 100));
    EXPECT_FALSE(KHitCheck::checkHitDisplayLocal(quad.get(), 100, 201));
}

pf::Value numbers(std::initializer_list<double> list) {
    auto a = pf::Value::array();
    for (double d : list) a.asArray()->push(d);
    return a;
}

// An area of 40 x 40 at (100, 200) whose drawing is a triangle filling the
// lower-left half of a 20 x 20 square, rasterised at scale 2.
pf::Value triangleArea() {
    auto fill = pf::Value::object({{"color", 16711680}});
    auto path = pf::Value::object({{"commands", numbers({1, 2, 2, 2})}, {"data", numbers({0, 0, 0, 20, 20, 20, 0, 0})}});
    return pf::Value::object({{"id", "a"},
                              {"x", 100},
                              {"y", 200},
                              {"w", 40},
                              {"h", 40},
                              {"i_s", 2},
                              {"igd", pf::Value::array({fill, path, "ef"})}});
}

TEST(KHitCheckAreaTest, areaWithoutDrawingIsItsBox) {
    auto area = pf::Value::object({{"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}});
    EXPECT_TRUE(KHitCheck::checkHitPointObject(area, {10, 10}));
    EXPECT_FALSE(KHitCheck::checkHitPointObject(area, {10.5, 10}));
}

TEST(KHitCheckAreaTest, areaWithDrawingHitsOnlyOnItsPixelsInsideItsBox) {
    auto area = triangleArea();
    const struct {
        double x, y;
        bool hit;
    } cases[] = {
        {105, 230, true},   // lower left: covered
        {130, 205, false},  // upper right: transparent
        {101, 239, true},
        {120, 239, true},
        {99, 230, false},   // outside the box
        {145, 241, false},
    };
    for (const auto& c : cases) EXPECT_EQ(KHitCheck::checkHitPointObject(area, {c.x, c.y}), c.hit) << c.x << "," << c.y;
    EXPECT_TRUE(area["bd"].isHost());  // rasterised once and kept
}

TEST(KHitCheckAreaTest, drawingWithoutAreaHitsNothing) {
    auto area = triangleArea();
    area.set("igd", pf::Value::array({pf::Value::object({{"color", 1}}), "ef"}));
    EXPECT_FALSE(KHitCheck::checkHitPointObject(area, {110, 210}));
}

}  // namespace
