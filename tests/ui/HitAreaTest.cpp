// Hit areas: the four shapes and their making forms, the metadata area that
// clears the sprite's own hit test, and overlap tests between shapes.
#include <gtest/gtest.h>

#include <vector>

#include "bundle/swf/SwfSprite.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "ui/BTN_Virtual.h"

namespace {

using pf::Value;

Value json(const char* text) { return pf::Json::parseOrNull(text); }

TEST(HitAreaTest, eachShapeContainsWhatItShould) {
    struct Probe {
        int x, y;
        bool in;
    };
    struct Case {
        const char* label;
        unsigned type;
        const char* arr;
        std::vector<Probe> probes;
    };
    // A rectangle lists a low and a high limit for each axis, a triangle three x, y pairs, a
    // circle its centre and radius. A compound gives a count of rectangles, then the rectangles,
    // then the same for triangles; a count larger than the list just uses what is there. The
    // circle allows a fraction over its radius: (160, 71) is about 40.01 from the centre and
    // counts, while 41 does not.
    const Case cases[] = {
        {"rectangle edges included", 0, "[0, 10, 0, 10]", {{10, 10, true}, {0, 0, true}, {11, 5, false}, {5, -1, false}}},
        {"triangle edges included", 1, "[0, 0, 10, 0, 0, 10]", {{5, 5, true}, {0, 10, true}, {6, 6, false}}},
        {"circle", 3, "[120, 70, 40]", {{160, 71, true}, {161, 70, false}, {120, 110, true}}},
        {"compound", 2, "[1, [0, 10, 0, 10], 1, [20, 0, 30, 0, 20, 10]]", {{5, 5, true}, {21, 1, true}, {15, 5, false}}},
        {"compound with counts past its list", 2, "[5, [0, 10, 0, 10]]", {{5, 5, true}, {50, 50, false}}},
    };
    for (const Case& c : cases) {
        BTN_Virtual area(c.type, json(c.arr));
        for (const Probe& p : c.probes)
            EXPECT_EQ(area.checkIn(p.x, p.y), p.in) << c.label << " at " << p.x << "," << p.y;
    }
}

TEST(HitAreaTest, metadataAreaIsTakenOnceAndEndsTheSpritesOwnHitTest) {
    auto circle = std::make_shared<SwfSprite>();
    circle->setX(100);
    circle->setY(50);
    circle->setMetaData(json(R"({"鼠标区域": {"形状": "圆", "半径": 40}})"));
    // The type passed is 0, a rectangle, but the shape named in the metadata wins and makes it a
    // circle. Its centre comes out 20 right of and 20 below the sprite's position, at (120, 70).
    BTN_Virtual round(0, Value::array({Value(circle)}));
    EXPECT_EQ(round.lookLike, BTN_Virtual::Circle);
    EXPECT_EQ(round._圆心x, 120);
    EXPECT_EQ(round._圆心y, 70);
    EXPECT_TRUE(round.checkIn(160, 71));
    EXPECT_FALSE(round.checkIn(161, 70));
    EXPECT_TRUE(circle->metaData.isNull());
    EXPECT_EQ(round.tar, circle);

    auto box = std::make_shared<SwfSprite>();
    box->setX(10);
    box->setTouchable(true);
    box->setMetaData(json(R"({"鼠标区域": {"x0": 0, "x1": 20, "y0": 5, "y1": 15}})"));
    // With the area the sprite answers for it even without children.
    ASSERT_EQ(box->hitTest({5, 10}), box.get());
    BTN_Virtual rect(0, Value::array({Value(box)}));
    // The limits are moved by the sprite's position: x 10 turns 0 and 20 into 10 and 30, and y 0
    // leaves 5 and 15 as they are.
    EXPECT_EQ(rect.startX, 10);
    EXPECT_EQ(rect.endX, 30);
    EXPECT_EQ(rect.startY, 5);
    EXPECT_EQ(rect.endY, 15);
    EXPECT_EQ(box->hitTest({5, 10}), nullptr) << "hit through its children now, and it has none";
}

TEST(HitAreaTest, objectAreaIsItsBoundsInItsParentsSpace) {
    auto parent = std::make_shared<pf::gpu::Sprite>();
    auto quad = std::make_shared<pf::gpu::Quad>(30.6, 20);
    quad->setX(10.5);
    quad->setY(4);
    quad->setScale(2);
    parent->addChild(quad);
    auto area = BTN_Virtual::fromObject(quad);
    // Limits are whole numbers with the fraction cut off, so the left side at 10.5 becomes 10. The
    // quad's scale is included: 20 high at scale 2 from y 4 ends at 44.
    EXPECT_EQ(area->startX, 10);
    EXPECT_EQ(area->endX, 71);  // 10.5 + 61.2, cut
    EXPECT_EQ(area->startY, 4);
    EXPECT_EQ(area->endY, 44);
    EXPECT_EQ(area->tar, quad);
    area->destroyF();
    EXPECT_EQ(area->tar, nullptr);
}

TEST(HitAreaTest, overlapTestsByShape) {
    const auto rect = BTN_Virtual::rect(0, 10, 0, 10);
    struct Case {
        const char* label;
        unsigned type;
        const char* arr;
        int dx, dy;
        // Both directions are listed because the answer depends on which shape is asked: the
        // circle and the compound are hit by the rectangle but do not report hitting it.
        bool rectHitsOther;
        bool otherHitsRect;
    };
    // Shifted by 10, the second rectangle shares just the corner (10, 10), and that counts; at 11
    // there is a gap. The triangle's vertex (8, 8) is inside until the shift of 5 takes it to (13,
    // 13).
    const Case cases[] = {
        {"touching rectangles", 0, "[0, 10, 0, 10]", 10, 10, true, true},
        {"apart rectangles", 0, "[0, 10, 0, 10]", 11, 0, false, false},
        {"triangle vertex inside", 1, "[8, 8, 30, 8, 30, 30]", 0, 0, true, true},
        {"triangle shifted away", 1, "[8, 8, 30, 8, 30, 30]", 5, 5, false, false},
        {"circle within its radius", 3, "[15, 5, 5]", 0, 0, true, false},
        {"compound by its rectangles", 2, "[1, [9, 20, 9, 20], 0]", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        BTN_Virtual other(c.type, json(c.arr));
        EXPECT_EQ(rect->hitTest(other, c.dx, c.dy), c.rectHitsOther) << c.label;
        // The offset moves the shape passed in, so asking from the other side needs it negated to
        // keep the two shapes in the same relative place.
        EXPECT_EQ(other.hitTest(*rect, -c.dx, -c.dy), c.otherHitsRect) << c.label;
    }
}

}  // namespace
