// The kinetic list and its scroll bar on the real GPU layer and frame loop:
// edges by edge mode, drags and flicks frame by frame, spring-back, culling
// of a long list, the wheel, item clicks, split lines, removal, and the bar
// in display and drive modes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "UiFixture.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/dyn/ClassRegistry.h"
#include "ui/MyScoll.h"
#include "ui/MySelectSingleBTN.h"
#include "ui/ProgressBar.h"
#include "ui/UiClasses.h"
#include "ui/MySlideMC.h"
#include "ui/WindowPointerEvents.h"

namespace {

using pf::Value;

// Drives a kinetic list without touch events: release and move build the records that slideF
// takes, a release with its speed and a drag with its distance in pixels. Most tests then step the
// frame loop and read the layer's y. That y is 0 at the start edge and falls to the negative minY
// at the end edge, so a negative speed or distance moves toward the end.
Value release(double vx, double vy) { return Value::object({{"类型", Value("滑动")}, {"x", Value(vx)}, {"y", Value(vy)}}); }
Value move(double dx, double dy) { return Value::object({{"类型", Value("移动")}, {"x", Value(dx)}, {"y", Value(dy)}}); }

// Shares two records between the helpers and the tests. items holds the rows of the latest list()
// call only, so a test that builds several lists loses sight of the earlier rows there. clicks
// gathers the indices passed to the item callback.
class SlideListTest : public UiFixture {
protected:
    // A vertical list of `n` rows of 100 px (items 400 × 90) from y `top`, in
    // a 400 × 400 view at the stage origin.
    std::shared_ptr<MySlideMC> list(int n, const std::string& mode = "plain", double top = 0, bool canOut = true) {
        auto layer = std::make_shared<pf::gpu::Sprite>();
        view().addChild(layer);
        items.clear();
        for (int i = 0; i < n; ++i) {
            auto q = std::make_shared<pf::gpu::Quad>(400, 90);
            // Items are 90 px high at a step of 100, so the content ends at top + (n - 1) × 100 +
            // 90. Ten rows from 0 end at 990, the number behind most of the expected edges.
            q->setY(top + i * 100);
            layer->addChild(q);
            items.push_back(q);
        }
        auto l = MySlideMC::create(layer, false, true, {0, 0, 400, 400}, mode, canOut);
        l->h0 = 100;
        l->setItems(items, Value(pf::Fn::make([this](int i) { clicks.push_back(i); })));
        return l;
    }
    // A bar sprite: a track of w × h and a thumb of tw × th (its symbol `link`), on the view.
    std::shared_ptr<SwfSprite> barSprite(double w, double h, double tw, double th, const std::string& link = "") {
        auto bar = std::make_shared<SwfSprite>();
        auto back = std::make_shared<pf::gpu::Quad>(w, h);
        // The bar's parts are told apart by name, "_back" for the track and "_滑块" for the thumb.
        back->setName("_back");
        auto thumb = std::make_shared<SwfSprite>();
        thumb->setName("_滑块");
        thumb->classLink = link;
        thumb->addChild(std::make_shared<pf::gpu::Quad>(tw, th));
        bar->addChild(back);
        bar->addChild(thumb);
        view().addChild(bar);
        return bar;
    }
    // Layer y after each of `frames` frames.
    std::vector<double> track(const MySlideMC& l, int frames) {
        std::vector<double> ys;
        for (int f = 0; f < frames; ++f) {
            // The frame runs before the reading, so ys[0] is the position after the first frame
            // and not the starting one.
            step();
            ys.push_back(l.Layer->y());
        }
        return ys;
    }
    MySlideMC::Items items;
    std::vector<int> clicks;
};

TEST_F(SlideListTest, endEdgeFollowsTheEdgeMode) {
    struct Case {
        const char* mode;
        int rows;
        double top;
        int minY;
    };
    // Ten rows end at 990. "plain" stops with that end at the bottom of the view (400 - 990 =
    // -590), "mid" with it at the middle, and "max" with it 100 px below the top (100 - 990 =
    // -890). Five rows from y 10 end at 500, which gives 400 - 500 = -100.
    const Case cases[] = {
        {"mid", 10, 0, -800 + 10},  // last row ends at 990: 200 − 990
        {"max", 10, 0, -890},
        {"plain", 10, 0, -590},
        {"plain", 3, 10, -0},  // 10 .. 300 fits the view: no scrolling
        {"plain", 5, 10, -100},
    };
    for (const Case& c : cases) {
        auto l = list(c.rows, c.mode, c.top);
        EXPECT_EQ(l->maxY, 0) << c.mode;
        EXPECT_EQ(l->minY, c.minY) << c.mode << " " << c.rows;
        // The list is destroyed before the next case, since list() places every layer at the same
        // spot on the view.
        l->destroyF();
    }
}

TEST_F(SlideListTest, aFlickDeceleratesFrameByFrameAndStopsAfterFifteenFrames) {
    auto l = list(40);
    int stops = 0;
    l->FunStop = Value(pf::Fn::make([&] { ++stops; }));
    // Forty rows give an end edge of 400 - 3990 = -3590, so from -1000 the flick meets neither
    // edge and no spring-back mixes into the steps.
    l->Layer->setY(-1000);
    l->slideF(release(0, -20));
    const auto ys = track(*l, 20);
    // Each frame moves less than the one before, all the way toward the end.
    double last = -1000, lastStep = 1e9;
    for (int f = 0; f < 15; ++f) {
        const double stepLen = last - ys[f];
        EXPECT_GT(stepLen, 0) << f;
        EXPECT_LE(stepLen, lastStep) << f;
        lastStep = stepLen;
        last = ys[f];
    }
    // A speed of 20 that fades evenly over fifteen frames covers 20 × (15 + 14 + … + 1) / 15 = 160
    // px. The tolerance of 20 leaves room for the exact curve.
    EXPECT_NEAR(ys[14], -1000 - 8 * 20, 20);
    for (int f = 15; f < 20; ++f) EXPECT_EQ(ys[f], ys[14]);
    // The stop callback must come once, and not again in the five resting frames.
    EXPECT_EQ(stops, 1);
}

TEST_F(SlideListTest, overshootSpringsBackToTheEdgeByTheFifthFrame) {
    auto l = list(10);
    // Dragged 120 px past the start edge, released without speed.
    for (int i = 0; i < 6; ++i) l->slideF(move(0, 20));
    // Six drags of 20 px add up to the full 120, so a drag past the edge is not damped.
    EXPECT_EQ(l->Layer->y(), 120);
    l->slideF(release(0, 0));
    const auto ys = track(*l, 6);
    for (int f = 1; f < 4; ++f) EXPECT_LT(ys[f], ys[f - 1]);
    // The comparison is exact: the spring has to land on the edge itself, not just come near it.
    EXPECT_EQ(ys[4], 0);
    EXPECT_EQ(ys[5], 0);
    // A flick out of the end edge comes back to it.
    l->Layer->setY(-580);
    l->slideF(release(0, -30));
    const auto back = track(*l, 40);
    // The lowest point has to lie past the edge, or the final check would also pass for a list
    // that simply stopped there.
    EXPECT_LT(*std::min_element(back.begin(), back.end()), -590);
    EXPECT_EQ(back.back(), -590);
}

TEST_F(SlideListTest, withoutOvershootDragsAndFlicksStopAtTheEdges) {
    auto l = list(10, "plain", 0, false);
    l->slideF(move(0, 50));
    EXPECT_EQ(l->Layer->y(), 0);
    l->slideF(move(0, -700));
    EXPECT_EQ(l->Layer->y(), -590);
    // Only 90 px remain to the edge, far less than a flick at speed 30 covers. Each frame is
    // checked, because even a brief overshoot is wrong in this mode.
    l->Layer->setY(-500);
    l->slideF(release(0, -30));
    const auto ys = track(*l, 20);
    for (double y : ys) EXPECT_GE(y, -590);
    EXPECT_EQ(ys.back(), -590);
}

TEST_F(SlideListTest, aRealDragMovesTheListAndReleasesAPressedItemWithoutAClick) {
    auto l = list(10);
    touch(pf::gpu::TouchPhase::Began, 200, 150);
    for (double y : {140.0, 120.0, 100.0, 80.0}) touch(pf::gpu::TouchPhase::Moved, 200, y);
    const double dragged = l->Layer->y();
    EXPECT_LT(dragged, 0);
    // The finger travels 70 px, from 150 to 80. The list may move less than that but never more,
    // so the test accepts a range.
    EXPECT_GE(dragged, -70);
    touch(pf::gpu::TouchPhase::Ended, 200, 80);
    track(*l, 30);
    EXPECT_TRUE(clicks.empty());
    EXPECT_LE(l->Layer->y(), dragged);
    EXPECT_GE(l->Layer->y(), -590);
    // A tap clicks the item under it, by index.
    l->Layer->setY(0);
    // Setting the layer's y moves only the picture. "改变y" goes through the list, which then also
    // updates the rows it shows, so the tap finds them in place.
    l->setValue("改变y", Value(0));
    // Row 2 spans y 200 to 290, so a tap at 250 hits it.
    tap(200, 250);
    EXPECT_EQ(clicks, std::vector<int>{2});
}

TEST_F(SlideListTest, cullingKeepsOnlyTheRowsNearTheViewShown) {
    auto l = list(1000);
    auto shown = [&] {
        std::vector<int> out;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->visible()) out.push_back(static_cast<int>(i));
        return out;
    };
    // Rows from one pitch above the view down to its bottom.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    l->setValue("改变y", Value(-50050));
    // At -50050, row 500 stands at -50 and row 504 at 350. Row 499 at -150 is more than a pitch
    // above the view, and row 505 at 450 is below it.
    EXPECT_EQ(shown(), (std::vector<int>{500, 501, 502, 503, 504}));
    l->Layer->setY(-50000);
    l->slideF(release(0, -30));
    for (int f = 0; f < 20; ++f) {
        step();
        // Tops from -100 to 400 count as near. With a pitch of 100 that makes five rows, or six
        // when the rows line up with the limits, as at -50000.
        EXPECT_LE(l->visibleItemCount(), 6) << f;
        EXPECT_GE(l->visibleItemCount(), 4) << f;
    }
    // An item stays until its top is more than a pitch above the view.
    l->setValue("改变y", Value(-1099));
    // Row 10 has its top at 1000, so it stands at -99 here and at -101 after the next change, just
    // on either side of the limit.
    EXPECT_TRUE(items[10]->visible());
    l->setValue("改变y", Value(-1101));
    EXPECT_FALSE(items[10]->visible());
}

