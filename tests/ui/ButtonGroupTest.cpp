// Button groups on the real headless GPU layer, driven through its own touch
// path: a row of bundle clips on one layer answering by index, with the
// press frame, slide-select, the drag cancel, taps on nothing, bubbling,
// pausing, two fingers at once and teardown; and the classic twin on a
// classic stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "ui/BTNController.h"
#include "ui/BTNControllerGpu.h"
#include "ui/BTN_Original.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyViewBtnController.h"
#include "ui/UiClasses.h"

namespace {

using pf::Value;
using pf::gpu::TouchPhase;

// Lays a row of clips over a touchable backdrop and records callbacks as text, so a test can
// compare the order of reports together with the frame each item shows.
class ButtonGroupTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        pf::test::BundleBuilder b("grp");
        b.picture("img_a", 40, 20, 0xFF00FF00).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_btn", UiFixture::imageClip(4));
        b.sectionJson("mc", "mc_one", UiFixture::imageClip(1));
        loadBundle(b);
        // The layer's backdrop makes its empty space touchable.
        layer = std::make_shared<pf::gpu::Sprite>();
        layer->addChild(std::make_shared<pf::gpu::Quad>(600, 300));
        view().addChild(layer);
    }
    // Items 40 × 20 at x = 100, 200, 300, ... on y = 100 (item 0 is `first`).
    void makeItems(int count, const std::string& first = "mc_btn") {
        // An item's index is its place in this row. `first` replaces the clip of item 0 alone,
        // which lets a test mix clips of different lengths. The ASSERT inside ends this helper,
        // not the test that called it.
        for (int i = 0; i < count; ++i) {
            auto mc = std::dynamic_pointer_cast<SwfMovieClip>(sm().getMcFromSwf("grp", i == 0 ? first : "mc_btn"));
            ASSERT_TRUE(mc);
            // Leaves the clip away from its first frame, so a test can see that creating the group
            // puts it back.
            mc->gotoAndStop(Value(2));
            mc->setX(100 + 100 * i);
            mc->setY(100);
            layer->addChild(mc);
            items.push_back(mc);
        }
    }
    // Without withNone the last callback is null, so a tap on nothing leaves no "none" entry. Call
    // makeItems first, as the items are read when the group is created.
    std::shared_ptr<BTNControllerGpu> controller(bool withNone = false) {
        return BTNControllerGpu::create(layer, {items.begin(), items.end()}, logger("click"), logger("press"),
                                        logger("release"), withNone ? logger("none") : Value::null());
    }
    // A callback called without an argument logs its bare name, so "none" stands apart from
    // "press:-1", where the index -1 was passed.
    Value logger(const std::string& name) {
        return Value(pf::Fn::make([this, name](const Value& v) {
            log.push_back(v.isUndefined() ? name : name + ":" + v.toString());
        }));
    }
    // The 0-based clip frame each item shows.
    std::vector<int> frames() const {
        std::vector<int> out;
        for (const auto& mc : items) out.push_back(mc->currentFrame());
        return out;
    }
    using Log = std::vector<std::string>;

    std::shared_ptr<pf::gpu::Sprite> layer;
    std::vector<std::shared_ptr<SwfMovieClip>> items;
    Log log;
};

