// The page-turning book: fold geometry of a sheet as numbers, automatic
// turns frame by frame, the control queue, gotos over several pages,
// corner drags by touch, the windowed mode and books built from clips.
#include <cmath>
#include <map>
#include <numbers>

#include <gtest/gtest.h>

#include "../movie/MovieClipFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KBookMovieClip.h"
#include "engine/media/KFlipBook.h"
#include "engine/media/Paper.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"

namespace {

using pf::gpu::DisplayObject;
using pf::gpu::TouchPhase;
using Face = std::shared_ptr<DisplayObject>;
constexpr double kPi = std::numbers::pi;
// Thirteen of these frames last about 433 ms. Runtime and juggler helpers take milliseconds here,
// while the timeouts and the touch processor take seconds, hence the divisions by 1000 further
// down.
constexpr double kFrameMs = 1000.0 / 30;
constexpr double W = 400, H = 300;

Face face(const std::string& name) {
    auto q = std::make_shared<pf::gpu::Quad>(W, H);
    q->setName(name);
    return q;
}

// Page coordinates have the spine at x 0, the right page from 0 to W and the left from -W to 0.
// The wanted corner is first kept within W of the spine's end on its own edge and within the page
// diagonal, 500, of the spine's other end. The fold angle is then atan2 of resting corner minus
// constrained corner, and the moving face turns by twice that.
TEST(PaperTest, theFoldFollowsTheConstrainedCornerForEveryCorner) {
    struct Row {
        const char* code;
        double x, y;        // the wanted corner
        double px, py;      // the corner as constrained
        double rotation;    // of the moving face: twice the angle
        double maskX, maskRotation;
    };
    // For the wanted corner (0, 900) the corner settles at (0, 500), so the resting corner (400,
    // 300) minus it is (400, -200). The sine of twice this angle is -0.8, and the fold crosses the
    // bottom edge at 400 - (-200 / -0.8) = 150.
    const double a1 = std::atan2(-200, 400);  // P = (0, 500) for "BR"
    // The resting corner is (400, 0) here, which gives (200, -100). The sine of twice the angle is
    // again -0.8, so the fold crosses the top edge at 400 - (-100 / -0.8) = 275.
    const double a2 = std::atan2(-100, 200);  // P = (200, 100) for "TR"
    const Row rows[] = {
        {"BR", -400, 300, -400, 300, 0, 0, 0},                   // turned flat onto the left page
        {"BR", 0, 300, 0, 300, 0, 200, 0},                       // along its edge: the midpoint
        {"BR", 200, 100, 200, 100, kPi / 2, 200, kPi / 4},       // fold through (200, 300)
        {"BR", 600, 300, 400, 300, 0, 400, 0},                   // pulled onto the circle of w
        {"BR", 0, 900, 0, 500, 2 * a1, 150, a1},                 // beyond the edge: circle of D
        {"BR", -450, 310, -400, 300, 0, 0, 0},                   // left of -w: onto the edge
        {"TR", 200, 100, 200, 100, 2 * a2, 275, a2},
        {"TL", -200, 100, -200, 100, 2 * std::atan2(-100, -200), -275, std::atan2(-100, -200)},
        {"BL", -200, 100, -200, 100, 2 * std::atan2(200, -200), -200, std::atan2(200, -200)},
        {"BL", -100, 300, -100, 300, 2 * kPi, -250, kPi},        // along its edge: the midpoint
    };
    for (const Row& r : rows) {
        auto paper = Paper::create(face("A"), face("B"), W, H);
        // The corner code must be set before Update, because the same point folds differently from
        // each corner: (-200, 100) puts the mask at -275 for "TL" and at -200 for "BL".
        paper->setCor(r.code);
        paper->Update({r.x, r.y});
        const std::string at = std::string(r.code) + " " + std::to_string(r.x) + "," + std::to_string(r.y);
        EXPECT_NEAR(paper->lp.point().x, r.px, 1e-9) << at;
        EXPECT_NEAR(paper->lp.point().y, r.py, 1e-9) << at;
        EXPECT_NEAR(paper->targetPage->x(), r.px, 1e-9) << at;
        // The rotation is compared as a raw number, not modulo a full turn: the last "BL" row
        // expects 2 pi, and 0 would fail.
        EXPECT_NEAR(paper->pageMC->_rotation, r.rotation, 1e-9) << at;
        EXPECT_NEAR(paper->mask_x(), r.maskX, 1e-9) << at;
        // Mask angles that differ by full turns draw the same mask, so only the remainder modulo 2
        // pi counts.
        EXPECT_NEAR(std::remainder(paper->mask_rotation() - r.maskRotation, 2 * kPi), 0, 1e-9) << at;
        // The mask is anchored on the edge the dragged corner belongs to: y 0 for the top corners,
        // H for the bottom ones.
        EXPECT_EQ(paper->mask_y(), r.code[0] == 'T' ? 0 : H) << at;
    }
}

// setCor alone, without any Update, must leave a sheet in its rest pose. From a right corner the
// moving face is the back, B, parked at -W; from a left corner it is the front, A.
TEST(PaperTest, restPosesShowOnlyTheRestingFace) {
    struct Row {
        const char* code;
        double maskX, maskRotation, targetX, targetRotation;
        const char* moving;
    };
    // The top-left pose turns the moving container by 1 radian; the mask
    // hides it either way.
    for (const Row& r : {Row{"TL", -W, kPi, -W, 1, "A"}, Row{"TR", 0, kPi, -W, 0, "B"}, Row{"BL", 0, 0, W, 0, "A"},
                         Row{"BR", 0, kPi, -W, 0, "B"}}) {
        auto paper = Paper::create(face("A"), face("B"), W, H);
        paper->setCor(r.code);
        EXPECT_EQ(paper->mask_x(), r.maskX) << r.code;
        // The remainder lets pi and -pi pass as the same half turn.
        EXPECT_NEAR(std::remainder(paper->mask_rotation() - r.maskRotation, 2 * kPi), 0, 1e-12) << r.code;
        EXPECT_EQ(paper->targetPage->x(), r.targetX) << r.code;
        EXPECT_NEAR(paper->targetPage->rotation(), r.targetRotation, 1e-12) << r.code;
        EXPECT_EQ(paper->page()->name(), r.moving) << r.code;
        // The second letter of the code alone decides the direction; top or bottom makes no
        // difference.
        EXPECT_EQ(paper->currentDir, r.code[1] == 'R' ? "right" : "left");
    }
}

// Reading the number consumes it: reaching -W yields 1 once, for a page turned forward, and
// reaching W yields -1 once. A caller that reads it twice for one arrival gets 0 the second time.
TEST(PaperTest, changedPageNumReportsEachEdgeOnce) {
    auto paper = Paper::create(face("A"), face("B"), W, H);
    paper->Update({-W, H});
    EXPECT_EQ(paper->changedPageNum(), 1);
    EXPECT_EQ(paper->changedPageNum(), 0);
    paper->Update({W, H});
    EXPECT_EQ(paper->changedPageNum(), -1);
    EXPECT_EQ(paper->changedPageNum(), 0);
}

// Drives a whole book by hand: makeBook builds it and logs its events as strings, frame advances
// time, and touch feeds the finger. The tests then compare the event log and the names of the
// visible faces.
class FlipBookTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        // The scale is a static shared by the whole process, so it is saved here and put back in
        // TearDown.
        savedPower = Util::powerScale;
        Util::powerScale = 1;
        Util::setRandomSeed(7);
        KSetTimeout::getInstance();
    }
    void TearDown() override {
        // Tests that make their own clip leave book null. A book is disposed while the stage, the
        // timeouts and the fixture still exist.
        if (book) book->dispose();
        stage->removeChildren();
        Util::powerScale = savedPower;
        KSetTimeout::dispose();
        MovieClipFixture::TearDown();
    }
    // A book of `sheets` sheets: faces R1/B1, R2/B2, ... over the left page L.
    void makeBook(int sheets) {
        book = KFlipBook::create(face("L"), face("R1"), face("B1"));
        // Each further sheet takes its front and its back, so sheet i carries Ri on the right-hand
        // side and Bi once it is turned to the left.
        for (int i = 2; i <= sheets; ++i) book->addPaper(face("R" + std::to_string(i)), face("B" + std::to_string(i)));
        stage->addChild(book);
        for (auto type : {KFlipBook::EVENT_PAGE_MOVIE_START, KFlipBook::EVENT_PAGE_MOVIE_END}) {
            // The type is captured by value because the loop variable is gone by the time an event
            // arrives.
            book->addEventListener(type, [this, type](pf::gpu::Event& e) {
                events.push_back((type == KFlipBook::EVENT_PAGE_MOVIE_START ? "start:" : "end:") +
                                 std::to_string(e.data().toInt32()));
            });
        }
        book->addEventListener(KFlipBook::EVENT_PAGE_CLICK, [this](pf::gpu::Event& e) {
            events.push_back("click:" + std::to_string(int(e.data()["x"].toNumber())));
        });
    }
    // Both clocks have to move together: the fixture's tick first, then the engine timeouts, which
    // nothing else in this fixture advances.
    void frame() {
        tick(kFrameMs);
        KSetTimeout::getInstance().advanceTime(kFrameMs / 1000);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The touch is processed at once but no frame passes, so a drag's fold only catches up at the
    // next frame call. The fixed id 1 makes successive calls phases of one gesture. Coordinates
    // are stage points: x 790 is 390 on the book, whose spine lies at 400.
    void touch(TouchPhase phase, double x, double y) {
        touches.enqueue(1, phase, x, y);
        touches.advanceTime(kFrameMs / 1000);
    }
    std::string name(const Face& d) const { return d ? d->name() : "-"; }
    // A sheet on the left shows its back and one on the right its front, so one turn of a
    // two-sheet book reads "B1|R2". A side without a sheet reads "-".
    std::string topFaces() const {
        auto spread = book->getCurrPageArr();
        return name(spread[0] ? spread[0]->getPageB() : nullptr) + "|" +
               name(spread[1] ? spread[1]->getPageA() : nullptr);
    }

    double savedPower = 0;
    std::shared_ptr<pf::gpu::Stage> stage = std::make_shared<pf::gpu::Stage>(1280, 800);
    // Holds a reference to the stage, so the stage must stay declared above it: members are
    // initialised in order of declaration.
    pf::gpu::TouchProcessor touches{*stage};
    std::shared_ptr<KFlipBook> book;
};