TEST_F(SlideListTest, theWheelStepsFiftyPixelsAndNeverPassesTheEdges) {
    auto l = list(10);
    l->addMouseRollController();
    // A negative amount scrolls toward the start, where the list already is, so nothing moves.
    WindowPointerEvents::dispatchWheel(200, 200, -3);
    EXPECT_EQ(l->Layer->y(), 0);
    WindowPointerEvents::dispatchWheel(200, 200, 3);
    // An amount of 3 still moves 50 px: the sign gives the direction and the size does not
    // multiply the step.
    EXPECT_EQ(l->Layer->y(), -50);
    // Twenty more steps would add 1000 px, well past the 590 available.
    for (int i = 0; i < 20; ++i) WindowPointerEvents::dispatchWheel(200, 200, 1);
    EXPECT_EQ(l->Layer->y(), -590);
    // The wheel stops at the edges even in a list that allows overshoot, and it must leave that
    // setting as it was for later drags.
    EXPECT_TRUE(l->canGoOut);
}

TEST_F(SlideListTest, slideToOneAndRemovalKeepTheListInBounds) {
    auto l = list(10);
    l->onSlideToOne(3);
    // Row 3 has its top at 300, and the list stops at -280, which leaves 20 px of space above the
    // row.
    EXPECT_EQ(l->Layer->y(), -280);
    l->onSlideToOne(9);
    // Row 9 would need -880, so the end edge limits the move to -590.
    EXPECT_EQ(l->Layer->y(), -590);
    // There is no row 42, and the list stays where it was.
    l->onSlideToOne(42);
    EXPECT_EQ(l->Layer->y(), -590);
    auto second = items[1];
    l->removeAt(1);
    EXPECT_EQ(l->Arr_one.size(), 9u);
    // Rows after the removed one move up by one pitch, which closes the gap.
    EXPECT_EQ(l->Arr_one[1]->y(), 100);
    EXPECT_EQ(l->Arr_one[8]->y(), 800);
    // Nine rows end at 890, so the edge moves to 400 - 890 = -490. The layer stood at -590 and is
    // pulled back with it.
    EXPECT_EQ(l->minY, -490);
    EXPECT_EQ(l->Layer->y(), -490);
    // Removal takes the item out of the list but does not dispose of it, so the caller can still
    // use it.
    EXPECT_FALSE(second->isDisposed());
    l->removeAt(50);
    EXPECT_EQ(l->Arr_one.size(), 9u);
}

