// The GPU pointer tracker driven through the GPU layer's own touch path:
// the click threshold, drag records and flick speeds, the rest countdown on
// the frame loop, cancels, the modal stage-click role, window wheel turns,
// teardown, and the threshold in stage pixels on a scaled device.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/Config.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/RenderContext.h"
#include "bundle/map/PointerTracker.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/WindowPointerEvents.h"

namespace {

using pf::Value;
using pf::gpu::TouchPhase;

// The tests place targets on the view layer, attach trackers to them and send touches in stage
// pixels. Most handlers write to one shared log, so comparing it checks both which handlers ran
// and in what order.
class PointerTrackingTest : public UiFixture {
protected:
    // A 200 × 200 target at (100, 100) on the view layer.
    std::shared_ptr<pf::gpu::Sprite> target(double x = 100, double y = 100) {
        auto spr = std::make_shared<pf::gpu::Sprite>();
        // The quad gives the sprite its touchable area. With the default position it covers 100 to
        // 300 on both axes, so a touch at stage 150 is local 50.
        spr->addChild(std::make_shared<pf::gpu::Quad>(200, 200));
        spr->setX(x);
        spr->setY(y);
        view().addChild(spr);
        return spr;
    }
    // A handler that logs "name" or "name:<record>".
    Value logger(const std::string& name) {
        // The handler keeps a pointer to the fixture, so it must not be called after the test has
        // ended.
        return Value(pf::Fn::make([this, name](const Value& v) {
            std::string entry = name;
            // Slide records are objects and are logged with their fields; the points passed to
            // down, up and click are not, so those appear as bare names. The gx and gy fields are
            // added only where the record has them.
            if (v.isObject())
                entry += ":" + v["类型"].toString() + "," + v["x"].toString() + "," + v["y"].toString() +
                         (v.has("gx") ? "," + v["gx"].toString() + "," + v["gy"].toString() : "");
            log.push_back(entry);
        }));
    }
    std::vector<std::string> log;
};

TEST_F(PointerTrackingTest, aReleaseClicksWhileTheTravelStayedWithinTenStagePixels) {
    struct Case {
        const char* label;
        double pressX;
        std::vector<double> moves;  // x positions, y stays at 150
        double releaseX;
        bool clicks;
    };
    // Travel of exactly 10 still clicks and 11 does not. The furthest point of the press decides,
    // not the release point: the third case ends where it began and still gives no click. In the
    // last case the press at 105 is on the target and the release at 95 is off its left edge, yet
    // a travel of 10 clicks.
    const Case cases[] = {
        {"still", 150, {}, 150, true},
        {"ten away and back", 150, {155, 160, 150}, 150, true},
        {"eleven away, back to the start", 150, {161, 150}, 150, false},
        {"released off the target", 105, {100, 95}, 95, true},
    };
    for (const Case& c : cases) {
        auto spr = target();
        auto mme = MyMouseEventGpu::create(spr);
        int clicks = 0;
        Value at;
        mme->addClickHandler(Value(pf::Fn::make([&](const Value& p) {
            ++clicks;
            at = p;
        })));
        touch(TouchPhase::Began, c.pressX, 150);
        for (double x : c.moves) touch(TouchPhase::Moved, x, 150);
        touch(TouchPhase::Ended, c.releaseX, 150);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.label;
        if (c.clicks) {
            // The target starts at stage 100, so the release at 95 is reported as local -5.
            EXPECT_DOUBLE_EQ(at["x"].toNumber(), c.releaseX - 100) << c.label << ": local release point";
        }
        // The next case puts its target in the same place, so the old tracker and sprite have to
        // go first.
        mme->destroyF();
        spr->removeFromParent(true);
    }
}

TEST_F(PointerTrackingTest, dragRecordsCarryStepsAndTheFlickSpeedEndsTheDrag) {
    auto spr = target();
    auto mme = MyMouseEventGpu::create(spr);
    // The move record is reused, so its values are read as they come.
    std::vector<Value> records;
    std::vector<double> xs;
    // Keeping the Value keeps a reference to the shared record, whose fields change with the next
    // move; x is therefore copied out at once.
    mme->addSlideHandler(Value(pf::Fn::make([&](const Value& r) {
        records.push_back(r);
        xs.push_back(r["x"].toNumber());
    })));
    // 162 starts the slide (travel 12), then steps +4, +6, -3, 0 and -1.
    drag(150, 150, {162, 166, 172, 169, 169, 168});
    // Six moves and one end record.
    ASSERT_EQ(records.size(), 7u);
    const double steps[] = {0, 4, 6, -3, 0, -1};
    // The move that starts the slide reports 0 instead of its travel of 12, so a dragged object
    // does not jump; the next step is 166 - 162 = 4.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(xs[i], steps[i]) << "move " << i;
    EXPECT_EQ(records[0].identity(), records[5].identity()) << "one move record, reused";
    EXPECT_EQ(records[5]["gx"].toNumber(), 168);
    // The speed averages steps that keep their direction, and a turn or a zero step starts it
    // afresh. The last step of -1 follows a 0, so the drag ends with -1 and not with a mean.
    const Value end = records[6];
    EXPECT_EQ(end["类型"].toString(), "滑动");
    // Speeds: 4, (4 + 6) / 2 = 5, -3, 0, -1.
    EXPECT_EQ(end["x"].toNumber(), -1);
    EXPECT_EQ(end["y"].toNumber(), 0);
    EXPECT_EQ(end["gx"].toNumber(), 168);
    EXPECT_EQ(end["gy"].toNumber(), 150);
    // The end record is an object of its own, not the reused move record.
    EXPECT_NE(end.identity(), records[5].identity());
}

TEST_F(PointerTrackingTest, aFingerRestingThreeFramesEndsTheDragWithoutSpeed) {
    auto spr = target();
    auto mme = MyMouseEventGpu::create(spr);
    mme->addSlideHandler(logger("slide"));
    // The release's own frame counts: the frame loop runs before the touches.
    const std::pair<int, std::string> cases[] = {{1, "slide:滑动,20,0,200,150"}, {2, "slide:滑动,0,0,200,150"}};
    // One quiet frame and the release's own make two, so the speed of 20 from the step 180 to 200
    // survives. Two quiet frames make three, and the speed is 0.
    for (const auto& [quietFrames, end] : cases) {
        touch(TouchPhase::Began, 150, 150);
        touch(TouchPhase::Moved, 180, 150);
        touch(TouchPhase::Moved, 200, 150);
        step(quietFrames);
        // The move records are dropped here so that the log holds the end record alone.
        log.clear();
        touch(TouchPhase::Ended, 200, 150);
        EXPECT_EQ(log, std::vector<std::string>{end}) << quietFrames << " frames between the last move and the release";
    }
}

TEST_F(PointerTrackingTest, tapsDragsAndCancelsCallTheirHandlersInOrder) {
    auto spr = target();
    auto mme = MyMouseEventGpu::create(spr);
    mme->addDownHandler(logger("down"));
    mme->addUpHandler(logger("up"));
    mme->addClickHandler(logger("click"));
    mme->addSlideHandler(logger("slide"));

    tap(150, 150);
    // Even a plain tap sends an end record to the slide handler. It has no gx and gy, because no
    // slide had started.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click", "slide:滑动,0,0"}));

    log.clear();
    drag(150, 150, {170});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "slide:移动,0,0,170,150", "up", "slide:滑动,0,0,170,150"}))
        << "a slide that started never clicks";

    log.clear();
    touch(TouchPhase::Began, 150, 150);
    touch(TouchPhase::Moved, 170, 150);
    // The cancel ends the running slide at once with zero speed and without gx and gy, and clears
    // isDown. The finger is still on the screen, so the later move and release check that they are
    // ignored.
    mme->setValue("停止本次");
    EXPECT_FALSE(mme->isDown);
    touch(TouchPhase::Moved, 180, 150);
    touch(TouchPhase::Ended, 180, 150);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "slide:移动,0,0,170,150", "slide:滑动,0,0"}))
        << "a cancel calls neither up nor click, and the finger's release finds no press";
}

