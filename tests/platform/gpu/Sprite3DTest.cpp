// The 3D container in pixels: a turned square seen in perspective.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GpuFixture.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite3D.h"

namespace pf::gpu::test {
namespace {

using Sprite3DTest = GpuFixture;

// A 40-point white square turned by `rotationY` about
// its vertical middle, at the stage's middle.
std::shared_ptr<Sprite3D> turnedSquare(double rotationY) {
    auto c = std::make_shared<Sprite3D>();
    c->addChild(std::make_shared<Quad>(40, 40, 0xFFFFFF));
    c->setPivotX(20);
    c->setPivotY(20);
    c->setX(32);
    c->setY(32);
    c->setRotationY(rotationY);
    return c;
}

TEST_F(Sprite3DTest, theNearEdgeGrowsAndTheFarEdgeShrinksTowardsTheCentre) {
    auto c = turnedSquare(std::numbers::pi / 4);
    stage().addChild(c);
    // The viewer stands 32 / tan(0.5) = 58.5 points in front of the stage's
    // middle. The right edge comes 14.1 closer: it shows 1.32 times as tall,
    // 18.6 right of the middle; the left one goes 14.1 away: 0.81 times,
    // 11.4 left of it.
    const double focal = 32 / std::tan(0.5), z = 20 * std::sin(std::numbers::pi / 4);
    const Point nearTop = c->localToGlobal(c->project({40, 0}));
    const Point farTop = c->localToGlobal(c->project({0, 0}));
    EXPECT_NEAR(nearTop.x, 32 + z * focal / (focal - z), 1e-6);
    EXPECT_NEAR(nearTop.y, 32 - 20 * focal / (focal - z), 1e-6);
    EXPECT_NEAR(farTop.x, 32 - z * focal / (focal + z), 1e-6);
    EXPECT_NEAR(farTop.y, 32 - 20 * focal / (focal + z), 1e-6);

    auto f = frame();
    // Just inside and just outside each projected corner, and the middle.
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    for (const Probe& p : {Probe{49, 8, 0xFFFFFF}, Probe{49, 55, 0xFFFFFF}, Probe{49, 4, 0x000000},
                           Probe{49, 60, 0x000000}, Probe{22, 18, 0xFFFFFF}, Probe{22, 45, 0xFFFFFF},
                           Probe{22, 14, 0x000000}, Probe{22, 49, 0x000000}, Probe{32, 32, 0xFFFFFF},
                           Probe{52, 32, 0x000000}, Probe{19, 32, 0x000000}})
        EXPECT_TRUE(pixelNear(*f, p.x, p.y, p.rgb));
    // The bounds hold the projected corners.
    const Rectangle b = c->getBounds(&stage());
    EXPECT_NEAR(b.right(), nearTop.x, 1e-6);
    EXPECT_NEAR(b.x, farTop.x, 1e-6);
    EXPECT_NEAR(b.y, nearTop.y, 1e-6);
}

TEST_F(Sprite3DTest, aWiderFieldOfViewAndAMovedCentreChangeTheProjection) {
    auto c = turnedSquare(std::numbers::pi / 4);
    stage().addChild(c);
    const Point normal = c->localToGlobal(c->project({40, 0}));
    c->setFieldOfView(2.0);
    const Point wide = c->localToGlobal(c->project({40, 0}));
    // A wider view brings the viewer closer: the near edge grows more.
    EXPECT_LT(wide.y, normal.y);
    c->setFieldOfView(1.0);
    c->setProjectionCenter(Point{32, 0});
    const Point moved = c->localToGlobal(c->project({40, 0}));
    // Seen from above the top edge grows along x only, away from x = 32.
    EXPECT_NEAR(moved.x, normal.x, 1e-6);
    EXPECT_NEAR(moved.y, 0 + (12 - 0) * (32 / std::tan(0.5)) / (32 / std::tan(0.5) - 20 * std::sin(std::numbers::pi / 4)),
                1e-6);
}

TEST_F(Sprite3DTest, unturnedItDrawsAsASprite) {
    auto c = turnedSquare(0);
    stage().addChild(c);
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 12, 12, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*f, 51, 51, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*f, 11, 32, 0x000000));
    EXPECT_TRUE(pixelNear(*f, 52, 32, 0x000000));
}

}  // namespace
}  // namespace pf::gpu::test
