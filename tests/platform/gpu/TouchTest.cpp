// Touch processing on a stage: phases, targets kept while a finger moves,
// bubbling, several fingers, hovering in and out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/gpu/TouchProcessor.h"

namespace pf::gpu {
namespace {

// The time step handed to each advanceTime call, which is what delivers the queued touches.
constexpr double kFrame = 1.0 / 30;

// Both quads sit in the panel: left covers x 0 to 39 and right x 50 to 89, each 40 high, so (10,
// 10) hits left and (60, 10) hits right. Tests queue touches, advance the processor, then compare
// the log with the expected deliveries in order.
class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage.addChild(panel);
        panel->setName("panel");
        left->setName("left");
        right->setName("right");
        right->setX(50);
        panel->addChild(left);
        panel->addChild(right);
    }

    // Records "object:phase" for every touch on `who` in each event it hears.
    void record(DisplayObject& who) {
        // The listener keeps a reference to who, so the object must outlive its use; the fixture
        // owns every object recorded here.
        who.addEventListener(Event::kTouch, [this, &who](Event& e) {
            auto& te = static_cast<TouchEvent&>(e);
            // Asking for touches on who also finds those on its descendants, which is how the
            // panel logs a touch that began on left.
            auto touches = te.getTouches(&who);
            // An event that holds no touch for this object is how it learns that a hover left it
            // or a press was cancelled, so that case gets its own entry.
            if (touches.empty()) log.push_back(who.name() + ":none");
            for (auto& t : touches) log.push_back(who.name() + ":" + std::string(touchPhaseName(t->phase())) + "#" + std::to_string(t->id()));
        });
    }

    Stage stage{200, 100};
    std::shared_ptr<Sprite> panel = std::make_shared<Sprite>();
    std::shared_ptr<Quad> left = std::make_shared<Quad>(40, 40);
    std::shared_ptr<Quad> right = std::make_shared<Quad>(40, 40);
    // Built from the stage, so it must be declared after it: members are initialised in
    // declaration order.
    TouchProcessor touches{stage};
    std::vector<std::string> log;
};

TEST_F(TouchTest, phasesOfOneFingerKeepTheTargetItBeganOn) {
    record(*left);
    record(*right);
    touches.enqueue(1, TouchPhase::Began, 10, 10);
    touches.advanceTime(kFrame);
    touches.enqueue(1, TouchPhase::Moved, 60, 10);  // over the right quad now
    touches.advanceTime(kFrame);
    touches.enqueue(1, TouchPhase::Ended, 60, 10);
    touches.advanceTime(kFrame);
    // The target is fixed at Began. The move and the end happen over right, yet left hears both
    // and right logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"left:began#1", "left:moved#1", "left:ended#1"}));
    // An ended touch must not linger among the current ones.
    EXPECT_TRUE(touches.currentTouches().empty());
}

// A second press of the same pointer while it is down (the mouse pressed
// again, no release between): the first target hears an event without the
// touch, a cancel, before the new press begins on its own target.
TEST_F(TouchTest, aPressAgainWhileDownCancelsThePressOnTheFirstTarget) {
    record(*left);
    record(*right);
    touches.enqueue(1, TouchPhase::Began, 10, 10);
    touches.advanceTime(kFrame);
    touches.enqueue(1, TouchPhase::Moved, 20, 10);
    touches.advanceTime(kFrame);
    touches.enqueue(1, TouchPhase::Began, 60, 10);
    touches.advanceTime(kFrame);
    touches.enqueue(1, TouchPhase::Ended, 60, 10);
    touches.advanceTime(kFrame);
    // The end follows the second press to right; left hears nothing more after its cancel.
    EXPECT_EQ(log, (std::vector<std::string>{"left:began#1", "left:moved#1", "left:none", "right:began#1",
                                             "right:ended#1"}));
}

TEST_F(TouchTest, touchEventsBubbleToAncestorsUnlessStopped) {
    record(*left);
    record(*panel);
    touches.enqueue(1, TouchPhase::Began, 10, 10);
    touches.advanceTime(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"left:began#1", "panel:began#1"}));

    log.clear();
    // left still logs the end, but the event no longer climbs to the panel, so no panel entry
    // follows.
    left->addEventListener(Event::kTouch, [](Event& e) { e.stopPropagation(); });
    touches.enqueue(1, TouchPhase::Ended, 10, 10);
    touches.advanceTime(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"left:ended#1"}));
}

