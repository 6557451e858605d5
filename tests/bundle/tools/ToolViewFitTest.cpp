// Screen fitting: the anchor and scale rules on 16:9 and 20:9 devices, rules
// from the bundle's "适配" metadata, associated children and window modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FitFixture.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Value;

// Lays out screens and windows for a simulated device and compares the positions and scales with
// numbers worked out by hand. The design measures 1280 × 640. A 16:9 device shows the full height
// but about 1137.78 units of width, and a 20:9 device the full width but 576 units of height. Each
// test calls device() before fitting, because the result depends on the screen size, and rules
// reach the helper through the screen's metadata.
class ToolViewFitTest : public FitFixture {};

// The fields ending in 16 hold the expected scale and position on the 1920 × 1080 device, those
// ending in 20 the ones on 2400 × 1080.
struct FitCase {
    const char* name;
    double x, y, w, h;
    const char* scaleRule;  // "" for no record
    double s16, x16, y16, s20, x20, y20;
};

TEST_F(ToolViewFitTest, childrenFollowTheirAnchorsOnNarrowAndWideDevices) {
    // On 16:9 the width is cut to 1137, so the scale is 1137 / 1280 = 0.8883 and btnTopRight lands
    // at 1137 - (20 + 80) × 0.8883 = 1048.17. On 20:9 the scale is 576 / 640 = 0.9 and its x is
    // 1280 - 20 - 80 × 0.9 = 1188. The "y" rule uses the height ratio, which is 1 on 16:9, so the
    // button keeps its size and only its margin shrinks.
    const FitCase cases[] = {
        {"btnTopRight", 1180, 20, 80, 60, "", 0.8883, 1048.17, 20, 0.9, 1188, 18},
        {"backdrop", 0, 0, 1280, 640, "", 1, -71.5, 0, 1, 0, -32},
        {"panel", 440, 170, 400, 300, "", 0.8883, 390.84, 186.76, 0.9, 460, 153},
        {"btnBottomLeft", 20, 560, 100, 60, "", 0.8883, 17.77, 566.70, 0.9, 20, 504},
        {"bar", 0, 560, 1280, 80, "", 0.8883, 0, 568.94, 0.9, 64, 504},
        {"btnByHeight", 1180, 20, 80, 60, "y", 1, 1039.23, 20, 0.9, 1188, 18},
    };
    for (int wide = 0; wide < 2; ++wide) {
        wide ? device(2400, 1080) : device(1920, 1080);
        auto screen = std::make_shared<SwfSprite>();
        auto rules = Value::object();
        for (const auto& c : cases) {
            add(*screen, c.name, c.x, c.y, c.w, c.h);
            if (*c.scaleRule) rules.set(c.name, Value::object({{"缩放", Value(c.scaleRule)}}));
        }
        screen->metaData = Value::object({{"适配", rules}});
        Tool_ViewFit::onViewFitF(screen);
        for (const auto& c : cases) {
            auto q = screen->getChildByName(c.name);
            const double s = wide ? c.s20 : c.s16, x = wide ? c.x20 : c.x16, y = wide ? c.y20 : c.y16;
            EXPECT_NEAR(q->scaleX(), s, 1e-4) << c.name << (wide ? " 20:9" : " 16:9");
            EXPECT_NEAR(q->x(), x, 0.01) << c.name << (wide ? " 20:9" : " 16:9");
            EXPECT_NEAR(q->y(), y, 0.01) << c.name << (wide ? " 20:9" : " 16:9");
        }
    }
}

TEST_F(ToolViewFitTest, exactlyTwoToOneKeepsTheDesignAndOtherFitTypesDoNothing) {
    device(2560, 1280);
    auto screen = std::make_shared<pf::gpu::Sprite>();
    auto q = add(*screen, "", 1180, 20, 80, 60);
    Tool_ViewFit::onViewFitF(screen);
    EXPECT_NEAR(q->x(), 1180, 1e-9);
    EXPECT_NEAR(q->scaleX(), 1, 1e-12);
    device(1920, 1080);
    // The device is 16:9 by now, where the fit would move the button, so an unchanged x shows that
    // this type is left alone.
    Config::TypeFit = 1;
    Tool_ViewFit::onViewFitF(screen);
    EXPECT_NEAR(q->x(), 1180, 1e-9);
}

TEST_F(ToolViewFitTest, notchedScreenKeepsAMarginForAllButFullScreenElements) {
    device(1920, 1080);
    Config::iSWakongping = true;
    auto screen = std::make_shared<pf::gpu::Sprite>();
    auto btn = add(*screen, "btn", 1180, 20, 80, 60);
    auto back = add(*screen, "back", 0, 0, 1280, 640);
    Tool_ViewFit::onViewFitF(screen);
    // The notch takes 50 units from each side: (1137 - 100) / 1280 = 0.8102, and x is 50 + 1037 -
    // 100 × 0.8102 = 1005.98.
    EXPECT_NEAR(btn->scaleX(), 0.8102, 1e-4);
    EXPECT_NEAR(btn->x(), 1005.98, 0.01);
    EXPECT_NEAR(btn->y(), 20, 0.01);
    // A full-screen backdrop is fitted as without the notch.
    EXPECT_NEAR(back->scaleX(), 1, 1e-12);
    EXPECT_NEAR(back->x(), -71.5, 0.01);
}

