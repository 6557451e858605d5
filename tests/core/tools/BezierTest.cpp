// Constant-speed walking of quadratic Bézier curves and the any-order sampler.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/tools/Bezier.h"
#include "core/tools/Tool_Function.h"

namespace {

using pf::Value;

Value pt(double x, double y) { return Value::object({{"x", Value(x)}, {"y", Value(y)}}); }

TEST(BezierTest, stepCountIsLengthOverSpeedRoundedWithHalfDown) {
    struct Case {
        double speed;
        std::uint32_t steps;
    };
    // Length of this curve is exactly 3 (speed 2(t + 1) integrated over [0, 1]).
    for (auto c : {Case{1, 3}, Case{2, 1}, Case{4, 1}, Case{6, 0}, Case{5, 1}}) {
        Bezier b;
        EXPECT_EQ(b.init(pt(0, 0), pt(1, 0), pt(3, 0), c.speed), c.steps) << c.speed;
        EXPECT_EQ(b.step, c.steps);
        EXPECT_EQ(b.totalLength(), 3);
    }
}

TEST(BezierTest, symmetricArcPassesApexHalfwayWithLevelDirection) {
    Bezier b;
    const auto steps = b.init(pt(0, 0), pt(100, -100), pt(200, 0), 10.4);  // 229 px: 22 steps
    ASSERT_GT(steps, 0u);
    ASSERT_EQ(steps % 2, 0u);
    auto start = b.anchor(0), mid = b.anchor(steps / 2), end = b.anchor(steps);
    ASSERT_TRUE(start && mid && end);
    EXPECT_NEAR(start->x, 0, 1e-9);
    EXPECT_NEAR(start->degrees, -45, 1e-6);
    // The total is cut to whole pixels, so the halfway step falls a fraction short.
    EXPECT_NEAR(mid->x, 100, 0.5);
    EXPECT_NEAR(mid->y, -50, 0.01);
    EXPECT_NEAR(mid->degrees, 0, 0.5);
    EXPECT_NEAR(end->x, 200, 1);
    EXPECT_NEAR(end->y, 0, 1);
    EXPECT_NEAR(end->degrees, 45, 0.5);
    EXPECT_TRUE(b.getAnchorPoint(steps + 1).isNull());
    EXPECT_TRUE(b.getAnchorPoint(-1).isNull());
    EXPECT_EQ(b.getAnchorPoint(0).length(), 3u);
}

TEST(BezierTest, stepsAreEqualAlongTheArcNotInParameter) {
    Bezier b;
    const auto steps = b.init(pt(0, 0), pt(20, 150), pt(300, 0), 15);
    ASSERT_GT(steps, 4u);
    // Arc between consecutive anchors, measured by fine chords.
    auto arcBetween = [&](double i0, double i1) {
        double len = 0;
        auto prev = *b.anchor(i0);
        for (int k = 1; k <= 50; ++k) {
            auto p = *b.anchor(i0 + (i1 - i0) * k / 50.0);
            len += std::hypot(p.x - prev.x, p.y - prev.y);
            prev = p;
        }
        return len;
    };
    const double first = arcBetween(0, 1);
    const double last = arcBetween(steps - 1, steps);
    EXPECT_NEAR(first, last, 0.05);
    EXPECT_NEAR(first, b.totalLength() / steps, 0.5);
    // Chords of equal arc steps on this lopsided curve are not equal t steps:
    // t = 1/steps lands far from the first anchor.
    auto firstAnchor = *b.anchor(1);
    const double t = 1.0 / steps;
    const double xt = 2 * (1 - t) * t * 20 + t * t * 300;
    EXPECT_GT(std::abs(firstAnchor.x - xt), 0.5);
}

TEST(BezierTest, degenerateCurvesHaveNoStepsAndStartAtTheStart) {
    // Control point exactly halfway on the line: the closed form is undefined.
    Bezier level;
    EXPECT_EQ(level.init(pt(0, 100), pt(100, 100), pt(200, 100), 60), 0u);
    auto a = level.anchor(0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 100);
    EXPECT_EQ(a->degrees, 0);
    EXPECT_FALSE(level.anchor(1));
    // Control point on the end point of a vertical flight.
    Bezier vertical;
    EXPECT_EQ(vertical.init(pt(5, 0), pt(5, 300), pt(5, 300), 60), 0u);
    EXPECT_NEAR(vertical.anchor(0)->degrees, 90, 1e-9);
    // Nonsense speeds give no steps rather than a division by zero.
    Bezier z;
    EXPECT_EQ(z.init(pt(0, 0), pt(1, 0), pt(3, 0), 0), 0u);
    EXPECT_EQ(z.init(pt(0, 0), pt(1, 0), pt(3, 0), std::nan("")), 0u);
}

TEST(BezierTest, getBezierPointsSamplesEqualParameterStepsWithoutTheEnd) {
    Value line = Tool_Function::getBezierPoints(Value::array({pt(0, 0), pt(10, 0)}), 5);
    ASSERT_EQ(line.length(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(line.at(i).get("x").toNumber(), 2.0 * i, 1e-12);
    // Quadratic at t = 1/2: (P0 + 2 P1 + P2) / 4.
    Value q = Tool_Function::getBezierPoints(Value::array({pt(0, 0), pt(4, 8), pt(8, 0)}), 2);
    ASSERT_EQ(q.length(), 2u);
    EXPECT_NEAR(q.at(1).get("x").toNumber(), 4, 1e-12);
    EXPECT_NEAR(q.at(1).get("y").toNumber(), 4, 1e-12);
    // Cubic at t = 1/4: weights 27, 27, 9, 1 over 64.
    Value c = Tool_Function::getBezierPoints(Value::array({pt(0, 0), pt(64, 0), pt(0, 64), pt(64, 64)}), 4);
    EXPECT_NEAR(c.at(1).get("x").toNumber(), (27 * 64 + 64) / 64.0, 1e-9);
    EXPECT_NEAR(c.at(1).get("y").toNumber(), (9 * 64 + 64) / 64.0, 1e-9);
    EXPECT_EQ(Tool_Function::getBezierPoints(Value::array({pt(0, 0)}), 0).length(), 0u);
    EXPECT_EQ(Tool_Function::getBezierPoints(Value::array({pt(0, 0)}), -3).length(), 0u);
    EXPECT_EQ(Tool_Function::getBezierPoints(Value::null(), 3).length(), 0u);
}

}  // namespace
