// The classic-list tracker and button on a real classic stage fed with mouse
// input in window pixels: clicks however a press ends, the slide start and
// the click cut-off, speeds, window mouse-ups, button frames, pausing, and
// the button helper over a named child.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bundle/tools/SpriteControlHooks.h"
#include "bundle/tools/Tool_SpriteOrg.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/Object.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "ui/BTN_Original.h"
#include "ui/MyMouseEvent.h"
#include "ui/UiHooks.h"

namespace {

using pf::Value;

class ClassicControlsTest : public ::testing::Test {
protected:
    void SetUp() override { UiHooks::install(); }
    // The hooks are shared by the whole process, so they are cleared to keep one test's setup from
    // reaching the next.
    void TearDown() override { SpriteControlHooks::clear(); }

    // A 100 × 100 square at (100, 100) on the stage.
    std::shared_ptr<pf::classic::Sprite> square(double x = 100, double y = 100) {
        auto s = std::make_shared<pf::classic::Sprite>();
        s->graphics().beginFill(0xFF0000);
        s->graphics().drawRect(0, 0, 100, 100);
        s->graphics().endFill();
        s->setX(x);
        s->setY(y);
        stage->addChild(s);
        return s;
    }
    // A four-frame clip showing a square on every frame.
    std::shared_ptr<pf::classic::MovieClip> clip() {
        auto mc = std::make_shared<pf::classic::MovieClip>(4);
        auto face = std::make_shared<pf::classic::Sprite>();
        face->graphics().beginFill(0x00FF00);
        face->graphics().drawRect(0, 0, 100, 100);
        face->graphics().endFill();
        // Frames count from 1 here, and both ends of the range are included. The same square on
        // every frame keeps the hit area unchanged while a button switches frames.
        mc->placeOnFrames(face, 1, 4);
        mc->setX(100);
        mc->setY(100);
        stage->addChild(mc);
        return mc;
    }
    // Logs one line per call, in a form that depends on the argument: the bare name for undefined,
    // the x and y for a slide record, "event" for a host object such as a mouse event. Null falls
    // through to the last branch and is logged as "null".
    Value logger(const std::string& name) {
        return Value(pf::Fn::make([this, name](const Value& v) {
            if (v.isUndefined()) log.push_back(name);
            else if (v.isObject()) log.push_back(name + ":" + v["x"].toString() + "," + v["y"].toString());
            else if (v.isHost()) log.push_back(name + ":event");
            else log.push_back(name + ":" + v.toString());
        }));
    }
    void press(double x, double y) { stage->injectMouseDown(x, y); }
    void moveTo(double x, double y) { stage->injectMouseMove(x, y); }
    void release(double x, double y) { stage->injectMouseUp(x, y); }

    // Declared before the stage, which is created from it: members are initialised in this order
    // and destroyed in reverse, so the runtime outlives the stage.
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::shared_ptr<pf::classic::Stage> stage = pf::classic::Stage::create(runtime);
    std::vector<std::string> log;
};

TEST_F(ClassicControlsTest, aPressClicksHoweverItEndsUnlessASlideTookItFar) {
    auto target = square();
    auto mme = MyMouseEvent::create(target);
    mme->setValue("点击", logger("click"));
    press(110, 110);
    // The travel is 80 across and 60 down, a distance of 100. The point is still inside the
    // square, which ends at (200, 200).
    moveTo(190, 170);  // 100 pixels away, still over the target
    release(190, 170);
    EXPECT_EQ(log, (std::vector<std::string>{"click:event"})) << "no slide handler: no travel limit";

    log.clear();
    mme->setValue("move事件", logger("move"));
    mme->setValue("up事件", logger("up"));
    press(110, 110);
    // Leaving the target ends the press at once, without a mouse-up. The handlers run in the order
    // move, up, click and get null, whereas a release over the target hands the click an event.
    moveTo(50, 50);  // leaves the target
    EXPECT_EQ(log, (std::vector<std::string>{"move:null", "up:null", "click:null"}));

    log.clear();
    // The press is already closed, so up and click must not run a second time; the move handler
    // alone still hears the release.
    release(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"move:null"})) << "a window mouse-up with no press open";
}