// The last sheet on the right stays put by default, so a lone sheet has nothing to turn. Neither
// next nor a tap on the right page, not even as a click, leaves an event. Page numbers are one
// more than the number of sheets turned.
TEST_F(FlipBookTest, aTwoPageBookHoldsOneSheetThatOnlyTurnsOnceASecondIsAdded) {
    makeBook(1);
    EXPECT_EQ(book->rightStack().size(), 1u);
    book->next();
    touch(TouchPhase::Began, 700, 250);
    touch(TouchPhase::Ended, 700, 250);
    frames(30);
    EXPECT_TRUE(events.empty());
    book->addPaper(face("R2"), face("B2"));
    book->next();
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:2", "end:2"}));
    EXPECT_EQ(topFaces(), "B1|R2");
    EXPECT_EQ(book->currPage(), 2);
}

TEST_F(FlipBookTest, anAutomaticTurnDrawsTheFoldOfTheArcOnEveryFrame) {
    makeBook(2);
    book->next();
    const auto sheet = book->movingPaper();
    ASSERT_EQ(sheet, book->getPageContent()[0]);
    // The turning sheet must be the last child, drawn above both stacks.
    EXPECT_EQ(book->bookLayer()->getChildIndex(sheet.get()), book->bookLayer()->numChildren() - 1);
    // One past the start, so that the strict comparison in the first pass holds even if the corner
    // has not left W.
    double lastX = W + 1;
    int drawn = 0;
    // The bound of 40 keeps a turn that never finishes from hanging the test.
    while (book->getIsMoveing() && drawn < 40) {
        frame();
        // The frame that ends the turn puts the sheet into its rest pose, to which the fold
        // formulas below do not apply.
        if (!book->getIsMoveing()) break;
        ++drawn;
        const double px = sheet->targetPage->x(), py = sheet->targetPage->y();
        const double angle = std::atan2(H - py, W - px);
        const double s = std::sin(2 * angle);
        // The corner rides a half ellipse below half a page above the edge.
        EXPECT_LT(px, lastX);
        EXPECT_LE(py, H);
        // Over the spine, at px 0, the lowest allowed y is 300 - 0.5 * 400 = 100; at either end of
        // the arc the bound is the bottom edge itself. The small slack absorbs rounding.
        EXPECT_GE(py, H - 0.5 * std::sqrt(W * W - px * px) - 1e-9);
        EXPECT_NEAR(sheet->pageMC->_rotation, 2 * angle, 1e-9);
        // The fold meets the bottom edge at this x. With the corner on the edge the sine is 0 and
        // the quotient is undefined, so the midpoint between corner and W is taken: a corner at
        // 200 gives 300.
        EXPECT_NEAR(sheet->mask_x(), s != 0 ? W - (H - py) / s : W - (W - px) / 2, 1e-6);
        EXPECT_NEAR(sheet->mask_rotation(), angle, 1e-9);
        EXPECT_TRUE(book->foldHighlight()->visible());
        EXPECT_NEAR(book->foldHighlight()->x(), sheet->mask_x(), 1e-9);
        lastX = px;
    }
    EXPECT_GE(drawn, 13);
    EXPECT_LE(drawn, 16);
    EXPECT_EQ(events, (std::vector<std::string>{"start:2", "end:2"}));
    // At rest on the left at "BL".
    EXPECT_EQ(sheet->currentCor, "BL");
    EXPECT_EQ(sheet->mask_x(), 0);
    EXPECT_FALSE(book->isOnClock());
    // The highlight is only required to be gone some frames after the turn, not on the frame that
    // ends it.
    frames(20);
    EXPECT_FALSE(book->foldHighlight()->visible());

    // Back again: the left corner rides the same arc towards (w, h).
    events.clear();
    book->prev();
    drawn = 0;
    double lastBack = -W - 1;
    while (book->getIsMoveing() && drawn < 40) {
        frame();
        if (!book->getIsMoveing()) break;
        ++drawn;
        const double px = sheet->targetPage->x(), py = sheet->targetPage->y();
        const double angle = std::atan2(H - py, -W - px);
        const double s = std::sin(2 * angle);
        EXPECT_GT(px, lastBack);
        EXPECT_NEAR(sheet->pageMC->_rotation, 2 * angle, 1e-9);
        // A corner on the edge gives an angle of exactly pi, but the sine of 2 pi is a tiny
        // nonzero number in floating point. The test for s alone would let that case through and
        // expect -W instead of the midpoint, so the angle is tested too.
        if (angle != kPi && s != 0) {
            EXPECT_NEAR(sheet->mask_x(), -W - (H - py) / s, 1e-6);
        }
        lastBack = px;
    }
    EXPECT_GE(drawn, 13);
    EXPECT_EQ(events, (std::vector<std::string>{"start:1", "end:1"}));
    EXPECT_EQ(sheet->currentCor, "BR");
}

