// The older fitting entry points (rule-language layout and integer window
// modes), classic-display-list windows, and the full-screen fit of classic
// screens, on 16:9 and 20:9 devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FitFixture.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_SpriteOrg.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/tools/Rectangle.h"
#include "core/tools/Tool_Function.h"
#include "platform/classic/Shape.h"
#include "platform/classic/Sprite.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Value;

// Checks the screen-fitting calls against tables of expected positions and scales. Most tests set
// a device size, build a window or screen in 1280 × 640 design pixels, run one fitting call and
// compare the result; the full-screen fit sets the stage rectangle and scale directly instead. The
// same ideas are tried on gpu sprites and on classic sprites, whose expected values differ in
// places. Fit settings live in static Config fields, so each case must set what it needs before it
// calls the fit.
class OlderAndClassicFitTest : public FitFixture {
protected:
    void SetUp() override {
        FitFixture::SetUp();
        // The fitting calls on Tool_Function go through hooks, which have to be in place before a
        // test uses them.
        Tool_ViewFit::installHooks();
    }
    void TearDown() override {
        // The hook is static and would outlive this test, so it is cleared before the base fixture
        // shuts down.
        Tool_Function::FunBundleLayout = nullptr;
        FitFixture::TearDown();
    }
    // The rectangle is drawn from the shape's own origin and then placed with x and y, so the
    // drawing gives the size and the position stays free for the fit to change.
    static std::shared_ptr<pf::classic::Shape> addShape(pf::classic::Sprite& parent, const char* name, double x,
                                                       double y, double w, double h) {
        auto s = std::make_shared<pf::classic::Shape>();
        s->graphics().beginFill(0xFFFFFF);
        s->graphics().drawRect(0, 0, w, h);
        s->graphics().endFill();
        s->setName(name);
        s->setX(x);
        s->setY(y);
        parent.addChild(s);
        return s;
    }
};

