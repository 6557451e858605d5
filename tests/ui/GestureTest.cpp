// The drag-and-copy gesture on the real headless GPU layer, driven through
// its own touch path: which presses count, the direction thresholds that
// start a drag, the copy on the top layer and its travel, the release
// report, stopDrag and pause; and the key-code table reached by name.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Sprite.h"
#include "ui/MyGesture_DragAndCopy.h"
#include "ui/MyKeyboard.h"
#include "ui/UiClasses.h"

namespace {

using pf::Value;
using pf::gpu::TouchPhase;

// Each test's gestures write their callbacks into one shared log as plain text, so a test can
// compare the whole sequence of calls, and an empty log means that nothing was reported.
class GestureTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        pf::test::BundleBuilder b("ges");
        b.picture("img_a", 100, 20, 0xFFFFFF00).sectionJson("img", "img_a", "[0, 0]");
        loadBundle(b);
    }
    // A sprite at (x, y) whose own bounds are x -50 … 50, y -10 … 10.
    std::shared_ptr<pf::gpu::Sprite> target(double x, double y) {
        auto spr = std::make_shared<pf::gpu::Sprite>();
        auto face = sm().getImgFromSwf("ges", "img_a");
        // Moving the face back by half of its 100 x 20 size puts the sprite's origin at its
        // centre, so target(400, 300) covers x 350 to 450 and y 290 to 310.
        face->setX(-50);
        face->setY(-10);
        spr->addChild(face);
        spr->setX(x);
        spr->setY(y);
        view().addChild(spr);
        return spr;
    }
    // Joins the arguments of one call with commas into one log entry, such as "停止,v1,(x=130,
    // y=120)"; the space after the inner comma comes from the point's own text. The lambda holds
    // this, so a gesture must not call back after the fixture is gone.
    Value callback() {
        return Value(pf::Fn::variadic([this](std::span<const Value> args) {
            std::string entry;
            for (const Value& a : args) entry += (entry.empty() ? "" : ",") + a.toString();
            log.push_back(entry);
            return Value();
        }));
    }
    // With the default null value the callbacks carry no value part: the log reads "开始移动" rather
    // than "开始移动,v1".
    std::shared_ptr<MyGesture_DragAndCopy> gesture(const std::shared_ptr<pf::gpu::Sprite>& on,
                                                  const Value& value = Value::null()) {
        return MyGesture_DragAndCopy::create(on, callback(), value);
    }
    int topLayerChildren() const { return LayerGpuManager::instance->LayerTop->numChildren(); }
    using Log = std::vector<std::string>;
    Log log;
};

TEST_F(GestureTest, onlyPressesStrictlyInsideTheTargetsBoundsCount) {
    auto spr = target(400, 300);
    auto g = gesture(spr);
    const struct {
        double localX;
        bool counts;
    } cases[] = {{-40, true}, {40, true}, {60, false}, {-50, false}, {49, true}};
    for (const auto& c : cases) {
        log.clear();
        tap(400 + c.localX, 300);
        EXPECT_EQ(log, c.counts ? Log{"点击"} : Log{}) << c.localX;
    }
}