TEST_F(PointerTrackingTest, theThresholdIsInStagePixelsOnADeviceShownAtTwiceTheDesignSize) {
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    // The design size is 1280 × 640, so each stage pixel is now two device pixels.
    layer->setViewPort(0, 0, 2560, 1280);
    const std::uint32_t window = layer->gpu().context()->windowId();
    // The window's own mouse, in device pixels, through the layer's input path.
    auto mouse = [&](std::uint32_t type, int x, int y) {
        // SDL_Event is a union, so it is zeroed first and then just the member that fits the type
        // is filled.
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        // SDL copies the event into its queue, so the local variable may go out of scope; the
        // frame step then takes it from there.
        SDL_PushEvent(&e);
        step();
    };
    auto spr = target();
    auto mme = MyMouseEventGpu::create(spr);
    int clicks = 0;
    mme->addClickHandler(Value(pf::Fn::make([&](const Value&) { ++clicks; })));
    // 20 device pixels are 10 on the stage and click; 22 are 11 and do not. A threshold measured
    // in device pixels would fail the first case.
    const struct {
        int deviceTravel;
        int clicks;
    } cases[] = {{20, 1}, {22, 0}};
    for (const auto& c : cases) {
        // Both cases share one tracker and one counter, so the count starts again here.
        clicks = 0;
        mouse(SDL_MOUSEBUTTONDOWN, 300, 300);
        EXPECT_DOUBLE_EQ(mme->startXY.x, 150) << "stage point of device pixel 300";
        mouse(SDL_MOUSEMOTION, 300 + c.deviceTravel, 300);
        // The release returns to the press point, leaving the furthest travel to decide.
        mouse(SDL_MOUSEBUTTONUP, 300, 300);
        EXPECT_EQ(clicks, c.clicks) << c.deviceTravel << " device pixels";
    }
}