// The first next starts turning at once and the other two wait. The prev removes one of them,
// which leaves one queued turn and page 1 + 2 = 3 at the end.
TEST_F(FlipBookTest, callsDuringATurnQueueAndANextAndAPrevCancelOut) {
    makeBook(4);
    book->next();
    book->next();
    book->next();
    book->prev();
    EXPECT_EQ(book->queuedControls(), 1);
    frames(40);
    // The queued turn starts before the finished one ends.
    EXPECT_EQ(events, (std::vector<std::string>{"start:2", "start:3", "end:2", "end:3"}));
    EXPECT_EQ(book->currPage(), 3);
    EXPECT_EQ(topFaces(), "B2|R3");
}

TEST_F(FlipBookTest, aGotoOverSeveralPagesAnimatesOneTurnAndLandsOnTheTarget) {
    makeBook(6);
    const auto sheets = book->getPageContent();
    book->gotoPage(4);
    // A goto sets the page number when its turn starts, not when it ends.
    EXPECT_EQ(book->currPage(), 4);
    const auto animated = book->movingPaper();
    EXPECT_EQ(animated, sheets[0]);
    // The animated sheet wears the target spread's left face on its back.
    EXPECT_EQ(animated->getPageB()->name(), "B3");
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:4", "end:4"}));
    EXPECT_EQ(book->currPage(), 4);
    EXPECT_EQ(topFaces(), "B3|R4");
    EXPECT_EQ(book->leftStack().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sheets[i]->currentCor, "BL") << i;
    // The borrowed face has gone back: the first sheet has its own back again, and B3 hangs once
    // more in the back container of the third sheet.
    EXPECT_EQ(sheets[0]->getPageB()->name(), "B1");
    EXPECT_EQ(sheets[2]->getPageB()->parent(), sheets[2]->pageMC->c_mc2.get());
    // At most the top two sheets of each stack are on the display.
    EXPECT_LE(book->bookLayer()->numChildren(), 4);

    events.clear();
    // The start event carries the page as asked, 99, while the end event carries the page reached.
    // With six sheets that is 6, because the last one does not turn.
    book->gotoPage(99);
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:99", "end:6"}));
    EXPECT_EQ(topFaces(), "B5|R6");

    events.clear();
    book->gotoPage(2);
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:2", "end:2"}));
    EXPECT_EQ(topFaces(), "B1|R2");
    // Page 2 leaves one of six sheets on the left. The right stack is ordered from the top, so its
    // first entry is the sheet in view.
    EXPECT_EQ(book->rightStack().size(), 5u);
    for (const auto& s : book->rightStack()) EXPECT_EQ(s->currentCor, "BR");
    EXPECT_EQ(book->rightStack()[0]->getPageA()->name(), "R2");

    events.clear();
    // Below the range the page is clamped before the start event, unlike the 99 above: both events
    // say 1.
    book->gotoPage(0);
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:1", "end:1"}));
}

