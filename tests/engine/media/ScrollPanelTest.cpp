// The scroll panel driven by touches on a stage, frame by frame on the
// virtual clock: drag damping, fling, pull-back, settle, clicks and holds.
#include <cmath>

#include <gtest/gtest.h>

#include "../movie/MovieClipFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KScrollPanel.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"

namespace {

using pf::gpu::TouchPhase;
constexpr double kFrameMs = 1000.0 / 30;

// Drives a panel only through touches and frames. What it reports is logged as "type@y", so one
// string comparison checks the kind, the place and the number of events.
class ScrollPanelTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        // powerScale is global to the engine. It is fixed at 1 for the pixel distances used here
        // and put back in TearDown for later tests.
        savedPower = Util::powerScale;
        Util::powerScale = 1;
        KSetTimeout::getInstance();
        // A vertical panel 500 × 1000 over five rows of 400: content 2000 high.
        panel = KScrollPanel::create(1);
        for (int i = 0; i < 5; ++i) panel->addChild(std::make_shared<pf::gpu::Quad>(500, 400));
        panel->setWidth(500);
        panel->setHeight(1000);
        stage->addChild(panel);
        for (auto type : {KScrollPanel::EVENT_SCROLL_PANEL_CLICK, KScrollPanel::EVENT_SCROLL_PANEL_HOLD}) {
            panel->addEventListener(type, [this, type](pf::gpu::Event& e) {
                events.push_back(std::string(type) + "@" + std::to_string(int(e.data()["globalY"].toNumber())));
            });
        }
    }
    void TearDown() override {
        panel->dispose();
        stage->removeChildren();
        Util::powerScale = savedPower;
        KSetTimeout::dispose();
        MovieClipFixture::TearDown();
    }
    // Delivers one phase at once and does not move the runtime's clock. Time between two phases
    // has to be made with frame() or runtime.advance(), and that is what separates a quick swipe
    // from a slow one.
    void touch(TouchPhase phase, double x, double y) {
        touches.enqueue(1, phase, x, y);
        touches.advanceTime(kFrameMs / 1000);
    }
    // One frame: the animation clock, then the engine timeouts it drives.
    void frame() {
        tick(kFrameMs);
        KSetTimeout::getInstance().advanceTime(kFrameMs / 1000);
    }

    double savedPower = 0;
    std::shared_ptr<pf::gpu::Stage> stage = std::make_shared<pf::gpu::Stage>(1280, 2000);
    pf::gpu::TouchProcessor touches{*stage};
    std::shared_ptr<KScrollPanel> panel;
};

TEST_F(ScrollPanelTest, childrenStackAndTheContentMeasures) {
    EXPECT_EQ(panel->content()->getChildAt(4)->y(), 1600);
    EXPECT_EQ(panel->contentHeight(), 2000);
    EXPECT_TRUE(panel->isScrollY());
    EXPECT_FALSE(panel->isScrollX());
    // The panel may be pulled 0.3 of its height past either end: 0.3 x 1000 = 300.
    EXPECT_EQ(panel->maxMoveYNum(), 300);
    panel->addContentHeight(100);
    // The same extra height given twice counts once: 2000 + 100, not 2200.
    panel->addContentHeight(100);
    panel->flushContentNum();
    EXPECT_EQ(panel->contentHeight(), 2100);
    // A height at which the content fits clears the flag and puts it back at 0.
    panel->scrollY(-500);
    panel->setHeight(3000);
    EXPECT_FALSE(panel->isScrollY());
    EXPECT_EQ(panel->scrollY(), 0);
}

TEST_F(ScrollPanelTest, dragFollowsInsideTheSpanAndDampsBeyondIt) {
    struct Case {
        // Start at 0, end at -1000. A drag of 4000 would give 400 and is cut to 300. A drag of
        // -1400 goes 400 past the end and gives -1000 - 40; -9000 would give 800 more and stops at
        // -1300.
        double drag, expected;
    };
    // A tenth of the travel past the start, never more than 0.3 × 1000;
    // past the end likewise from L - C = -1000.
    for (const Case& c : {Case{-300, -300}, Case{400, 40}, Case{4000, 300}, Case{-1400, -1040}, Case{-9000, -1300}}) {
        panel->scrollY(0);
        touch(TouchPhase::Began, 250, 1000);
        touch(TouchPhase::Moved, 250, 1000 + c.drag);
        EXPECT_DOUBLE_EQ(panel->scrollY(), c.expected) << c.drag;
        touch(TouchPhase::Ended, 250, 1000 + c.drag);
        // Lets the fling or settle of this release run out, so that it cannot move the panel
        // during the next case.
        runtime.advance(2000);
        for (int i = 0; i < 40; ++i) frame();
    }
}

