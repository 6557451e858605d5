// Anti-aliased frames: a slanted line drawn with and without smoothing, by
// multisampling and by the enlarged buffer, switched while running.
#include <gtest/gtest.h>

#include <cmath>

#include "GpuFixture.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderContext.h"

namespace pf::gpu::test {
namespace {

class AntiAliasingTest : public GpuFixture {
protected:
    void TearDown() override {
        gpu().setAntiAliasing(0);
        gpu().painter()->setPreferSupersampling(false);
        GpuFixture::TearDown();
    }

    // A white line 3 points thick from (6, 10) to about (58, 40).
    void addLine() {
        auto q = std::make_shared<Quad>(60, 3, 0xFFFFFF);
        q->setPivotY(1.5);
        q->setX(6);
        q->setY(10);
        q->setRotation(0.52);
        stage().addChild(q);
    }

    // Pixels that are neither background nor line: the smoothed edge.
    static int partlyCovered(const BitmapData& f) {
        int n = 0;
        for (int y = 0; y < kStageSize; ++y)
            for (int x = 0; x < kStageSize; ++x) {
                const int g = (f.getPixel32(x, y) >> 8) & 0xFF;
                if (g > 24 && g < 231) ++n;
            }
        return n;
    }
    // The line's brightness summed: its covered area, smoothed or not.
    static double coverage(const BitmapData& f) {
        double sum = 0;
        for (int y = 0; y < kStageSize; ++y)
            for (int x = 0; x < kStageSize; ++x) sum += ((f.getPixel32(x, y) >> 8) & 0xFF) / 255.0;
        return sum;
    }
};

TEST_F(AntiAliasingTest, aSmoothedLineHasSoftEdgesAndTheSameArea) {
    addLine();
    const auto hard = frame();
    EXPECT_EQ(gpu().painter()->smoothingInUse(), Painter::Smoothing::None);
    EXPECT_EQ(partlyCovered(*hard), 0);

    struct Case {
        bool preferSupersampling;
        Painter::Smoothing expected;
    };
    const bool multisampled = gpu().context()->maxSamples() > 1;
    for (const Case& c : {Case{false, multisampled ? Painter::Smoothing::Multisample : Painter::Smoothing::Supersample},
                          Case{true, Painter::Smoothing::Supersample}}) {
        SCOPED_TRACE(c.preferSupersampling);
        gpu().painter()->setPreferSupersampling(c.preferSupersampling);
        gpu().setAntiAliasing(4);
        const auto soft = frame();
        EXPECT_EQ(gpu().painter()->smoothingInUse(), c.expected);
        EXPECT_EQ(gpu().painter()->samplesInUse(), 4);
        // Along a 60-point line of two slanted edges most edge pixels blend.
        EXPECT_GT(partlyCovered(*soft), 60);
        EXPECT_NEAR(coverage(*soft), coverage(*hard), coverage(*hard) * 0.05);
        // The middle of the line stays the line's colour, far off stays black.
        EXPECT_TRUE(pixelNear(*soft, 32, 25, 0xFFFFFF, 8));
        EXPECT_TRUE(pixelNear(*soft, 50, 10, 0x000000));
        gpu().setAntiAliasing(0);
    }
}

TEST_F(AntiAliasingTest, switchingOffAtRunTimeBringsHardEdgesBack) {
    addLine();
    gpu().setAntiAliasing(4);
    EXPECT_GT(partlyCovered(*frame()), 60);
    gpu().setAntiAliasing(0);
    // Nothing in the tree changed, yet the next frame is drawn anew.
    EXPECT_TRUE(gpu().render());
    EXPECT_EQ(partlyCovered(*frame()), 0);
    EXPECT_EQ(gpu().painter()->smoothingInUse(), Painter::Smoothing::None);
}

TEST_F(AntiAliasingTest, theLevelOutlivesALostContext) {
    addLine();
    gpu().setAntiAliasing(4);
    gpu().simulateContextLoss();
    gpu().nextFrame(0.016);
    ASSERT_TRUE(gpu().hasContext());
    EXPECT_EQ(gpu().painter()->antiAliasing(), 4);
    EXPECT_GT(partlyCovered(*frame()), 60);
}

}  // namespace
}  // namespace pf::gpu::test