// The goto replaces whatever was queued and waits for the running turn. While it waits, a further
// next is dropped rather than queued. The goto to page 1 still runs although the current page
// reads 1 when it is made, since the running turn ends on page 2.
TEST_F(FlipBookTest, aGotoDuringATurnEmptiesTheQueueAndRunsAtItsEnd) {
    makeBook(4);
    book->next();
    book->next();
    book->gotoPage(1);
    EXPECT_EQ(book->queuedControls(), 0);
    book->next();
    EXPECT_EQ(book->queuedControls(), 0);
    EXPECT_EQ(book->currPage(), 1);
    frames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"start:2", "start:1", "end:2", "end:1"}));
    EXPECT_EQ(book->currPage(), 1);
}

// With two sheets, page 3 means that every sheet lies on the left. By default that page cannot be
// reached and the goto makes no events. With isEndPage set, a request for 5 is clamped to 3, in
// the start event as well.
TEST_F(FlipBookTest, theLastSheetTurnsOnlyWithEndPageAndThenAsAOnePageGoto) {
    makeBook(2);
    book->next();
    frames(30);
    events.clear();
    book->gotoPage(3);
    frames(30);
    EXPECT_TRUE(events.empty());
    book->isEndPage = true;
    book->gotoPage(5);
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:3", "end:3"}));
    EXPECT_TRUE(book->rightStack().empty());
    EXPECT_EQ(topFaces(), "B2|-");
}