TEST_F(SlideListTest, theSameItemArrayKeepsItsItemsAndAnotherDestroysThem) {
    auto l = list(0);
    auto a = std::make_shared<pf::gpu::Quad>(10, 10), b = std::make_shared<pf::gpu::Quad>(10, 10);
    l->Layer->addChild(a);
    l->Layer->addChild(b);
    auto same = Value::array({Value(a)});
    l->setValue("按钮集", Value::array({same, Value::null()}));
    // The outer pair is new in each call, and only the inner array is the same one. That is enough
    // for the items to survive being set again.
    l->setValue("按钮集", Value::array({same, Value::null()}));
    EXPECT_FALSE(a->isDisposed());
    l->setValue("按钮集", Value::array({Value::array({Value(b)}), Value::null()}));
    EXPECT_TRUE(a->isDisposed());
    EXPECT_FALSE(b->isDisposed());
    EXPECT_EQ(l->Arr_one.size(), 1u);
    // Anything but a list of items is ignored.
    l->setValue("按钮集", Value::array({Value(3)}));
    EXPECT_FALSE(b->isDisposed());
}

TEST_F(SlideListTest, edgeHookKeepsAPulledListOutWhenItAnswersTrue) {
    for (bool answer : {true, false}) {
        auto l = list(10);
        // The hook is asked when the list is pulled past its start edge, here by a drag of 60 px
        // down. True leaves the layer at 60 in spite of the release speed, and false lets it
        // spring back to 0.
        l->FunBottom = Value(pf::Fn::make([answer](const Value&) { return Value(answer); }));
        l->slideF(move(0, 60));
        l->slideF(release(0, 5));
        track(*l, 30);
        EXPECT_EQ(l->Layer->y(), answer ? 60 : 0) << answer;
        l->destroyF();
    }
}