TEST_F(ClassicControlsTest, slidesStartPastFivePixelsAndStopClickingPastTwenty) {
    auto target = square();
    auto mme = MyMouseEvent::create(target);
    mme->setValue("点击", logger("click"));
    mme->setValue("滑动", logger("slide"));
    press(110, 110);
    // Six pixels pass the start threshold of five, so the first record holds all 6. The next holds
    // only the 9 pixels since then.
    moveTo(116, 110);
    moveTo(125, 110);
    release(125, 110);
    EXPECT_EQ(log, (std::vector<std::string>{"slide:6,0", "slide:9,0", "click:event"}))
        << "the first record carries the whole travel; 15 pixels still click";

    log.clear();
    press(110, 110);
    moveTo(114, 110);  // not started: 4 pixels
    moveTo(118, 110);  // started at 8: step 8 from the press, speed 4
    moveTo(124, 110);  // +6: speed (4 + 6) / 2 = 5
    moveTo(131, 110);  // 21 away
    // The turn back drops the forward speed: the result is half of -3, not the average (6 - 3) / 2
    // = 1.5.
    moveTo(128, 110);  // -3: speed -1.5
    // The release adds a last slide record holding the speed, -1.5. No click follows although the
    // pointer ends 18 pixels away, because the cut-off was passed at 21 and coming back does not
    // undo it.
    release(128, 110);
    EXPECT_EQ(log, (std::vector<std::string>{"slide:8,0", "slide:6,0", "slide:7,0", "slide:-3,0", "slide:-1.5,0"}));
}

TEST_F(ClassicControlsTest, buttonShowsItsFramesAndClicksOnAReleaseOverIt) {
    auto mc = clip();
    // Wrapping moves the clip inside the button, which takes over its position and shows frame 1,
    // the resting frame.
    auto btn = BTN_Original::create(mc);
    EXPECT_EQ(mc->parent(), btn.get());
    EXPECT_DOUBLE_EQ(btn->x(), 100);
    EXPECT_EQ(mc->currentFrame(), 1);
    btn->initTouch(logger("down"), logger("up"), logger("click"), Value("b1"));

    press(150, 150);
    EXPECT_EQ(mc->currentFrame(), 2);
    // Travel of 40 pixels each way does not cancel the click: this button has no travel limit,
    // only the need to be released over it.
    moveTo(190, 190);
    release(190, 190);
    EXPECT_EQ(mc->currentFrame(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"down:b1", "up:b1", "click:b1"}));

    log.clear();
    // Two ways to abandon a press follow: releasing elsewhere with no move first, and moving off
    // before the release. Both log the down callback only, and both must bring frame 1 back.
    press(150, 150);
    release(20, 20);  // the pointer never left, but the release is elsewhere
    press(150, 150);
    moveTo(20, 20);  // leaving ends the press
    release(20, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"down:b1", "down:b1"}));
    EXPECT_EQ(mc->currentFrame(), 1);

    log.clear();
    btn->setPause(true);
    EXPECT_EQ(mc->currentFrame(), 3);
    press(150, 150);
    release(150, 150);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(mc->currentFrame(), 3);
    btn->setPause(false);
    EXPECT_EQ(mc->currentFrame(), 1);

    // At half scale the square covers 100 to 150 on the stage, so 140 is still inside, at 80 in
    // the clip's own coordinates.
    btn->setScaleX(0.5);
    btn->setScaleY(0.5);
    press(140, 140);
    release(140, 140);
    EXPECT_EQ(log, (std::vector<std::string>{"down:b1", "up:b1", "click:b1"}));
}

TEST_F(ClassicControlsTest, buttonHelperWrapsANamedChildInANewClip) {
    auto screen = std::make_shared<pf::classic::Sprite>();
    stage->addChild(screen);
    auto face = square(30, 40);
    face->setName("b1");
    // The face was put on the stage when it was made. Adding it here moves it under the screen,
    // where the helper looks for it, as the only child.
    screen->addChild(face);
    EXPECT_EQ(Tool_SpriteOrg::getBtn(screen, "b2"), nullptr);
    auto btn = std::dynamic_pointer_cast<BTN_Original>(Tool_SpriteOrg::getBtn(screen, "b1"));
    ASSERT_TRUE(btn);
    EXPECT_EQ(screen->getChildIndex(btn.get()), 0);
    EXPECT_DOUBLE_EQ(btn->x(), 30);
    ASSERT_TRUE(btn->clip());
    // The helper makes a clip of its own, since the named child is a plain sprite: the nesting is
    // button, clip, face.
    EXPECT_EQ(face->parent(), btn->clip().get());
    EXPECT_EQ(btn->name(), "") << "the name stays with the object";
    // The button spans 30 to 130 across and 40 to 140 down. The far corner counts as inside, one
    // pixel beyond does not.
    EXPECT_TRUE(btn->checkIn(130, 140));
    EXPECT_FALSE(btn->checkIn(131, 140));

    btn->initTouch(Value::null(), Value::null(), logger("click"));
    press(50, 50);
    release(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"click"})) << "no value: no argument";
    // Removal must not clear a button made by the helper; its clip has to be there for a later
    // return to the stage.
    screen->removeChild(btn.get());
    EXPECT_TRUE(btn->clip()) << "alive off the stage";
}

}  // namespace