TEST_F(FlipBookTest, aCornerDragFollowsTheFingerAndTurnsOnRelease) {
    makeBook(3);
    // The book's position is the top left of the left page: stage x - 400.
    touch(TouchPhase::Began, 790, 290);
    touch(TouchPhase::Moved, 300, 280);
    EXPECT_EQ(events, (std::vector<std::string>{"start:2"}));
    const auto sheet = book->movingPaper();
    // Only a frame moves the fold. The finger is at (-100, 280) on the book, so the corner goes
    // from (400, 300) to 400 - 0.6 * 500 = 100 and 300 - 0.6 * 20 = 288.
    frame();
    // The follow point moves 0.6 of the way from the corner to the finger.
    EXPECT_NEAR(sheet->targetPage->x(), 100, 1e-9);
    EXPECT_NEAR(sheet->targetPage->y(), 288, 1e-9);
    EXPECT_NEAR(sheet->pageMC->_rotation, 2 * std::atan2(12, 300), 1e-9);
    frame();
    // The next step covers 0.6 of what remains: 100 - 0.6 * 200 = -20 and 288 - 0.6 * 8 = 283.2.
    EXPECT_NEAR(book->followPoint().x, -20, 1e-9);
    EXPECT_NEAR(book->followPoint().y, 283.2, 1e-9);
    // Released at -100 on the book, left of the spine, so the turn runs on to its end.
    touch(TouchPhase::Ended, 300, 280);
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:2", "end:2"}));
    EXPECT_EQ(topFaces(), "B1|R2");
    EXPECT_EQ(sheet->currentCor, "BL");

    // Released on its own side, a drag falls back; the end event still comes.
    events.clear();
    touch(TouchPhase::Began, 790, 290);
    touch(TouchPhase::Moved, 700, 250);
    frames(3);
    touch(TouchPhase::Ended, 700, 250);
    frames(30);
    // The start event announces the page the drag aims at, 3, and the end event the page the book
    // is really on, 2. A listener cannot take a start as proof that the page will change.
    EXPECT_EQ(events, (std::vector<std::string>{"start:3", "end:2"}));
    EXPECT_EQ(book->currPage(), 2);

    // A tap clicks with its stage point and turns nothing.
    events.clear();
    book->isEndPage = false;
    touch(TouchPhase::Began, 150, 100);
    touch(TouchPhase::Ended, 150, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"click:150"}));
}