TEST_F(SlideListTest, splitLinesStandBesideEachRowAtTheTemplateOffset) {
    pf::test::BundleBuilder b("SWF_Lines");
    b.picture("img_line", 400, 2, 0xFF00FF00).sectionJson("img", "img_line", "[0, 0]");
    loadBundle(b);
    auto layer = std::make_shared<pf::gpu::Sprite>();
    view().addChild(layer);
    MySlideMC::Items rows;
    for (int i = 0; i < 6; ++i) {
        // Two items per row.
        auto q = std::make_shared<pf::gpu::Quad>(190, 90);
        q->setX((i % 2) * 200);
        q->setY(20 + (i / 2) * 100);
        layer->addChild(q);
        rows.push_back(q);
    }
    auto l = MySlideMC::create(layer, false, true, {0, 0, 400, 400}, "plain");
    l->setValue("分割线", Value::object({{"swf", Value("SWF_Lines")}, {"url", Value("img_line")}, {"x", Value(0)},
                                         {"y", Value(115)}}));
    l->setItems(rows, Value::null());
    // Six items stand two to a row, so there are three lines and not six.
    ASSERT_EQ(l->splitLines().size(), 3u);
    for (int r = 0; r < 3; ++r) {
        // The template's y of 115 is the place of the first line, 5 px below the first row, which
        // ends at 110. The others follow at the row pitch of 100.
        EXPECT_EQ(l->splitLines()[r]->y(), 115 + r * 100);
        // The lines take the lowest child indices, so they are drawn behind the items.
        EXPECT_EQ(l->Layer->getChildIndex(l->splitLines()[r].get()) < 3, true);
    }
}