// The press at x = 310 falls in item 2, which spans 300 to 340. `now` holds the pressed index
// until the release sets it back to -1, and the release is reported before the click.
TEST_F(ButtonGroupTest, aTapShowsThePressFrameAndReportsPressReleaseAndClickByIndex) {
    makeItems(3);
    auto group = controller();
    EXPECT_EQ(frames(), (std::vector<int>{0, 0, 0})) << "items start on their first frame";
    touch(TouchPhase::Began, 310, 110);
    EXPECT_EQ(frames(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(group->now, 2);
    touch(TouchPhase::Ended, 310, 110);
    EXPECT_EQ(log, (Log{"press:2", "release:2", "click:2"}));
    EXPECT_EQ(frames(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(group->now, -1);
}

// With both slide settings at their defaults, moving onto another item releases the old index and
// presses the new one, and the gesture ends in a release with no click.
TEST_F(ButtonGroupTest, aPressSlidesFromItemToItemAndADragNeverClicks) {
    makeItems(4);
    auto group = controller();
    struct Case {
        const char* label;
        double pressX;
        std::vector<double> moves;
        Log expected;
        std::vector<int> framesBeforeRelease;
    };
    // In the last case the drag leaves item 1 at x = 260, in the gap before item 2. That logs
    // "release:1" but no "press:-1"; the "release:-1" comes when item 2 is reached at 310. A press
    // that begins on nothing does log "press:-1", as the second case shows.
    const Case cases[] = {
        {"item 0 onto item 1",
         110,
         {210},
         {"press:0", "release:0", "press:1", "release:1"},
         {0, 1, 0, 0}},
        {"nothing onto item 3", 60, {410}, {"press:-1", "release:-1", "press:3", "release:3"}, {0, 0, 0, 1}},
        {"item 1 off every item and back onto item 2",
         210,
         {260, 310},
         {"press:1", "release:1", "release:-1", "press:2", "release:2"},
         {0, 0, 1, 0}},
    };
    // One group serves the three cases, so each has to leave it at rest: `now` at -1, the press
    // state at 0 and the items on their first frame. `moves` must not be empty, because the
    // release happens at its last point.
    for (const Case& c : cases) {
        log.clear();
        touch(TouchPhase::Began, c.pressX, 110);
        for (double x : c.moves) touch(TouchPhase::Moved, x, 110);
        EXPECT_EQ(frames(), c.framesBeforeRelease) << c.label;
        touch(TouchPhase::Ended, c.moves.back(), 110);
        EXPECT_EQ(log, c.expected) << c.label;
        EXPECT_EQ(frames(), (std::vector<int>{0, 0, 0, 0})) << c.label << ": the drag's item returns to frame 1";
        EXPECT_EQ(group->now, -1) << c.label;
        EXPECT_EQ(group->pressState(), 0) << c.label;
    }
}

// Covers two settings apart. With needSlide off, the drag drops the press without a release. With
// needSlide on but needSlideAndSelect off, reaching another item releases the first and does not
// press the second.
TEST_F(ButtonGroupTest, withoutSlidingADragCancelsThePressOrEndsItOnTheNextItem) {
    makeItems(2);
    auto group = controller();
    group->needSlide = false;
    drag(110, 110, {125, 210});
    EXPECT_EQ(log, (Log{"press:0"})) << "cancelled with no release and no click";
    EXPECT_EQ(frames(), (std::vector<int>{0, 0}));

    log.clear();
    group->needSlide = true;
    group->needSlideAndSelect = false;
    touch(TouchPhase::Began, 110, 110);
    touch(TouchPhase::Moved, 210, 110);
    EXPECT_EQ(log, (Log{"press:0", "release:0"}));
    // Coming back to item 0 does not revive the press; a new one needs a new touch.
    touch(TouchPhase::Moved, 110, 110);
    touch(TouchPhase::Moved, 215, 112);
    touch(TouchPhase::Ended, 215, 112);
    EXPECT_EQ(log, (Log{"press:0", "release:0"})) << "the press is over: further movement changes nothing";
    EXPECT_EQ(frames(), (std::vector<int>{0, 0}));

    log.clear();
    touch(TouchPhase::Began, 60, 110);
    touch(TouchPhase::Moved, 110, 110);
    touch(TouchPhase::Ended, 110, 110);
    EXPECT_TRUE(log.empty()) << "without slide-select a press on nothing is no press";
}

// Item 0 covers 100 to 140 by 100 to 120. (101, 101) and (139, 119) hit it, while the points on
// its left, right and bottom edges miss.
TEST_F(ButtonGroupTest, hitsAreStrictlyInsideTheRecordedBoundsOfItemsThatShow) {
    makeItems(3);
    auto hidden = std::make_shared<pf::gpu::Sprite>();
    layer->addChild(hidden);
    // Adding the item to another parent takes it off the layer. The new parent sits at the origin,
    // so the item's x and y still read as before.
    hidden->addChild(items[2]);
    hidden->setVisible(false);
    auto group = controller();
    items[2]->setX(100);  // bounds were recorded in the item's own space: moving it moves its area
    items[2]->setY(200);
    items[1]->setVisible(false);
    const struct {
        double x, y;
        int index;
    } cases[] = {
        {101, 101, 0}, {100, 110, -1}, {140, 110, -1}, {120, 120, -1}, {139, 119, 0},
        {210, 110, -1},  // its own visibility is off
        {110, 210, 2},   // a hidden parent does not count
    };
    for (const auto& c : cases) EXPECT_EQ(group->checkGlobalMouseIn(c.x, c.y), c.index) << c.x << "," << c.y;

    // Item 2 becomes index 1, so indexes a caller kept from before a removal no longer match.
    group->removeIndex(1);
    EXPECT_EQ(group->checkGlobalMouseIn(110, 210), 1) << "the items behind a removed one move down";
    EXPECT_EQ(group->Arr_tar.size(), 2u);
}

// Item 0 has a single frame and item 1 has four. A press cannot move the first, and with
// autoChangeFrame off it does not move the second, while the reports arrive in both cases.
TEST_F(ButtonGroupTest, aSingleFrameClipStaysOnItsFrameAndOnlyFrameSettersChangeOtherItems) {
    makeItems(2, "mc_one");
    auto group = controller();
    touch(TouchPhase::Began, 110, 110);
    EXPECT_EQ(items[0]->currentFrame(), 0);
    touch(TouchPhase::Ended, 110, 110);

    group->autoChangeFrame = false;
    touch(TouchPhase::Began, 210, 110);
    EXPECT_EQ(items[1]->currentFrame(), 0) << "frames left alone";
    touch(TouchPhase::Ended, 210, 110);
    EXPECT_EQ(log, (Log{"press:0", "release:0", "click:0", "press:1", "release:1", "click:1"}));
}

TEST_F(ButtonGroupTest, pausingCancelsThePressAndItsReleaseBecomesATapOnNothing) {
    makeItems(2);
    auto group = controller(true);
    touch(TouchPhase::Began, 110, 110);
    // Even pauseF(false) drops a press in progress: the frame goes back without a "release:0". The
    // finger is still down, and lifting it is then taken as a tap on nothing.
    group->pauseF(false);
    EXPECT_EQ(frames(), (std::vector<int>{0, 0}));
    touch(TouchPhase::Ended, 110, 110);
    EXPECT_EQ(log, (Log{"press:0", "none"}));

    log.clear();
    group->pauseF(true);
    tap(110, 110);
    drag(110, 110, {210});
    EXPECT_TRUE(log.empty()) << "paused: all input ignored";
    group->pauseF(false);
    // At rest a tap on empty space logs "press:-1" and then "none", with no "release:-1" between
    // them. This differs from a slide onto an item, which does log it.
    tap(60, 60);
    EXPECT_EQ(log, (Log{"press:-1", "none"})) << "a release reports items only";
}

// Listens on the layer's parent to see which events get past the group. The group's own reports
// stay the same in both blocking modes; what changes is whether the ancestor hears them.
TEST_F(ButtonGroupTest, bubblingModesKeepPressesAndTapsOnNothingFromTheLayersAncestors) {
    makeItems(2);
    auto ancestor = MyMouseEventGpu::create(LayerGpuManager::instance->LayerView);
    ancestor->addDownHandler(logger("ancestor down"));
    ancestor->addClickHandler(logger("ancestor click"));
    auto group = controller(true);
    // The log with the ancestor's points left out.
    auto heard = [&] {
        // Cuts ancestor lines at the colon, as their argument is a point the test does not
        // compare. The group's lines keep their index.
        Log out;
        for (const auto& line : log) out.push_back(line.starts_with("ancestor") ? line.substr(0, line.find(':')) : line);
        return out;
    };
    tap(110, 110);
    EXPECT_EQ(heard(), (Log{"press:0", "ancestor down", "release:0", "click:0", "ancestor click"}))
        << "no mode: presses bubble";
    // Stopping the press also removes the ancestor's click, so neither of its two lines appears.
    for (const char* mode : {"禁止", "触发禁止"}) {
        log.clear();
        group->setValue("冒泡方式", Value(mode));
        tap(110, 110);
        EXPECT_EQ(heard(), (Log{"press:0", "release:0", "click:0"})) << mode << ": the press stops at the layer";
    }
    log.clear();
    // Null returns to the behaviour without a mode, in which the press bubbles. The ancestor
    // therefore hears the press, but gets no click for the tap on nothing.
    group->setValue("冒泡方式", Value::null());
    // With slide-select off a press on nothing is no press at all.
    group->needSlideAndSelect = false;
    tap(60, 60);
    EXPECT_EQ(heard(), (Log{"ancestor down", "none"})) << "the tap on nothing stops at the layer";
}

// The last argument of touch is the finger. Finger 2 presses and lifts on item 1 while finger 1
// holds item 0, and neither its press nor its release disturbs the press that finger 1 later
// completes.
TEST_F(ButtonGroupTest, aSecondFingerIsIgnoredWhileAPressIsActive) {
    makeItems(2);
    auto group = controller();
    touch(TouchPhase::Began, 110, 110, 1);
    touch(TouchPhase::Began, 210, 110, 2);
    EXPECT_EQ(frames(), (std::vector<int>{1, 0}));
    touch(TouchPhase::Ended, 210, 110, 2);
    touch(TouchPhase::Ended, 110, 110, 1);
    EXPECT_EQ(log, (Log{"press:0", "release:0", "click:0"}));
}

// The first group is destroyed without autoClear and the layer survives, so a second group can be
// built on the same layer and items. With autoClear set, destroyF takes the layer off its parent,
// empties it and disposes the items.
TEST_F(ButtonGroupTest, teardownEndsInputAndAutoClearDestroysTheLayer) {
    makeItems(2);
    auto group = controller();
    auto keep = layer;
    group->destroyF();
    tap(110, 110);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(keep->parent(), LayerGpuManager::instance->LayerView.get()) << "without autoClear the layer stays";

    auto cleared = controller();
    cleared->autoClear = true;
    cleared->destroyF();
    EXPECT_EQ(keep->parent(), nullptr);
    EXPECT_EQ(keep->numChildren(), 0);
    EXPECT_TRUE(items[0]->isDisposed()) << "with everything in it";
}

// Builds and drives a group as a script would, through the class registry and dynamic values, and
// checks that the names lead to the same C++ fields and statics.
TEST_F(ButtonGroupTest, scriptsReachTheGroupsAndTheBindingByName) {
    makeItems(2);
    pf::ModuleClasses module("group-test");
    registerUiClasses(module);
    const pf::ClassRecord* groups = pf::ClassRegistry::instance().find("com.MyClass.MyView.BTNControllerGpu");
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->getStatic("冒泡_触发禁止").toString(), "触发禁止");
    // The array is item 0, null, item 1, so the clip at x = 200 has index 2 and its tap reports
    // "click:2". Just the click callback is passed, which keeps presses and releases out of the
    // log.
    const Value args[] = {Value(std::static_pointer_cast<pf::Host>(layer)),
                          Value::array({Value(items[0]), Value::null(), Value(items[1])}), logger("click")};
    auto group = groups->construct(args).asHost<BTNControllerGpu>();
    ASSERT_TRUE(group);
    group->setValue("needSlide", Value(false));
    EXPECT_FALSE(group->needSlide);
    tap(210, 110);
    EXPECT_EQ(log, (Log{"click:2"})) << "a null entry keeps its index";
    Tool_ObjUtils::destroyF_One(Value(std::static_pointer_cast<pf::Host>(group)));
    tap(210, 110);
    EXPECT_EQ(log.size(), 1u) << "the destroy helper reaches its destroyF";

    for (const char* name : {"com.MyClass.MyView.BTNController", "com.MyClass.MyView.MyViewBtnController",
                             "com.MyClass.MyGestures.MyGesture", "com.MyClass.MyGestures.MyGesture_DragAndCopy",
                             "com.MyClass.Tools.MyDebugInfo"})
        EXPECT_NE(pf::ClassRegistry::instance().find(name), nullptr) << name;
    // The short class name finds the binding too, and a static set through the record is seen by
    // C++ code reading the member.
    const pf::ClassRecord* binding = pf::ClassRegistry::instance().find("MyViewBtnController");
    ASSERT_TRUE(binding->setStatic("Dic_BtnSound", Value::object({{"默认", Value("dianjianniu")}})));
    EXPECT_EQ(MyViewBtnController::Dic_BtnSound["默认"].toString(), "dianjianniu");
    // The map is static and outlives the test, so it is emptied again here.
    MyViewBtnController::Dic_BtnSound = Value::null();
}

// Runs the classic group on a stage with injected mouse events, using squares of 50 × 50 at x = 0,
// 100 and 200.
TEST(ClassicButtonGroupTest, buttonsReportTheirIndexOnAReleaseOverThemUnlessPaused) {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    auto stage = pf::classic::Stage::create(runtime);
    auto layer = std::make_shared<pf::classic::Sprite>();
    stage->addChild(layer);
    BTNController::Items items;
    for (int i = 0; i < 3; ++i) {
        auto mc = std::make_shared<pf::classic::MovieClip>(3);
        auto face = std::make_shared<pf::classic::Sprite>();
        face->graphics().beginFill(0x00FF00);
        face->graphics().drawRect(0, 0, 50, 50);
        face->graphics().endFill();
        // The face covers frames 1 to 3, so the clip has the same hit area whichever frame the
        // group shows.
        mc->placeOnFrames(face, 1, 3);
        mc->setX(100 * i);
        layer->addChild(mc);
        // The middle clip is on the layer but is handed over as null, so a tap on it meets a
        // visible shape that is no button, and item 2 keeps its index.
        items.push_back(i == 1 ? nullptr : mc);
    }
    std::vector<std::string> log;
    auto logger = [&log](const std::string& name) {
        return Value(pf::Fn::make([&log, name](const Value& v) { log.push_back(name + ":" + v.toString()); }));
    };
    auto group = BTNController::create(layer, items, logger("click"), logger("press"), logger("release"),
                                       logger("none"));
    auto tap = [&](double x, double y) {
        stage->injectMouseDown(x, y);
        stage->injectMouseUp(x, y);
    };
    tap(210, 10);
    tap(110, 10);
    // Presses on item 0 and releases at x = 80, in the gap between 50 and 100. The log still holds
    // one click after this, so the press, release and none callbacks stayed silent for these
    // gestures.
    stage->injectMouseDown(10, 10);
    stage->injectMouseMove(80, 10);
    stage->injectMouseUp(80, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"click:2"})) << "index 1 has no button; a release off it is no click";
    EXPECT_EQ(group->checkIn(20, 20), 0);
    EXPECT_EQ(group->checkIn(120, 20), -1);
    // (250, 50) is the bottom right corner of item 2, a point the GPU group's strict test would
    // miss.
    EXPECT_EQ(group->checkIn(250, 50), 2) << "classic hit areas include their edges";

    group->setPause(true);
    tap(10, 10);
    EXPECT_EQ(log.size(), 1u);
    group->setPause(false);
    // With this flag set, destroyF removes the layer from the stage and empties it, as autoClear
    // does for the GPU group.
    group->auto清理 = true;
    group->destroyF();
    tap(10, 10);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_EQ(layer->numChildren(), 0);
}

}  // namespace