// A book disposed in mid-turn sends no end event, so listeners must not wait for one. Later calls
// to next have no effect.
TEST_F(FlipBookTest, disposingStopsATurnAndLeavesTheRegistry) {
    makeBook(3);
    book->next();
    frames(3);
    book->dispose();
    EXPECT_FALSE(juggler.contains(book.get()));
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"start:2"}));
    book->next();
    EXPECT_EQ(events.size(), 1u);
    // Keeps TearDown from disposing the book a second time.
    book.reset();
}

TEST_F(FlipBookTest, theSharedShadowTexturesGoAtTheAssetManagersDisposeAllAndComeBackWithTheNextBook) {
    makeBook(2);
    ASSERT_TRUE(KFlipBook::hasShadowTextures());
    const auto before = book->foldHighlight()->texture();
    book->dispose();
    EXPECT_TRUE(KFlipBook::hasShadowTextures());  // a book's own disposal leaves them to the others
    assets().disposeAll();
    EXPECT_FALSE(KFlipBook::hasShadowTextures());
    assets().disposeAll();  // the listener went with them
    makeBook(2);
    ASSERT_TRUE(KFlipBook::hasShadowTextures());
    EXPECT_NE(book->foldHighlight()->texture(), before);
}

// In the windowed mode the book asks for its faces by number through an event as they come into
// reach, instead of being given them all. The handler names each face and logs the request, so
// tests can see which faces were built and when.
class WindowedBookTest : public FlipBookTest {
protected:
    void makeWindowed(int faces) {
        auto texture = std::make_shared<pf::gpu::ConcreteTexture>(static_cast<int>(W), static_cast<int>(H));
        book = KFlipBook::create(std::make_shared<pf::gpu::Image>(texture), std::make_shared<pf::gpu::Image>(texture),
                                 std::make_shared<pf::gpu::Image>(texture));
        stage->addChild(book);
        // The listener has to be in place before the first currPage call, which already requests
        // faces.
        book->addEventListener(KFlipBook::EVENT_PAPER_INIT, [this](pf::gpu::Event& e) {
            const int i = e.data()["i"].toInt32();
            made.push_back(i);
            auto display = e.data()["km"].asHost<DisplayObject>();
            display->setName("face" + std::to_string(i));
            // A face that is built again replaces the earlier one under its number.
            byNumber[i] = display;
        });
        book->addEventListener(KFlipBook::EVENT_PAGE_MOVIE_END, [this](pf::gpu::Event& e) {
            events.push_back("end:" + std::to_string(e.data().toInt32()));
        });
        book->maxPaper(faces);
    }
    std::vector<int> made;
    std::map<int, Face> byNumber;
};