TEST_F(ScrollPanelTest, aQuickSwipeFlingsFrameByFrameAndStopsExactlyOnTheEnd) {
    touch(TouchPhase::Began, 250, 800);
    touch(TouchPhase::Moved, 250, 500);
    touch(TouchPhase::Ended, 250, 500);
    // 300 stage pixels up within the window: 20 × 300 / 50 = 120 per frame.
    EXPECT_DOUBLE_EQ(panel->speedY(), -120);
    // NaN marks an axis that has no fling, as distinct from a speed of 0.
    EXPECT_TRUE(std::isnan(panel->speedX()));
    // The horizontal axis cannot scroll and stands at 0: no settle ends the fling.
    EXPECT_FALSE(panel->isSettling());
    EXPECT_TRUE(panel->isFlinging());
    // Inside the span each step is 0.95 of the one before: 120, 114, 108.3. Past -1000 a step
    // loses 5 per frame instead: 88.2, 83.2, 78.2. Beyond the -1300 limit the panel turns and
    // comes back by 5, 10, 15 and so on; the last step of 55 would pass the end, so it lands on
    // -1000 exactly.
    const double expected[] = {-420,       -534,       -642.3,     -745.185,   -842.92575, -935.7794625,
                               -1023.9905, -1107.2015, -1185.4125, -1258.6236, -1326.8346, -1321.8346,
                               -1311.8346, -1296.8346, -1276.8346, -1251.8346, -1221.8346, -1186.8346,
                               -1146.8346, -1101.8346, -1051.8346, -1000};
    for (double p : expected) {
        frame();
        EXPECT_NEAR(panel->scrollY(), p, 1e-3);
    }
    EXPECT_FALSE(panel->isFlinging());
    frame();
    EXPECT_EQ(panel->scrollY(), -1000);
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollPanelTest, aSlowSwipeDoesNotFling) {
    touch(TouchPhase::Began, 250, 800);
    touch(TouchPhase::Moved, 250, 500);
    // Resting 200 ms before letting go leaves the travel too old to count as speed, so the panel
    // stays where the finger left it.
    runtime.advance(200);
    touch(TouchPhase::Ended, 250, 500);
    EXPECT_FALSE(panel->isFlinging());
    EXPECT_EQ(panel->scrollY(), -300);
}

TEST_F(ScrollPanelTest, aReleaseBeyondTheStartSettlesBackInAThirdOfASecond) {
    touch(TouchPhase::Began, 250, 100);
    touch(TouchPhase::Moved, 250, 500);
    EXPECT_EQ(panel->scrollY(), 40);
    touch(TouchPhase::Ended, 250, 500);
    // The settle ends the fling the same release set up.
    EXPECT_TRUE(panel->isSettling());
    EXPECT_FALSE(panel->isFlinging());
    // Ten frames make 333 ms. Halfway the panel is still off its place, and at the tenth frame it
    // stands at exactly 0.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_GT(panel->scrollY(), 0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(panel->scrollY(), 0);
}

