// Colour channels, clamping and point geometry of Tool_Function.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolsTestFixture.h"
#include "core/tools/Point.h"
#include "core/tools/Rectangle.h"

namespace {

using pf::Value;

Value pt(double x, double y) { return Value::object({{"x", Value(x)}, {"y", Value(y)}}); }

Value polygon(std::initializer_list<std::pair<double, double>> points) {
    std::vector<Value> items;
    for (auto [x, y] : points) items.push_back(pt(x, y));
    return Value::array(std::move(items));
}

class ToolFunctionGeometryTest : public ToolsTest {};

TEST_F(ToolFunctionGeometryTest, colourChannelsPackWithoutClamping) {
    EXPECT_EQ(Tool_Function::onColor_getRed(0x123456), 0x12);
    EXPECT_EQ(Tool_Function::onColor_getGreen(0x123456), 0x34);
    EXPECT_EQ(Tool_Function::onColor_getBlue(0x123456), 0x56);
    EXPECT_EQ(Tool_Function::onColor_rgb(0x12, 0x34, 0x56.8p0), 0x123456u);  // fractions are cut
    EXPECT_EQ(Tool_Function::onColor_rgb(301, 0, 0), 301u << 16);             // spills into the alpha byte
    EXPECT_EQ(Tool_Function::onColor_argb(255, 1, 2, 3), 0xFF010203u);
    EXPECT_EQ(Tool_Function::onColor_计算反色(0xFF0000), 0x0100FFFFu);
}

TEST_F(ToolFunctionGeometryTest, limitTestsTheLowerBoundFirst) {
    EXPECT_EQ(Tool_Function::math_limiteNumber(7, 10, 5), 10);
    EXPECT_EQ(Tool_Function::math_limiteNumber(7, 0, 5), 5);
    EXPECT_EQ(Tool_Function::math_limiteNumber(3, 0, 5), 3);
}

TEST_F(ToolFunctionGeometryTest, lengthsAreWholeNumbersOfTruncatedDistances) {
    EXPECT_EQ(Tool_Function::onGetLengthBetweenPoint(pt(0, 0), pt(3.9, 4.9)), 5);
    EXPECT_EQ(Tool_Function::onGetLengthBetweenPoint(Point::make(1, 1), Point::make(1, 11)), 10);
    // A sum of squares that wraps past 32 bits has no root.
    EXPECT_EQ(Tool_Function::onGetLengthBetweenPoint(pt(0, 0), pt(50000, 0)), 0);
}

TEST_F(ToolFunctionGeometryTest, anglesRunClockwiseFromStraightUp) {
    const std::pair<Value, double> cases[] = {
        {pt(1, -1), 45}, {pt(1, 1), 135}, {pt(-1, 1), 225}, {pt(-1, -1), 315}, {pt(0, 0), -1},
        {pt(0, -5), 0},  {pt(5, 0), 90},  {pt(0, 5), 180},  {pt(-5, 0), 270},
    };
    for (const auto& [to, angle] : cases)
        EXPECT_NEAR(Tool_Function::onGetAngleBetweenPoint(pt(0, 0), to), angle, 1e-9) << to.get("x").toString();
}

TEST_F(ToolFunctionGeometryTest, speedComponentsAreExactOnTheAxes) {
    const struct {
        double angle, x, y;
    } axes[] = {{0, 0, -10}, {90, 10, 0}, {180, 0, 10}, {270, -10, 0}, {-1, 10, 10}};
    for (const auto& c : axes) {
        Value v = Tool_Function::onGetSpdXY_bySpd_and_Ang(10, c.angle);
        EXPECT_EQ(v.get("x").toNumber(), c.x) << c.angle;
        EXPECT_EQ(v.get("y").toNumber(), c.y) << c.angle;
    }
    Value v = Tool_Function::onGetSpdXY_bySpd_and_Ang(10, 30);
    EXPECT_NEAR(v.get("x").toNumber(), 5, 1e-12);
    EXPECT_NEAR(v.get("y").toNumber(), -8.660254037844386, 1e-12);
}

TEST_F(ToolFunctionGeometryTest, pointsOnSegmentsAndSegmentsThatMeet) {
    EXPECT_TRUE(Tool_Function::on点IN线段(0, 0, 10, 10, 5, 5));
    EXPECT_FALSE(Tool_Function::on点IN线段(0, 0, 10, 10, 5, 20));
    EXPECT_FALSE(Tool_Function::on点IN线段(0, 0, 10, 10, 5, 5.0001));
    EXPECT_TRUE(Tool_Function::on线段碰撞(0, 0, 10, 10, 0, 10, 10, 0));
    EXPECT_TRUE(Tool_Function::on线段碰撞(0, 0, 10, 0, 10, 0, 10, 10));  // touching
    EXPECT_FALSE(Tool_Function::on线段碰撞(0, 0, 10, 0, 0, 1, 10, 1));
    EXPECT_TRUE(Tool_Function::on线段碰撞(0, 0, 1, 0, 5, 0, 6, 0));  // one line, apart
}

TEST_F(ToolFunctionGeometryTest, polygonsHoldPointsByCrossings) {
    Value square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(Tool_Function::onPointInEclipse(square, pt(5, 5)));
    EXPECT_FALSE(Tool_Function::onPointInEclipse(square, pt(15, 5)));
    EXPECT_TRUE(Tool_Function::onPointInEclipse(square, Value::null(), 5, 5));
    EXPECT_FALSE(Tool_Function::onPointInEclipse(square, Value::null()));  // NaN coordinates
    EXPECT_FALSE(Tool_Function::onPointInEclipse(Value::null(), pt(5, 5)));
    EXPECT_FALSE(Tool_Function::onPointInEclipse(Value::array(), pt(5, 5)));
}

TEST_F(ToolFunctionGeometryTest, polygonsHitByCornersOrByCrossingEdges) {
    Value bar = Value::array({0, 4, 10, 4, 10, 6, 0, 6});      // flat list of numbers
    Value post = polygon({{4, 0}, {6, 0}, {6, 10}, {4, 10}});  // crosses it: no corner inside the other
    EXPECT_TRUE(Tool_Function::onHitTestEclipse(bar, post));
    Value inside = polygon({{1, 4.5}, {2, 4.5}, {2, 5.5}});
    EXPECT_TRUE(Tool_Function::onHitTestEclipse(bar, inside));
    EXPECT_TRUE(Tool_Function::onHitTestEclipse(inside, bar));
    EXPECT_FALSE(Tool_Function::onHitTestEclipse(bar, polygon({{20, 20}, {30, 20}, {30, 30}})));
    EXPECT_FALSE(Tool_Function::onHitTestEclipse(bar, Value::null()));
}

TEST_F(ToolFunctionGeometryTest, rectanglesHoldPointsStrictlyInside) {
    Value rect = Rectangle::make(0, 0, 10, 10);
    EXPECT_TRUE(Tool_Function::checkPointInRec(pt(5, 5), rect));
    EXPECT_FALSE(Tool_Function::checkPointInRec(pt(0, 5), rect));
    EXPECT_FALSE(Tool_Function::checkPointInRec(pt(5, 10), rect));
    EXPECT_TRUE(Tool_Function::checkPointInRec(Point::make(1, 1),
                                               Value::object({{"x", 0}, {"y", 0}, {"width", 2}, {"height", 2}})));
    EXPECT_FALSE(Tool_Function::checkPointInRec(Value::null(), rect));
}

}  // namespace