TEST_F(PointerTrackingTest, withTwoFingersOnlyTheTouchAtTouchIdIsFollowed) {
    auto spr = target();
    auto mme = MyMouseEventGpu::create(spr);
    // TouchID is a position in the list of current touches, counted from 0, and not the finger's
    // own id. Position 1 is the second finger down, which has id 2 below.
    mme->TouchID = 1;
    Value downAt;
    mme->addDownHandler(Value(pf::Fn::make([&](const Value& p) { downAt = p; })));
    touch(TouchPhase::Began, 150, 150, 1);
    EXPECT_FALSE(mme->isDown) << "one finger: there is no second touch to follow";
    touch(TouchPhase::Began, 250, 200, 2);
    ASSERT_TRUE(mme->isDown);
    // Stage (250, 200) less the target's (100, 100) gives (150, 100).
    EXPECT_DOUBLE_EQ(downAt["x"].toNumber(), 150);
    EXPECT_DOUBLE_EQ(downAt["y"].toNumber(), 100);
    touch(TouchPhase::Ended, 250, 200, 2);
    EXPECT_FALSE(mme->isDown);
    touch(TouchPhase::Ended, 150, 150, 1);
}

TEST_F(PointerTrackingTest, whileTheStageClickRoleIsHeldOnlyTheOwnersTreeSeesTouches) {
    auto panel = target(100, 100);
    auto inner = std::make_shared<pf::gpu::Sprite>();
    inner->addChild(std::make_shared<pf::gpu::Quad>(50, 50));
    // The inner sprite sits at the panel's origin and covers stage 100 to 150, so the tap at 120
    // hits it.
    panel->addChild(inner);
    auto elsewhere = target(600, 100);
    auto owner = MyMouseEventGpu::create(panel);
    auto innerTracker = MyMouseEventGpu::create(inner);
    auto other = MyMouseEventGpu::create(elsewhere);
    innerTracker->addClickHandler(logger("inner"));
    other->addClickHandler(logger("other"));
    Value stagePoint;
    // Setting this handler is what makes the owner hold the stage-click role.
    owner->addStageClickHandler(Value(pf::Fn::make([&](const Value& p) {
        log.push_back("outside");
        stagePoint = p;
    })));
    EXPECT_EQ(MyMouseEventGpu::mmeStage(), owner);

    tap(120, 120);  // inside the panel, on the inner sprite
    tap(700, 150);  // on the other target
    tap(1000, 500);  // on nothing
    // The first tap is inside the owner's tree and reaches the inner tracker without counting as
    // outside. The second lands on the other target, but goes to the owner in its place.
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outside", "outside"}));
    EXPECT_DOUBLE_EQ(stagePoint["x"].toNumber(), 1000);
    EXPECT_DOUBLE_EQ(stagePoint["y"].toNumber(), 500);

    log.clear();
    // A null handler gives the role back, so the other target hears its own taps again and a tap
    // on nothing logs nothing.
    owner->addStageClickHandler(Value::null());
    EXPECT_EQ(MyMouseEventGpu::mmeStage(), nullptr);
    tap(700, 150);
    tap(1000, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(PointerTrackingTest, everyWheelListenerHearsEachTurnUntilDestroyed) {
    auto a = MyMouseEventGpu::create(target());
    auto b = MyMouseEventGpu::create(target(600, 100));
    a->addRollHandler(logger("a"));
    b->addWheelHandler(Value(pf::Fn::make([this](int delta) { log.push_back("b" + std::to_string(delta)); })));
    a->addClickHandler(logger("click"));
    // The point lies over the first target alone, yet both listeners are called. It also updates
    // the local position: 150 - 100 = 50 and 120 - 100 = 20.
    WindowPointerEvents::dispatchWheel(150, 120, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b3"}));
    EXPECT_DOUBLE_EQ(a->nowLocalXY.x, 50);
    EXPECT_DOUBLE_EQ(a->nowLocalXY.y, 20);

    log.clear();
    a->destroyF();
    // Here the listener is removed by setting null while its tracker lives on; the other tracker
    // was destroyed whole, so its click handler is silent as well.
    b->setValue("滚轮", Value::null());
    WindowPointerEvents::dispatchWheel(150, 120, -1);
    tap(150, 150);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->MC(), nullptr);
}

TEST_F(PointerTrackingTest, theMapsTrackerSeamFollowsTouchesWithTheGpuTracker) {
    ASSERT_TRUE(PointerTracker::make);
    auto spr = target();
    auto tracker = PointerTracker::make(spr);
    tracker->setValue("点击", logger("tap"));
    tracker->setValue("滑动", logger("slide"));
    tap(150, 150);
    drag(150, 150, {170});
    tracker->destroyF();
    tap(150, 150);
    // The tap gives a click and an end record, the drag a move and an end record, and the tap
    // after destroyF adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"tap", "slide:滑动,0,0", "slide:移动,0,0,170,150",
                                             "slide:滑动,0,0,170,150"}));
}

}  // namespace