TEST_F(OlderAndClassicFitTest, olderLayoutMovesByRulesAndScalesOnlyWhenAsked) {
    struct Expect {
        const char* name;
        double x16, y16, sx16, sy16, x20, y20, sx20, sy20;
    };
    // The visible area is 1137.78 × 640 on 16:9 and 1280 × 576 on 20:9, ratios of 0.8889 across
    // and 0.9 down. Edge gaps shrink by the ratio while the size stays: "btn" has a right gap of
    // 20, which becomes 17.78, so x = 1137.78 - 17.78 - 80 = 1040. "panel" keeps its relative
    // centre: 640 × 0.8889 - 200 = 368.89.
    const Expect expects[] = {
        {"btn", 1040, 20, 1, 1, 1180, 18, 1, 1},                 // 右上, moved only
        {"back", 0, 0, 0.8889, 1, 0, 0, 1, 0.9},                 // stretched along the short axis
        {"panel", 368.89, 170, 1, 1, 440, 138, 1, 1},            // no edge: centre
        {"corner", 17.78, 560, 1, 1, 20, 498, 1, 1},             // 左下
        {"scaled", 1048.89, 20, 0.8889, 0.8889, 1180, 18, 1, 1},  // "缩放" "比例"
        {"bar", 88.89, 560, 0.8683, 0.8683, 100, 504, 1, 1},      // "缩放x" "距离"
        {"badge", 1102.22, 11.11, 0.8889, 0.8889, 1240, 8, 1, 1},  // follows "scaled" with its scale
        {"g1", 17.78, 20, 1, 1, 20, 18, 1, 1},                   // group anchored 左上
        {"g2", 67.78, 20, 1, 1, 70, 18, 1, 1},
        {"s1", 600, 200, 1, 1, 600, 180, 0.9, 0.9},              // spaced; shrinks to cells on 20:9
        {"s2", 600, 240, 1, 1, 600, 216, 0.9, 0.9},
        {"s3", 600, 280, 1, 1, 600, 252, 0.9, 0.9},
    };
    for (int wide = 0; wide < 2; ++wide) {
        wide ? device(2400, 1080) : device(1920, 1080);
        // Both devices must log the metadata errors themselves, so messages from the first round
        // may not remain.
        logLines.clear();
        auto screen = std::make_shared<SwfSprite>();
        screen->classLink = "spr_screen";
        add(*screen, "btn", 1180, 20, 80, 60);
        add(*screen, "back", 0, 0, 1280, 640);
        add(*screen, "panel", 440, 170, 400, 300);
        add(*screen, "corner", 20, 560, 100, 60);
        add(*screen, "scaled", 1180, 20, 80, 60);
        // The scale comes from the full side gaps: (1137.78 - 200) / 1080 = 0.8683. The position
        // is multiplied by the ratios instead, giving x = 100 × 0.8889 = 88.89 and, on 20:9, y =
        // 560 × 0.9 = 504.
        add(*screen, "bar", 100, 560, 1080, 80);
        // It sits 60 right of and 10 above "scaled". On 16:9 that offset shrinks with its target:
        // 1048.89 + 60 × 0.8889 = 1102.22 and 20 - 10 × 0.8889 = 11.11.
        add(*screen, "badge", 1240, 10, 30, 30);
        add(*screen, "orphan", 600, 600, 10, 10);
        // The pair is moved as one group, so the distance of 50 between the two stays the same on
        // both devices.
        add(*screen, "g1", 20, 20, 40, 40);
        add(*screen, "g2", 70, 20, 40, 40);
        // The three quads touch, one every 40 pixels. On 20:9 the spacing becomes 40 × 0.9 = 36,
        // so each must shrink to 0.9 to fit its cell. Their x stays at 600 on both devices.
        for (int i = 0; i < 3; ++i) add(*screen, ("s" + std::to_string(i + 1)).c_str(), 600, 200 + 40 * i, 40, 40);
        const auto names = [](std::initializer_list<const char*> list) {
            std::vector<Value> items;
            for (const char* n : list) items.emplace_back(n);
            return Value::array(std::move(items));
        };
        // Two entries are wrong on purpose: "ghost" has no child and "orphan" follows a missing
        // target. Each must only log a message while the other entries are still applied. "btn",
        // "back", "panel" and "corner" have no entry and are placed by the default rules.
        screen->metaData = Value::object(
            {{"适配",
              Value::object({
                  {"scaled", Value::object({{"缩放", Value("比例")}})},
                  {"bar", Value::object({{"缩放x", Value("距离")}})},
                  {"badge", Value::object({{"类型", Value("关联")},
                                           {"tar", Value("scaled")},
                                           {"关联方式", Value("右上")},
                                           {"sx", Value(1)},
                                           {"sy", Value(1)}})},
                  {"orphan", Value::object({{"类型", Value("关联")}, {"tar", Value("nobody")}})},
                  {"ghost", Value::object({{"x", Value("左")}})},
                  {"合并1", Value::object({{"包含", names({"g1", "g2"})}})},
                  {"合并2", Value::object({{"包含", names({"s1", "s2", "s3"})}, {"间隔y", Value(true)}})},
              })}});
        Tool_Function::onFitViewToScreen(Value(std::static_pointer_cast<pf::Host>(screen)));
        const char* label = wide ? " 20:9" : " 16:9";
        for (const auto& e : expects) {
            auto c = screen->getChildByName(e.name);
            EXPECT_NEAR(c->x(), wide ? e.x20 : e.x16, 0.01) << e.name << label;
            EXPECT_NEAR(c->y(), wide ? e.y20 : e.y16, 0.01) << e.name << label;
            EXPECT_NEAR(c->scaleX(), wide ? e.sx20 : e.sx16, 1e-4) << e.name << label;
            EXPECT_NEAR(c->scaleY(), wide ? e.sy20 : e.sy16, 1e-4) << e.name << label;
        }
        EXPECT_TRUE(logged("spr_screen的meta适配信息错误，没有ghost子对象")) << label;
        EXPECT_TRUE(logged("spr_screen的meta适配信息错误，orphan的关联父对象为null")) << label;
    }

    // Another fit type only says so.
    Config::TypeFit = 1;
    auto screen = std::make_shared<SwfSprite>();
    auto btn = add(*screen, "btn", 1180, 20, 80, 60);
    Tool_Function::onFitViewToScreen(Value(std::static_pointer_cast<pf::Host>(screen)));
    EXPECT_TRUE(logged("不需要适配"));
    // With this fit type the button must keep its design position.
    EXPECT_EQ(btn->x(), 1180);
}