TEST_F(SlideListTest, scrollBarFollowsTheListAndHidesWhileTheContentFits) {
    // A 300-px area, a fixed 20-px thumb: the range is the whole area.
    auto scroll = MyScoll::create(barSprite(10, 300, 10, 20));
    EXPECT_FALSE(scroll->isXside);
    struct Fit {
        double all;
        bool shown;
    };
    // The first argument is the distance that can be scrolled, not the length of the content: the
    // list below passes 590 for 990 px of rows. The bar stays hidden up to 21 and appears at 22.
    for (Fit f : {Fit{0, false}, Fit{21, false}, Fit{22, true}}) {
        scroll->init(f.all, 400);
        EXPECT_EQ(scroll->visible(), f.shown) << f.all;
    }
    auto l = list(10);
    l->setValue("滑动条", Value(scroll));
    EXPECT_TRUE(scroll->visible());
    EXPECT_EQ(scroll->AllNum, 590);
    l->setValue("改变y", Value(-295));
    // Half of the 590 px is scrolled, so the thumb stands at half of 300. The height of a fixed
    // thumb is not taken off the range.
    EXPECT_DOUBLE_EQ(scroll->thumb()->y(), 150);
    l->slideF(move(0, 400));  // past the start: the thumb stays there
    EXPECT_DOUBLE_EQ(scroll->thumb()->y(), 0);
    l->slideF(move(0, -1200));
    EXPECT_DOUBLE_EQ(scroll->thumb()->y(), 300);
    l->checkMINXY();
    EXPECT_DOUBLE_EQ(scroll->thumb()->y(), 0);
}

TEST_F(SlideListTest, aScaledThumbTakesTheVisibleShare) {
    auto scroll = MyScoll::create(barSprite(10, 300, 10, 20, "s9_thumb"));
    // The "s9_" symbol makes the thumb scalable; the fixed thumb in the test before has no such
    // link.
    ASSERT_TRUE(scroll->canScale);
    scroll->init(800, 400);
    // The content is 800 + 400 = 1200 px long and 400 of it show, so the thumb takes a third of
    // the 300 px track. That leaves 200 px of travel, and scrolling 400 of 800 puts the thumb at
    // 100.
    EXPECT_NEAR(scroll->thumb()->height(), 100, 1e-9);
    EXPECT_DOUBLE_EQ(scroll->max, 200);
    scroll->changeNow(400);
    EXPECT_DOUBLE_EQ(scroll->thumb()->y(), 100);
}

TEST_F(SlideListTest, driveModeMovesTheLayerByTapAndFollowsItEveryFrame) {
    auto bar = barSprite(300, 10, 20, 10);
    bar->setY(500);
    auto scroll = MyScoll::create(bar);
    auto layer = std::make_shared<pf::gpu::Sprite>();
    view().addChild(layer);
    scroll->initLayer(layer, true, -600, 0);
    EXPECT_DOUBLE_EQ(scroll->thumb()->x(), 0);
    layer->setX(-300);
    step();
    // The layer was moved from outside, so the bar learns of it only on the next frame: -300 of
    // -600 is half, or 150 px of the 300 px track.
    EXPECT_DOUBLE_EQ(scroll->thumb()->x(), 150);
    layer->setX(0);
    // This frame brings the thumb back to 0. Otherwise it would still stand at 150, under the
    // coming tap.
    step();
    tap(150, 505);
    // The tap lands halfway along the track, and half of the range from 0 to -600 is -300.
    EXPECT_DOUBLE_EQ(layer->x(), -300);
    EXPECT_DOUBLE_EQ(scroll->thumb()->x(), 150);
    scroll->destroyF();
    EXPECT_EQ(scroll->parent(), nullptr);
}

}  // namespace