// Page n shows faces 2n - 2 and 2n - 1. The first currPage builds its window without a turn: face
// 0 on the left, the sheets (1, 2) and (3, 4) on the right. Later calls turn.
TEST_F(WindowedBookTest, theFirstPageBuildsTheWindowAndATurnMovesIt) {
    makeWindowed(6);
    book->currPage(1);
    EXPECT_EQ(made, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(book->currPage(), 1);
    EXPECT_EQ(book->leftStack().size(), 1u);
    EXPECT_EQ(book->rightStack().size(), 2u);
    EXPECT_EQ(topFaces(), "face0|face1");
    made.clear();
    book->currPage(2);
    frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"end:2"}));
    // Only the face newly in reach is requested; the window's other faces are reused. Number 6,
    // the back of the last sheet, is outside the range 0 to 5 and is not asked for.
    EXPECT_EQ(made, (std::vector<int>{5}));
    EXPECT_EQ(topFaces(), "face2|face3");
    book->currPage(99);
    frames(30);
    // Six faces make three spreads, so 99 is clamped to 3.
    EXPECT_EQ(book->currPage(), 3);
    EXPECT_EQ(topFaces(), "face4|face5");
    // On the last page the single right sheet (5, 6) does not turn.
    book->next();
    frames(30);
    EXPECT_EQ(book->currPage(), 3);
}

// A far jump rebuilds the window one page short of the target and turns once from there: from 1 to
// 5 by way of 4, and back to 1 by way of 2. Until that turn, the old spread's faces cover the new
// ones.
TEST_F(WindowedBookTest, aJumpTurnsOnceOverTheOldSpreadAndASecondJumpLendsTheSameFaces) {
    makeWindowed(12);
    book->currPage(1);
    // Held here because the jumps rebuild faces and overwrite the map's entries for the same
    // numbers.
    const Face oldLeft = byNumber[0], oldRight = byNumber[1];
    book->currPage(5);
    // Rebuilt next to the target, still showing the old spread.
    EXPECT_EQ(book->currPage(), 4);
    // The lent faces are found by name in the containers that are in view: the back of the left
    // sheet and the front of the right one.
    auto loaned = [this](bool left) -> Face {
        auto spread = book->getCurrPageArr();
        auto& container = left ? spread[0]->pageMC->c_mc2 : spread[1]->pageMC->c_mc1;
        return container->getChildByName(left ? "tmpA" : "tmpB");
    };
    EXPECT_EQ(loaned(true), oldLeft);
    EXPECT_EQ(loaned(false), oldRight);
    frames(2);
    // A second jump before the turn: the faces on loan are lent again.
    book->currPage(1);
    EXPECT_EQ(book->currPage(), 2);
    EXPECT_EQ(loaned(true), oldLeft);
    EXPECT_EQ(loaned(false), oldRight);
    frames(40);
    // The first jump was overtaken before it turned, so it never reports an end.
    EXPECT_EQ(events, (std::vector<std::string>{"end:1"}));
    EXPECT_EQ(book->currPage(), 1);
    EXPECT_EQ(topFaces(), "face0|face1");
    // Once the turn is over the lent faces are of no more use and the book disposes them.
    EXPECT_TRUE(oldLeft->isDisposed());
}

// These tests leave the inherited book null and must dispose their own clips.
class BookClipTest : public FlipBookTest {};