TEST_F(OlderAndClassicFitTest, olderWindowModesCutTheModeAndUseTheTruncatedStage) {
    struct ModeCase {
        double mode;
        double x16, y16, sx16, sy16, x20, y20, sx20, sy20;
    };
    // Modes 2 and 3 put the window's origin at the centre of the visible area, 568.89 and 320 on
    // 16:9. Mode 4.1 is cut to 4 and measures with the whole-number stage width: 1137 / 1280 =
    // 0.8883, and y = (640 - 640 × 0.8883) / 2 = 35.75. Mode 5 leaves the window as it was.
    const ModeCase cases[] = {
        {0, 0, 0, 0.8889, 1, 0, 0, 1, 0.9},
        {1.1, 0, 35.56, 0.8889, 0.8889, 0, -64, 1, 1},
        {2, 568.89, 320, 1, 1, 640, 288, 1, 1},
        {3, 568.89, 320, 0.8889, 0.8889, 640, 288, 0.9, 0.9},
        {4.1, 0, 35.75, 0.8883, 0.8883, 64, 0, 0.9, 0.9},
        {5, 0, 0, 1, 1, 0, 0, 1, 1},
    };
    for (int wide = 0; wide < 2; ++wide) {
        wide ? device(2400, 1080) : device(1920, 1080);
        for (const auto& c : cases) {
            auto win = std::make_shared<pf::gpu::Sprite>();
            // The backdrop fills the design size, so it gives the window its measurements and is
            // also the child that mode 4 stretches.
            auto back = add(*win, "bg", 0, 0, 1280, 640);
            Tool_Function::onWindowFitScreen(Value(std::static_pointer_cast<pf::Host>(win)), c.mode);
            const auto label = std::to_string(c.mode) + (wide ? " 20:9" : " 16:9");
            EXPECT_NEAR(win->x(), wide ? c.x20 : c.x16, 0.01) << label;
            EXPECT_NEAR(win->y(), wide ? c.y20 : c.y16, 0.01) << label;
            EXPECT_NEAR(win->scaleX(), wide ? c.sx20 : c.sx16, 1e-4) << label;
            EXPECT_NEAR(win->scaleY(), wide ? c.sy20 : c.sy16, 1e-4) << label;
            // The backdrop lives inside the scaled window, so the bar is divided by the window's
            // scale: -35.75 / 0.8883 = -40.25 on 16:9, and -64 / 0.9 = -71.11 on 20:9.
            if (c.mode == 4.1) {
                // The integer mode 4 stretches the backdrop back over the bars.
                EXPECT_NEAR(wide ? back->x() : back->y(), wide ? -71.11 : -40.25, 0.01) << label;
                EXPECT_NEAR(wide ? back->scaleX() : back->scaleY(), wide ? 1.1111 : 1.1258, 1e-4) << label;
            }
        }
    }
}

