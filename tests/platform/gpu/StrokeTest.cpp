// Stroked vector shapes: a line's edges, its caps and its joins, in pixels.
#include <gtest/gtest.h>

#include <vector>

#include "GpuFixture.h"
#include "platform/gpu/Shape.h"

namespace pf::gpu::test {
namespace {

using StrokeTest = GpuFixture;

// The tests stroke a path with a Shape, draw it on the black stage and look at pixels where one
// cap or joint covers and another does not. A Probe names such a pixel and says whether the line
// covers it; expectProbes() turns that into white or black, so it suits only white lines. The
// counts of strokes and indices show what the pixels can't: that nothing is built twice, or built
// at all without a line style.
struct Probe {
    int x, y;
    bool covered;
};

void expectProbes(const BitmapData& f, const std::vector<Probe>& probes) {
    for (const Probe& p : probes)
        EXPECT_TRUE(pixelNear(f, p.x, p.y, p.covered ? 0xFFFFFF : 0x000000)) << "at " << p.x << ", " << p.y;
}

TEST_F(StrokeTest, aStrokedLineHasItsWidthAndTheCapsAsked) {
    struct Case {
        StrokeStyle::Caps caps;
        std::vector<Probe> probes;
    };
    // A 10-point line from (10, 20) to (50, 20): its body spans y 15..25.
    const std::vector<Probe> body = {{30, 16, true}, {30, 24, true}, {30, 13, false}, {30, 27, false}};
    // Half the width is 5, so square and round caps reach from x = 5 to x = 55, while no cap ends
    // at 10 and 50. The centre of pixel (54, 24) is about 6.4 from the line's end: inside a square
    // cap, outside a round one.
    const std::vector<Case> cases = {
        {StrokeStyle::Caps::None, {{8, 20, false}, {52, 20, false}, {11, 16, true}}},
        {StrokeStyle::Caps::Square, {{6, 20, true}, {6, 16, true}, {54, 24, true}, {57, 20, false}}},
        {StrokeStyle::Caps::Round, {{6, 20, true}, {54, 20, true}, {5, 15, false}, {54, 24, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.caps));
        // The cases draw in the same place, so a square cap left over would fill the pixels a
        // round one must leave empty.
        stage().removeChildren(0, -1, true);
        auto s = std::make_shared<Shape>();
        s->lineStyle(10, 0xFFFFFF, 1, c.caps);
        s->moveTo(10, 20);
        s->lineTo(50, 20);
        stage().addChild(s);
        auto f = frame();
        expectProbes(*f, body);
        expectProbes(*f, c.probes);
        EXPECT_EQ(s->numStrokes(), 1);
    }
}

// Pixel (44, 6) is about 5.7 from the turn at (40, 10), beyond the radius of 5, so only the miter
// fills it. Pixel (43, 7), at about 4.3, is inside the round joint but past the bevel's cut from
// (40, 5) to (45, 10). The bevel is therefore probed at (41, 7).
TEST_F(StrokeTest, cornersAreJoinedAsAsked) {
    struct Case {
        StrokeStyle::Joints joints;
        std::vector<Probe> probes;
    };
    // (10, 10) → (40, 10) → (40, 40), 10 points wide: the outer corner of
    // the turn lies at (45, 5).
    const std::vector<Case> cases = {
        {StrokeStyle::Joints::Miter, {{44, 6, true}, {43, 7, true}}},
        {StrokeStyle::Joints::Bevel, {{44, 6, false}, {41, 7, true}}},
        {StrokeStyle::Joints::Round, {{44, 6, false}, {43, 7, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.joints));
        stage().removeChildren(0, -1, true);
        auto s = std::make_shared<Shape>();
        s->lineStyle(10, 0xFFFFFF, 1, StrokeStyle::Caps::None, c.joints);
        s->moveTo(10, 10);
        s->lineTo(40, 10);
        s->lineTo(40, 40);
        stage().addChild(s);
        auto f = frame();
        // Both arms, the inside of the corner left open.
        expectProbes(*f, {{20, 10, true}, {40, 30, true}, {30, 20, false}});
        expectProbes(*f, c.probes);
    }
}

TEST_F(StrokeTest, aFilledOutlineIsStrokedOverItsFillOnceAndNotPerFrame) {
    auto s = std::make_shared<Shape>();
    s->beginFill(0xFF0000);
    s->lineStyle(4, 0xFFFFFF);
    s->moveTo(10, 10);
    s->lineTo(50, 10);
    s->lineTo(50, 50);
    s->lineTo(10, 50);
    s->lineTo(10, 10);
    s->endFill();
    stage().addChild(s);
    // Despite its name this counts indices, three to a triangle. It is taken before the first
    // frame and compared after the second, so a stroke added again by drawing would show.
    const std::size_t triangles = s->indices().size();
    auto f = frame();
    EXPECT_TRUE(pixelNear(*f, 30, 30, 0xFF0000));
    // The outline is 4 wide about the edge, inside and out, its corners joined.
    EXPECT_TRUE(pixelNear(*f, 30, 9, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*f, 30, 11, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*f, 9, 9, 0xFFFFFF));
    EXPECT_TRUE(pixelNear(*f, 30, 7, 0x000000));
    frame();
    EXPECT_EQ(s->indices().size(), triangles);
    EXPECT_EQ(s->numFilledContours(), 1);
    EXPECT_EQ(s->numStrokes(), 1);
}

TEST_F(StrokeTest, noLineStyleOrANegativeThicknessDrawsNoLine) {
    auto s = std::make_shared<Shape>();
    // No line style is set yet, so this first line must leave nothing. The second is drawn with a
    // thickness of -1 and must leave nothing either.
    s->moveTo(10, 20);
    s->lineTo(50, 20);
    s->lineStyle(-1);
    s->moveTo(10, 40);
    s->lineTo(50, 40);
    stage().addChild(s);
    frame();
    EXPECT_EQ(s->numStrokes(), 0);
    EXPECT_TRUE(s->indices().empty());
}

}  // namespace
}  // namespace pf::gpu::test