// A release within a short way of the press is a click, reported at the release point. 40 pixels
// of travel still count as a tap.
TEST_F(ScrollPanelTest, tapsClickHoldsHoldAndOnlyTheReleasePointDecides) {
    touch(TouchPhase::Began, 250, 300);
    touch(TouchPhase::Moved, 250, 340);
    touch(TouchPhase::Ended, 250, 340);
    EXPECT_EQ(events, (std::vector<std::string>{"EVENT_SCROLL_PANEL_CLICK@340"}));
    // Wandering 200 away cancels the hold, coming back still clicks.
    events.clear();
    touch(TouchPhase::Began, 250, 300);
    touch(TouchPhase::Moved, 250, 500);
    touch(TouchPhase::Moved, 250, 310);
    // 1333 ms pass with the finger back near the press, yet no hold comes: once cancelled, it is
    // not set up again by returning.
    for (int i = 0; i < 40; ++i) frame();
    touch(TouchPhase::Ended, 250, 310);
    EXPECT_EQ(events, (std::vector<std::string>{"EVENT_SCROLL_PANEL_CLICK@310"}));
    // Held still: the hold at 1000 ms, then the release does nothing.
    events.clear();
    for (int i = 0; i < 20; ++i) frame();
    touch(TouchPhase::Began, 250, 300);
    touch(TouchPhase::Moved, 250, 330);
    // 29 frames are 967 ms, just short of the hold, and two more make 1033. The hold reports the
    // press point 300, not the 330 the finger has moved to.
    for (int i = 0; i < 29; ++i) frame();
    EXPECT_TRUE(events.empty());
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_EQ(events, (std::vector<std::string>{"EVENT_SCROLL_PANEL_HOLD@300"}));
    const double where = panel->scrollY();
    // After a hold the rest of the touch is dead: a long move does not scroll and the release does
    // not click.
    touch(TouchPhase::Moved, 250, 900);
    touch(TouchPhase::Ended, 250, 900);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(panel->scrollY(), where);
}

TEST_F(ScrollPanelTest, disposingEndsFlingSettleAndHold) {
    enum class Pending { Fling, Settle, Hold };
    // For Hold only the press is sent, so its timer is the one thing pending when the panel is
    // disposed.
    for (Pending pending : {Pending::Fling, Pending::Settle, Pending::Hold}) {
        touch(TouchPhase::Began, 250, 800);
        if (pending == Pending::Fling) {
            touch(TouchPhase::Moved, 250, 500);
            touch(TouchPhase::Ended, 250, 500);
            ASSERT_TRUE(panel->isFlinging());
        } else if (pending == Pending::Settle) {
            touch(TouchPhase::Moved, 250, 1800);
            touch(TouchPhase::Ended, 250, 1800);
            ASSERT_TRUE(panel->isSettling());
        }
        const double where = panel->scrollY();
        panel->dispose();
        EXPECT_FALSE(juggler.contains(panel.get()));
        EXPECT_FALSE(panel->isSettling());
        // Two seconds cover the 1000 ms hold and the third of a second of a settle, so whatever
        // survived dispose would show.
        for (int i = 0; i < 60; ++i) frame();
        EXPECT_EQ(panel->scrollY(), where);
        EXPECT_TRUE(events.empty());
        // A fresh panel for the next case.
        panel = KScrollPanel::create(1);
        for (int i = 0; i < 5; ++i) panel->addChild(std::make_shared<pf::gpu::Quad>(500, 400));
        panel->setWidth(500);
        panel->setHeight(1000);
        stage->addChild(panel);
        // The Hold case leaves touch 1 pressed. Ending it here makes the next Began a new touch.
        touches.enqueue(1, TouchPhase::Ended, 0, 0);
        touches.advanceTime(kFrameMs / 1000);
    }
}

TEST_F(ScrollPanelTest, aMatrixPlacesAndSizesWithoutScaling) {
    // The matrix scale entries become the size, 400 x 600, and the offsets become the position;
    // the scale stays 1, so the rows are not stretched. The panel then covers x 30 to 430 and y 40
    // to 640, which is why 60 is inside and 900 outside.
    panel->transformationMatrix(pf::gpu::Matrix{400, 0, 0, 600, 30, 40});
    EXPECT_EQ(panel->x(), 30);
    EXPECT_EQ(panel->y(), 40);
    EXPECT_EQ(panel->width(), 400);
    EXPECT_EQ(panel->height(), 600);
    EXPECT_EQ(panel->scaleX(), 1);
    EXPECT_EQ(panel->touchSurface()->width(), 400);
    EXPECT_TRUE(panel->checkClickItem({60, 60}));
    EXPECT_FALSE(panel->checkClickItem({900, 60}));
}

}  // namespace