TEST_F(GestureTest, withoutANeedTwoPixelsStartTheDragAndTheCopyTrailsThePointer) {
    auto spr = target(100, 100);
    auto g = gesture(spr, Value("v1"));
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 101, 100);
    EXPECT_TRUE(log.empty()) << "one pixel starts nothing";
    touch(TouchPhase::Moved, 102, 100);
    // The horizontal travel is now 102 - 100 = 2, which is enough when neither startDragNeedX nor
    // startDragNeedY is set.
    EXPECT_EQ(log, (Log{"开始移动,v1"}));
    ASSERT_TRUE(g->copyTar);
    // The target is hidden, not removed, while the copy stands in for it, so ending the drag has
    // only to show it again.
    EXPECT_FALSE(spr->visible());
    EXPECT_EQ(g->copyTar->parent(), LayerGpuManager::instance->LayerTop.get());
    EXPECT_DOUBLE_EQ(g->copyTar->x(), 100) << "the copy starts in the target's place";
    EXPECT_DOUBLE_EQ(g->copyTar->y(), 100);
    EXPECT_DOUBLE_EQ(g->copyTar->width(), 100);
    touch(TouchPhase::Moved, 130, 120);
    // Travel counts from the record that started the drag, (102, 100), not from the press at (100,
    // 100). The copy therefore stands at 100 + (130 - 102) = 128, two pixels behind the pointer,
    // and movedXY is (28, 20).
    EXPECT_DOUBLE_EQ(g->copyTar->x(), 128);
    EXPECT_DOUBLE_EQ(g->copyTar->y(), 120);
    EXPECT_DOUBLE_EQ(g->movedXY.x, 28);
    EXPECT_DOUBLE_EQ(g->movedXY.y, 20);
    touch(TouchPhase::Ended, 130, 120);
    // The release reports the pointer's position, (130, 120), not the copy's, which is (128, 120).
    EXPECT_EQ(log, (Log{"开始移动,v1", "停止,v1,(x=130, y=120)"}));
    EXPECT_TRUE(spr->visible());
    EXPECT_EQ(g->copyTar, nullptr);
    EXPECT_EQ(topLayerChildren(), 0);
}

TEST_F(GestureTest, directionNeedsStartTheDragOnlyPastTheirThresholds) {
    struct Case {
        const char* label;
        int needX, needY;
        std::vector<std::pair<int, int>> steps;  // move records after the one that starts the slide
        int startsAt;                            // 1-based step, 0 for never
    };
    // With a need of -5 the leftward steps add up: -2, -2 gives -4 and starts nothing, and the
    // third makes -6. In the second case the +1 throws the first -2 away, so three more steps are
    // needed. In the fifth, 9 pixels left never outweigh the 12 down. Downward, a single pixel
    // starts the drag despite the need of 10, and a step of (1, 1) shows that a tie with the
    // sideways part is enough.
    const Case cases[] = {
        {"-5: three steps of -2", -5, 0, {{-2, 0}, {-2, 0}, {-2, 0}}, 3},
        {"-5: a +1 resets the travel", -5, 0, {{-2, 0}, {1, 0}, {-2, 0}, {-2, 0}, {-2, 0}}, 5},
        {"-5: a mostly vertical step is not added", -5, 0, {{-2, 0}, {-1, -3}, {-2, 0}, {-2, 0}}, 4},
        {"-5: rightward never", -5, 0, {{2, 0}, {6, 0}}, 0},
        {"-5: more vertical than horizontal in all", -5, 0, {{0, 12}, {-3, 0}, {-3, 0}, {-3, 0}}, 0},
        {"+10 down: one step", 0, 10, {{0, 1}}, 1},
        {"+10 down: mostly sideways", 0, 10, {{2, 1}, {0, -4}, {1, 1}}, 3},
    };
    for (const Case& c : cases) {
        auto spr = target(300, 200);
        auto g = gesture(spr);
        g->startDragNeedX = c.needX;
        g->startDragNeedY = c.needY;
        log.clear();
        // x and y hold the absolute pointer position that the relative steps are added to, so they
        // must start where the first move record ends, two pixels below the press.
        double x = 300, y = 202;
        touch(TouchPhase::Began, 300, 200);
        touch(TouchPhase::Moved, x, y);  // travel 2: the slide starts with a record of no step
        int startedAt = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            x += c.steps[i].first;
            y += c.steps[i].second;
            touch(TouchPhase::Moved, x, y);
            // Keeps the first step after which the log has an entry. The log was cleared before
            // the press, so that entry comes from this case.
            if (!startedAt && !log.empty()) startedAt = static_cast<int>(i) + 1;
        }
        touch(TouchPhase::Ended, x, y);
        EXPECT_EQ(startedAt, c.startsAt) << c.label;
        // The casts to int matter: std::to_string on a double would write 300.000000, which does
        // not match the whole numbers in the reported point.
        EXPECT_EQ(log.back(), c.startsAt ? "停止,(x=" + std::to_string(static_cast<int>(x)) + ", y=" +
                                               std::to_string(static_cast<int>(y)) + ")"
                                         : "点击")
            << c.label << ": a press that never started a drag is a tap, whatever its travel";
        // The next case puts its target on the same spot, so this gesture and sprite must go
        // first, or one press could reach two gestures that share the log.
        g->destroyF();
        spr->removeFromParent(true);
    }
}