namespace {

TEST_F(SlideListTest, aReleaseWithoutSpeedInsideTheBoundsStopsAtOnce) {
    auto l = list(10);
    int stops = 0;
    l->FunStop = Value(pf::Fn::make([&] { ++stops; }));
    l->Layer->setY(-200);
    l->slideF(release(0, 0));
    // The callback has already come before any frame runs, because there is neither speed nor
    // overshoot to animate.
    EXPECT_EQ(stops, 1);
    step();
    EXPECT_EQ(l->Layer->y(), -200);
}

TEST_F(SlideListTest, aLayerWithoutParentWaitsForItsFirstMeasure) {
    auto layer = std::make_shared<pf::gpu::Sprite>();
    layer->addChild(std::make_shared<pf::gpu::Quad>(400, 2000));
    // The layer has no parent at this point, so the list puts off its mask and its touch tracking.
    // That is why the drag below leaves the layer at 0.
    auto l = MySlideMC::create(layer, false, true, {0, 0, 400, 400}, "plain");
    view().addChild(l);
    EXPECT_EQ(l->mask(), nullptr);
    EXPECT_EQ(l->tracker(), nullptr);
    touch(pf::gpu::TouchPhase::Began, 200, 300);
    for (double y : {280.0, 250.0, 200.0}) touch(pf::gpu::TouchPhase::Moved, 200, y);
    touch(pf::gpu::TouchPhase::Ended, 200, 200);
    EXPECT_EQ(layer->y(), 0);
    l->addedToStageF();
    EXPECT_NE(l->mask(), nullptr);
    EXPECT_NE(l->tracker(), nullptr);
    // No items were set, so the edge comes from the layer's own content: 400 - 2000 = -1600.
    EXPECT_EQ(l->minY, -1600);
}

}  // namespace

namespace {

TEST_F(SlideListTest, scriptsMakeListsBarsGroupsAndProgressBarsByName) {
    pf::ModuleClasses module("ui-test");
    registerUiClasses(module);
    auto& registry = pf::ClassRegistry::instance();
    // Scripts reach a class through this full name, so the string is part of the interface and has
    // to match the registration exactly.
    const pf::ClassRecord* lists = registry.find("com.MyClass.MyView.MySlideMC");
    ASSERT_NE(lists, nullptr);
    auto layer = std::make_shared<pf::gpu::Sprite>();
    layer->addChild(std::make_shared<pf::gpu::Quad>(400, 1000));
    view().addChild(layer);
    const Value rec = Value::object({{"x", Value(0)}, {"y", Value(0)}, {"width", Value(400)}, {"height", Value(400)}});
    // The arguments come in the order of MySlideMC::create, with the view as a plain object and
    // the overshoot flag left out.
    const Value args[] = {Value(layer), Value(false), Value(true), rec, Value("plain")};
    auto made = lists->construct(args).asHost<MySlideMC>();
    ASSERT_TRUE(made);
    // The content is 1000 px high in a 400 px view, which gives 400 - 1000 = -600, so the object
    // and the flags arrived as meant.
    EXPECT_EQ(made->getValue("minY").toInt32(), -600);
    const Value change[] = {Value("改变y"), Value(-100)};
    made->callMethod("setValue", change);
    EXPECT_EQ(layer->y(), -100);
    EXPECT_EQ(registry.find("com.MyClass.MyView.MySelectSingleBTN")->getStatic("ValueType_Name").toInt32(),
              MySelectSingleBTN::ValueType_Name);
    EXPECT_TRUE(registry.find("com.MyClass.Tools.ProgressBar")->construct({}).asHost<ProgressBar>());
    EXPECT_NE(registry.find("com.MyClass.MyView.MyScoll"), nullptr);
}

}  // namespace