TEST_F(BookClipTest, aKbookClipMakesABookOfItsPageContainers) {
    pf::test::KmcBuilder b("books");
    auto sized = [](const std::string& pic, const std::string& name) {
        return pf::test::KmcBuilder::key(pic).name(name).set("matrix", pf::Value::object({{"a", 50.0}, {"d", 37.5}}));
    };
    // The shift of 400, one page width, sets the right page beside the left one.
    b.symbol("spread").layer({sized("img_a", "left")}).layer({sized("img_b", "right").set(
        "matrix", pf::Value::object({{"a", 50.0}, {"d", 37.5}, {"tx", 400.0}}))});
    // The container listed last lies on top, so "first" comes before "second" in the book. Its
    // pages in order are first's left and right, then second's left and right, and the blank back
    // makes five.
    b.symbol("kbook_story")
        .layer({pf::test::KmcBuilder::key("spread").name("second")})
        .layer({pf::test::KmcBuilder::key("spread").name("first")})
        .layer({pf::test::KmcBuilder::key("img_c").name("next").set(
            "matrix", pf::Value::object({{"a", 5.0}, {"d", 5.0}, {"tx", 760.0}, {"ty", 260.0}}))});
    pf::Value lib = load(b);
    auto clip = KBookMovieClip::create(lib, "kbook_story");
    ASSERT_TRUE(clip->kfm);
    // The cover, then two sheets: the last one's back is a blank clip.
    EXPECT_EQ(clip->getPapers().size(), 5u);
    // The topmost container gives the cover.
    auto first = clip->getChildByName("first");
    ASSERT_TRUE(first);
    // Lookup by name still reaches a page through its container although the page now serves as a
    // face of the book.
    EXPECT_EQ(first->getChildByName("left"), clip->getPapers()[0]);
    EXPECT_EQ(clip->getChildByName("nothing"), nullptr);
    // Papers are grouped by spread: page 2 holds indices 2 and 3, page 3 only index 4, and page 4
    // nothing.
    EXPECT_EQ(clip->getPapers(2).size(), 2u);
    EXPECT_EQ(clip->getPapers(3).size(), 1u);
    EXPECT_TRUE(clip->getPapers(4).empty());
    std::vector<std::string> seen;
    clip->addEventListener(KFlipBook::EVENT_PAGE_MOVIE_END,
                           [&seen](pf::gpu::Event& e) { seen.push_back("end:" + std::to_string(e.data().toInt32())); });
    stage->addChild(clip);
    // The next button shows while the right side can turn.
    ASSERT_TRUE(clip->nextD);
    EXPECT_EQ(clip->nextD->parent(), clip->kfm.get());
    clip->next();
    // The button goes as soon as the turn starts, not when it ends.
    EXPECT_EQ(clip->nextD->parent(), nullptr);
    frames(30);
    clip->next();
    frames(30);
    // The second next does nothing, because only the last sheet is left on the right.
    EXPECT_EQ(seen, (std::vector<std::string>{"end:2"}));
    EXPECT_EQ(clip->currPage(), 2);
    // On the last spread the next button stays away.
    EXPECT_EQ(clip->nextD->parent(), nullptr);
    auto faces = clip->getCurrPaperArr(true);
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_TRUE(faces[2]->touchable());
    EXPECT_FALSE(faces[0]->touchable());
    clip->dispose();
}

TEST_F(BookClipTest, aTouchOutsideTheHotAreasSeizesNothing) {
    std::vector<Face> pages{face("cover"), face("p1"), face("p2"), face("p3")};
    pf::Value areas = pf::Value::array();
    // The area covers stage x 700 to 800 and y 200 to 300, so the tap at 500 misses it and the one
    // at 750 hits.
    areas.asArray()->push(pf::Value::object({{"id", "hot"}, {"x", 700.0}, {"y", 200.0}, {"w", 100.0}, {"h", 100.0}}));
    auto clipBook = KFlipBookMoviClip::create(pages, areas);
    stage->addChild(clipBook);
    // Making the book must leave the caller's area values as they were.
    EXPECT_EQ(areas.asArray()->get(0)["x"].toNumber(), 700);
    std::vector<std::string> seen;
    clipBook->addEventListener(KFlipBook::EVENT_PAGE_CLICK, [&seen](pf::gpu::Event&) { seen.push_back("click"); });
    touch(TouchPhase::Began, 500, 250);
    touch(TouchPhase::Ended, 500, 250);
    EXPECT_TRUE(seen.empty());
    touch(TouchPhase::Began, 750, 250);
    touch(TouchPhase::Ended, 750, 250);
    EXPECT_EQ(seen, (std::vector<std::string>{"click"}));
    clipBook->dispose();
}

}  // namespace