TEST_F(GestureTest, stopDragAndPauseEndTheGestureWithoutCallbacks) {
    auto spr = target(100, 100);
    auto g = gesture(spr);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 105, 100);
    ASSERT_TRUE(g->dragging());
    g->stopDrag();
    EXPECT_TRUE(spr->visible());
    EXPECT_EQ(g->copyTar, nullptr);
    EXPECT_EQ(topLayerChildren(), 0);
    // The finger is still down after stopDrag, so its remaining move and release still arrive.
    // They must neither restart the drag nor report a stop or a tap.
    touch(TouchPhase::Moved, 140, 100);
    touch(TouchPhase::Ended, 140, 100);
    EXPECT_EQ(log, (Log{"开始移动"})) << "neither stopDrag nor that finger's release calls back";
    EXPECT_FALSE(g->pause) << "the pause held over the cancel is given back";

    log.clear();
    g->pause = true;
    drag(100, 100, {110, 120});
    EXPECT_TRUE(log.empty());
    // Pause is lifted before the next tap so that the silence comes from the position alone: (20,
    // 20) lies outside the target, which covers x 50 to 150 and y 90 to 110.
    g->pause = false;
    tap(20, 20);
    EXPECT_TRUE(log.empty()) << "a press outside every target gives no callback";
    g->destroyF();
    // This press is at the target's centre with pause off, so it would count as a tap if the
    // destroyed gesture were still listening.
    tap(100, 100);
    EXPECT_TRUE(log.empty());
}

TEST(KeyCodeTest, theTableHoldsAHundredCodesReachedByName) {
    std::set<std::string_view> names;
    // The set drops repeated names, so a name used twice in a table of a hundred would leave fewer
    // than 100 here.
    for (const auto& key : MyKeyboard::kKeys) names.insert(key.name);
    EXPECT_EQ(names.size(), 100u) << "names are unique";
    const struct {
        const char* name;
        int code;
    } cases[] = {{"NUMBER_0", 48}, {"NUMBER_9", 57}, {"A", 65},         {"Z", 90},           {"F1", 112},
                 {"F15", 126},     {"NUMPAD_0", 96}, {"NUMPAD_ENTER", 108}, {"NUMPAD", 21},  {"SEMICOLON", 186},
                 {"QUOTE", 222},   {"COMMAND", 15},  {"CAPS_LOCK", 20}, {"DELETE", 46},      {"BACK", 0x1000016}};
    pf::ModuleClasses module("key-test");
    registerUiClasses(module);
    const pf::ClassRecord* keys = pf::ClassRegistry::instance().find("com.MyClass.Tools.MyKeyboard");
    ASSERT_NE(keys, nullptr);
    for (const auto& c : cases) {
        // The same code is read twice, through the C++ lookup and as a static of the registered
        // class, so the two ways in cannot drift apart unnoticed.
        EXPECT_EQ(MyKeyboard::code(c.name), c.code) << c.name;
        EXPECT_EQ(keys->getStatic(c.name).toInt32(), c.code) << c.name;
    }
    // An unknown name gives a result that tests false instead of some default code.
    EXPECT_FALSE(MyKeyboard::code("NUMBER_10"));
}

}  // namespace