TEST_F(TouchTest, secondFingerMakesTheFirstStationaryAndEachAncestorHearsOnce) {
    int panelEvents = 0;
    panel->addEventListener(Event::kTouch, [&](Event&) { ++panelEvents; });
    record(*left);
    record(*right);
    touches.enqueue(1, TouchPhase::Began, 10, 10);
    touches.advanceTime(kFrame);
    // Clearing the log and the counter leaves out the first finger's own press, so the checks
    // below see only what comes later.
    log.clear();
    panelEvents = 0;
    touches.enqueue(2, TouchPhase::Began, 60, 10);
    touches.advanceTime(kFrame);
    // Finger 1 is still down but did not change in this frame, so left gets no event for it.
    EXPECT_EQ(log, (std::vector<std::string>{"right:began#2"}));
    log.clear();
    touches.enqueue(1, TouchPhase::Moved, 12, 12);
    touches.enqueue(2, TouchPhase::Moved, 62, 12);
    touches.advanceTime(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"left:moved#1", "right:moved#2"}));
    EXPECT_EQ(panelEvents, 2);  // once per event, although both fingers are inside it
}

TEST_F(TouchTest, changesOfOneFingerWithinAFrameAreAllDelivered) {
    record(*left);
    touches.enqueue(1, TouchPhase::Began, 10, 10);
    // Both phases are queued before a single advance, so keeping just the latest state of the
    // finger would lose the began.
    touches.enqueue(1, TouchPhase::Ended, 10, 10);
    touches.advanceTime(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"left:began#1", "left:ended#1"}));
}

TEST_F(TouchTest, hoverMovesTellTheObjectLeftBehind) {
    record(*left);
    record(*right);
    touches.enqueue(0, TouchPhase::Hover, 10, 10);
    touches.advanceTime(kFrame);
    // Unlike a pressed finger, a hover changes target as it moves: left first gets an event
    // without a touch, then right gets the hover.
    touches.enqueue(0, TouchPhase::Hover, 60, 10);
    touches.advanceTime(kFrame);
    // Leaving the stage ends the hover with no new target, which gives the final "right:none".
    touches.enqueueMouseLeftStage();
    touches.advanceTime(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"left:hover#0", "left:none", "right:hover#0", "right:none"}));
}

TEST_F(TouchTest, movesWithoutABeginAreIgnoredAndTapsAreCounted) {
    record(*left);
    // Finger 5 never began, so there is no target to deliver to and both entries are dropped.
    touches.enqueue(5, TouchPhase::Moved, 10, 10);
    touches.enqueue(5, TouchPhase::Ended, 10, 10);
    touches.advanceTime(kFrame);
    EXPECT_TRUE(log.empty());

    int lastTapCount = 0;
    left->addEventListener(Event::kTouch, [&](Event& e) {
        // The phase filter finds no touch in an Ended event, so the count from the last press is
        // kept.
        if (auto t = static_cast<TouchEvent&>(e).getTouch(left.get(), TouchPhase::Began)) lastTapCount = t->tapCount();
    });
    touches.enqueue(1, TouchPhase::Began, 10, 10);
    touches.enqueue(1, TouchPhase::Ended, 10, 10);
    touches.advanceTime(kFrame);
    // A press one frame later and only 2 right and 1 down from the first still counts as the
    // second tap of a pair.
    touches.enqueue(1, TouchPhase::Began, 12, 11);
    touches.advanceTime(kFrame);
    EXPECT_EQ(lastTapCount, 2);
}

TEST_F(TouchTest, withoutMultitouchOnlyTheFirstFingerCounts) {
    touches.setMultitouchEnabled(false);
    record(*left);
    record(*right);
    touches.enqueue(1, TouchPhase::Began, 10, 10);
    touches.enqueue(2, TouchPhase::Began, 60, 10);
    touches.advanceTime(kFrame);
    // The second finger is dropped altogether, so right hears nothing even though the press was
    // over it.
    EXPECT_EQ(log, (std::vector<std::string>{"left:began#1"}));
}

}  // namespace
}  // namespace pf::gpu