TEST_F(OlderAndClassicFitTest, classicWindowsTakeTheSameModesAsGpuWindows) {
    struct ModeCase {
        double mode;
        double x16, y16, s16, x20, y20, s20;
        double backPos16, backScale16, backPos20, backScale20;  // backdrop y / scaleY on 16:9, x / scaleX on 20:9
        double backY20;
    };
    // Here the fraction counts: 4 stretches the backdrop over the bars on one axis, 4.1 leaves it
    // alone, and 4.2 also moves it on the other axis. The stage width is not cut, so on 16:9 the
    // backdrop scale is 640 / 568.89 = 1.125. For 4.2 on 20:9, growing by 1.1111 about the centre
    // gives y = -(711.11 - 640) / 2 = -35.56. In mode 7 on 16:9, x = 1137.78 - 1280 = -142.22 puts
    // the window's right edge on the screen's.
    const ModeCase cases[] = {
        {1, 0, 35.56, 0.8889, 0, -32, 1, 0, 1, 0, 1, 0},
        {4, 0, 35.56, 0.8889, 64, 0, 0.9, -40, 1.125, -71.11, 1.1111, 0},
        {4.1, 0, 35.56, 0.8889, 64, 0, 0.9, 0, 1, 0, 1, 0},
        {4.2, 0, 35.56, 0.8889, 64, 0, 0.9, -40, 1.125, -71.11, 1.1111, -35.56},
        {7, -142.22, 0, 1, 64, 0, 0.9, 0, 1, 0, 1, 0},
    };
    for (int wide = 0; wide < 2; ++wide) {
        wide ? device(2400, 1080) : device(1920, 1080);
        for (const auto& c : cases) {
            auto win = std::make_shared<pf::classic::Sprite>();
            auto back = addShape(*win, "bg", 0, 0, 1280, 640);
            Tool_ViewFit::onWindowFitScreen(std::static_pointer_cast<pf::classic::DisplayObject>(win), c.mode);
            const auto label = std::to_string(c.mode) + (wide ? " 20:9" : " 16:9");
            EXPECT_NEAR(win->x(), wide ? c.x20 : c.x16, 0.01) << label;
            EXPECT_NEAR(win->y(), wide ? c.y20 : c.y16, 0.01) << label;
            EXPECT_NEAR(win->scaleX(), wide ? c.s20 : c.s16, 1e-4) << label;
            EXPECT_NEAR(win->scaleY(), wide ? c.s20 : c.s16, 1e-4) << label;
            // Bars appear above and below on 16:9 but left and right on 20:9, so the axis to check
            // depends on the device.
            EXPECT_NEAR(wide ? back->x() : back->y(), wide ? c.backPos20 : c.backPos16, 0.01) << label;
            EXPECT_NEAR(wide ? back->scaleX() : back->scaleY(), wide ? c.backScale20 : c.backScale16, 1e-4) << label;
            if (wide) {
                EXPECT_NEAR(back->y(), c.backY20, 0.01) << label;
            }
        }
    }
}