TEST_F(ToolViewFitTest, associatedBadgeKeepsItsOffsetFromItsFittedTarget) {
    device(1920, 1080);
    auto badgeRule = Value::object({{"类型", Value("关联")}, {"tar", Value("btn")}, {"关联方式", Value("右上")}});
    auto orphanRule = Value::object({{"类型", Value("关联")}, {"tar", Value("missing")}});
    for (int round = 0; round < 2; ++round) {  // a second instance gives the same result
        auto screen = std::make_shared<SwfSprite>();
        auto btn = add(*screen, "btn", 1180, 20, 80, 60);
        auto badge = add(*screen, "badge", 1240, 10, 30, 30);
        auto orphan = add(*screen, "orphan", 1240, 300, 30, 30);
        screen->metaData =
            Value::object({{"适配", Value::object({{"badge", badgeRule}, {"orphan", orphanRule}})}});
        Tool_ViewFit::onViewFitF(screen);
        // The fit writes the design offset into the shared rule, so the second round starts with
        // it already stored. It is measured between the right edges, 1270 - 1260 = 10, and the top
        // edges, 10 - 20 = -10.
        EXPECT_EQ(badgeRule.get("x").toNumber(), 10);
        EXPECT_EQ(badgeRule.get("y").toNumber(), -10);
        EXPECT_NEAR(badge->scaleX(), 0.8883, 1e-4);
        // The fitted button ends at 1048.17 + 80 × 0.8883 = 1119.23. Adding 10 and subtracting the
        // badge's width of 30, both scaled, gives 1101.47.
        EXPECT_NEAR(badge->x(), 1101.47, 0.01);
        EXPECT_NEAR(badge->y(), 11.12, 0.01);
        EXPECT_NEAR(btn->x(), 1048.17, 0.01);
        // No target: stays where the design put it.
        EXPECT_EQ(orphan->x(), 1240);
        EXPECT_EQ(orphan->scaleX(), 1);
    }
}

TEST_F(ToolViewFitTest, groupMembersMoveTogetherAndSkipTheDirectPass) {
    device(1920, 1080);
    auto screen = std::make_shared<SwfSprite>();
    auto a = add(*screen, "a", 1180, 20, 40, 60);
    auto b = add(*screen, "b", 1220, 20, 40, 60);
    // "gone" has no child and is passed over. The rule for "a" alone would send it to the lower
    // left, so its place at the upper right shows that the group comes first.
    screen->metaData = Value::object(
        {{"适配", Value::object({{"合并1", Value::object({{"包含", Value::array({Value("a"), Value("b"),
                                                                              Value("gone")})}})},
                                {"a", Value::object({{"类型", Value("左下")}})}})}});
    Tool_ViewFit::onViewFitF(screen);
    // The union (1180, 20, 80, 60) fits like the single button.
    EXPECT_NEAR(a->x(), 1048.17, 0.01);
    EXPECT_NEAR(b->x(), 1048.17 + 40 * 0.8883, 0.01);
    EXPECT_NEAR(a->y(), 20, 0.01);
}

TEST_F(ToolViewFitTest, windowModesOnNarrowAndWideDevices) {
    struct ModeCase {
        double mode;
        double x16, y16, sx16, sy16, x20, y20, sx20, sy20;
    };
    // Windows use the uncut ratio 1137.78 / 1280 = 0.8889. Mode 0 stretches each axis by itself,
    // and mode 4 takes the smaller ratio and centres: (640 - 640 × 0.8889) / 2 = 35.56. Modes 8
    // and 1.5 change nothing.
    const ModeCase cases[] = {
        {0, 0, 0, 0.8889, 1, 0, 0, 1, 0.9},          {1, 0, 35.56, 0.8889, 0.8889, 0, -32, 1, 1},
        {1.1, -71.5, 0, 1, 1, 64, 0, 0.9, 0.9},      {3, 568.89, 320, 0.8889, 0.8889, 640, 288, 0.9, 0.9},
        {4, 0, 35.56, 0.8889, 0.8889, 64, 0, 0.9, 0.9}, {4.5, 0, 35.56, 0.8889, 0.8889, 64, 0, 0.9, 0.9},
        {7, -142.22, 0, 1, 1, 64, 0, 0.9, 0.9},      {8, 0, 0, 1, 1, 0, 0, 1, 1},
        {1.5, 0, 0, 1, 1, 0, 0, 1, 1},
    };
    for (int wide = 0; wide < 2; ++wide) {
        wide ? device(2400, 1080) : device(1920, 1080);
        for (const auto& c : cases) {
            auto win = std::make_shared<pf::gpu::Sprite>();
            auto back = add(*win, "bg", 0, 0, 1280, 640);
            Tool_ViewFit::onWindowFitScreen(win, c.mode);
            const auto label = std::to_string(c.mode) + (wide ? " 20:9" : " 16:9");
            EXPECT_NEAR(win->x(), wide ? c.x20 : c.x16, 0.01) << label;
            EXPECT_NEAR(win->y(), wide ? c.y20 : c.y16, 0.01) << label;
            EXPECT_NEAR(win->scaleX(), wide ? c.sx20 : c.sx16, 1e-3) << label;
            EXPECT_NEAR(win->scaleY(), wide ? c.sy20 : c.sy16, 1e-3) << label;
            // In mode 4 the backdrop is enlarged against the window's scale to cover the free
            // strips: 1 / 0.9 = 1.111 with x = -64 / 0.9 = -71.11 on 20:9, and 1 / 0.8889 = 1.125
            // with y = -35.56 / 0.8889 = -40 on 16:9.
            if (c.mode == 4) {
                if (wide) {
                    EXPECT_NEAR(back->x(), -71.11, 0.01);
                    EXPECT_NEAR(back->scaleX(), 1.111, 1e-3);
                } else {
                    EXPECT_NEAR(back->y(), -40, 0.01);
                    EXPECT_NEAR(back->scaleY(), 1.125, 1e-3);
                }
            }
        }
    }
}

}  // namespace