TEST_F(OlderAndClassicFitTest, classicFullScreenFitStretchesBackdropsAndShiftsByCentre) {
    struct Case {
        int typeFit;
        bool hasRec;
        Value scale;
        // backdrop width, x, height, y; "right" x, y; "mid" x, y
        double bw, bx, bh, by, rx, ry, mx, my;
    };
    // Rows 1 and 2 must change nothing: type 0 needs no fit, and the other has no stage rectangle
    // yet. In row 3 the backdrop covers 1200 + 2 × 100 = 1400 by 600 + 2 × 40 = 680 and starts at
    // -100 / 1.5 and -40 / 1.2. Type 2 has a single scale, so its y is -40 / 1.5 = -26.667, and
    // the other shapes stay in place.
    const Case cases[] = {
        {0, true, Value(1.5), 1280, 0, 640, 0, 1180, 20, 500, 250},
        {1, false, Value::array({Value(1.5), Value(1.2)}), 1280, 0, 640, 0, 1180, 20, 500, 250},
        {1, true, Value::array({Value(1.5), Value(1.2)}), 1400, -66.667, 680, -33.333, 1280, 17.5, 496.875, 248.75},
        {2, true, Value(1.5), 1400, -66.667, 680, -26.667, 1180, 20, 500, 250},
    };
    for (const auto& c : cases) {
        Config::TypeFit = c.typeFit;
        Config::stageScale = c.scale;
        Config::stageRec = c.hasRec ? Rectangle::make(100, 40, 1200, 600) : Value::null();
        logLines.clear();
        auto screen = std::make_shared<pf::classic::Sprite>();
        auto back = addShape(*screen, "bg_底宽高", 0, 0, 1280, 640);
        auto right = addShape(*screen, "right", 1180, 20, 80, 60);
        // Its centre is at 600, 40 left of the middle of the design. In the type 1 case it moves
        // by that share of 50: -40 / 640 × 50 = -3.125, which gives x = 496.875. Vertically, -20 /
        // 320 × 20 = -1.25.
        auto mid = addShape(*screen, "mid", 500, 250, 200, 100);
        auto near = addShape(*screen, "near", 700, 400, 100, 100);
        auto low = addShape(*screen, "low", 20, 580, 40, 40);
        // Each case gets its own store, because positions kept from another screen would be taken
        // as this one's design positions.
        auto store = Value::object();
        // Stored design positions make a second fit give the same result.
        for (int round = 0; round < 2; ++round) Tool_SpriteOrg::on适配满屏(screen.get(), store);
        const auto label = "type " + std::to_string(c.typeFit) + (c.hasRec ? "" : " before stageRec");
        EXPECT_NEAR(back->width(), c.bw, 0.01) << label;
        EXPECT_NEAR(back->x(), c.bx, 0.01) << label;
        EXPECT_NEAR(back->height(), c.bh, 0.01) << label;
        EXPECT_NEAR(back->y(), c.by, 0.01) << label;
        EXPECT_NEAR(right->x(), c.rx, 0.01) << label;
        EXPECT_NEAR(right->y(), c.ry, 0.01) << label;
        EXPECT_NEAR(mid->x(), c.mx, 0.01) << label;
        EXPECT_NEAR(mid->y(), c.my, 0.01) << label;
        // The message is expected only if a fit was wanted but the rectangle is missing; type 0
        // must stay silent even then.
        EXPECT_EQ(logged("还没有stageRec，无法适配"), c.typeFit != 0 && !c.hasRec) << label;
        if (c.typeFit == 1 && c.hasRec) {
            // The centre at 750 is 110 right of the middle, so x grows by 110 / 640 × 50 = 8.594;
            // y grows by 130 / 320 × 20 = 8.125.
            EXPECT_NEAR(near->x(), 708.594, 0.001);
            EXPECT_NEAR(near->y(), 408.125, 0.001);
            EXPECT_NEAR(low->x(), 16.875, 0.001);
            EXPECT_NEAR(low->y(), 613.333, 0.001);
        }
    }
}

TEST_F(OlderAndClassicFitTest, centringUsesTheStageOrTheGivenParent) {
    auto parent = std::make_shared<pf::classic::Sprite>();
    // The sprite has no size of its own, so this shape gives it the 400 × 200 that centring
    // measures.
    addShape(*parent, "", 0, 0, 400, 200);
    parent->setX(50);
    parent->setY(30);
    auto other = std::make_shared<pf::classic::Sprite>();
    addShape(*other, "", 0, 0, 300, 100);
    other->setX(7);
    auto box = addShape(*parent, "box", 0, 0, 100, 50);
    // With no parent given, the 1280 × 640 design stage is used: (1280 - 100) / 2 = 590 and (640 -
    // 50) / 2 = 295. The parent's own offset of 50, 30 is not subtracted.
    Tool_SpriteOrg::on居中对齐(box.get());
    EXPECT_DOUBLE_EQ(box->x(), 590);
    EXPECT_DOUBLE_EQ(box->y(), 295);
    // Left at 590, the box would widen the parent's measured bounds, and the next centring would
    // use the wrong size.
    box->setX(0);  // back inside the parent's own 400 × 200
    box->setY(0);
    Tool_SpriteOrg::on居中对齐(box.get(), parent.get());  // its own parent: no offset
    EXPECT_DOUBLE_EQ(box->x(), 150);
    EXPECT_DOUBLE_EQ(box->y(), 75);
    // For a sprite that is not the box's parent, that sprite's position is added: (300 - 100) / 2
    // + 7 = 107, and (100 - 50) / 2 + 0 = 25.
    Tool_SpriteOrg::on居中对齐(box.get(), other.get());
    EXPECT_DOUBLE_EQ(box->x(), 107);
    EXPECT_DOUBLE_EQ(box->y(), 25);
}

}  // namespace
