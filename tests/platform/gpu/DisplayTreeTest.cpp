// The display tree without drawing: transformations, bounds and hit tests
// through nested objects, child list operations and their events.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"

namespace pf::gpu {
namespace {

// Builds small trees of sprites and quads, some under a stage, and checks what they answer about
// geometry, hits, child order and events. Points and rectangles are carried through the matrices
// of the objects between two spaces, while a hit test hands a point down the tree and returns the
// object that claims it. The tests share no objects, but within a test the steps build on each
// other, so moving or dropping one changes what later lines expect. Objects that become children
// are held by shared_ptr; those without a parent may live on the stack.
constexpr double kEps = 1e-9;
constexpr double kPi = std::numbers::pi;

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-6);
    EXPECT_NEAR(r.y, y, 1e-6);
    EXPECT_NEAR(r.width, w, 1e-6);
    EXPECT_NEAR(r.height, h, 1e-6);
}

TEST(DisplayTreeTest, boundsFollowNestedScaleRotationAndPivot) {
    auto outer = std::make_shared<Sprite>();
    outer->setX(100);
    outer->setY(50);
    outer->setScale(2);
    auto inner = std::make_shared<Sprite>();
    inner->setRotation(kPi / 2);
    outer->addChild(inner);
    auto q = std::make_shared<Quad>(10, 20);
    q->setPivotX(5);
    q->setPivotY(10);
    inner->addChild(q);

    // The quad spans (-5..5, -10..10) around the inner origin, turned a
    // quarter (x' = -y, y' = x), doubled and moved by (100, 50).
    expectRect(q->getBounds(nullptr), 80, 40, 40, 20);
    // Measured in outer's own space, its scale and position drop out, leaving only the quarter
    // turn. The null target above includes them, although outer has no parent.
    expectRect(q->getBounds(outer.get()), -10, -5, 20, 10);
    // In its own space the quad starts at 0, 0: the pivot shifts where it lands in the parent, not
    // its local bounds.
    expectRect(q->getBounds(q.get()), 0, 0, 10, 20);
    expectRect(outer->getBounds(nullptr), 80, 40, 40, 20);
    EXPECT_NEAR(outer->width(), 40, kEps);

    // Less the pivot the corner is (5, 10), turned (-10, 5), doubled (-20, 10), and moved to (80,
    // 60).
    const Point g = q->localToGlobal(Point{10, 20});
    EXPECT_NEAR(g.x, 80, 1e-9);
    EXPECT_NEAR(g.y, 60, 1e-9);
    const Point back = q->globalToLocal(g);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 20, 1e-9);
}

TEST(DisplayTreeTest, transformationBetweenSiblingBranchesGoesThroughCommonAncestor) {
    auto root = std::make_shared<Sprite>();
    auto a = std::make_shared<Sprite>();
    a->setX(30);
    auto b = std::make_shared<Sprite>();
    b->setY(40);
    b->setScale(0.5);
    root->addChild(a);
    root->addChild(b);
    // Neither branch contains the other, so the point goes up through a to (40, 0) in root and
    // then down through the inverse of b.
    const Point p = a->getTransformationMatrix(b.get()).transformPoint(Point{10, 0});
    EXPECT_NEAR(p.x, 80, kEps);  // (40 - 0) / 0.5
    EXPECT_NEAR(p.y, -80, kEps);  // (0 - 40) / 0.5
}

TEST(DisplayTreeTest, settingTheMatrixReproducesPositionScaleSkewAndRotation) {
    Quad src(10, 10);
    src.setX(12);
    src.setY(-7);
    src.setScaleX(2);
    src.setScaleY(-3);
    src.setRotation(0.7);
    Quad copy(10, 10);
    copy.setTransformationMatrix(src.transformationMatrix());
    // The matrices are compared, not the properties, because a mirrored matrix can be split in
    // more than one way: a negative scaleY may come back as a positive one with other skews.
    const Matrix a = src.transformationMatrix(), b = copy.transformationMatrix();
    EXPECT_NEAR(a.a, b.a, 1e-9);
    EXPECT_NEAR(a.b, b.b, 1e-9);
    EXPECT_NEAR(a.c, b.c, 1e-9);
    EXPECT_NEAR(a.d, b.d, 1e-9);
    EXPECT_NEAR(a.tx, b.tx, 1e-9);
    EXPECT_NEAR(a.ty, b.ty, 1e-9);
    // A matrix cannot tell pivot from position, so the whole translation must land in x and y.
    EXPECT_EQ(copy.pivotX(), 0);

    Quad skewed(10, 10);
    skewed.setSkewX(0.3);
    skewed.setSkewY(-0.2);
    Quad again(10, 10);
    again.setTransformationMatrix(skewed.transformationMatrix());
    // With unit scales and small angles the skews themselves can be expected back, not just an
    // equal matrix.
    EXPECT_NEAR(again.skewX(), 0.3, 1e-9);
    EXPECT_NEAR(again.skewY(), -0.2, 1e-9);
}

TEST(DisplayTreeTest, hitTestFindsTopmostThroughTransformsAndHonoursFlags) {
    Stage stage(200, 200);
    auto holder = std::make_shared<Sprite>();
    holder->setX(50);
    holder->setY(50);
    holder->setRotation(kPi / 4);
    stage.addChild(holder);
    auto low = std::make_shared<Quad>(40, 40);
    auto high = std::make_shared<Quad>(20, 20);
    holder->addChild(low);
    holder->addChild(high);

    // (50, 60) lies at local (7.07, 7.07): on both quads; the later wins.
    EXPECT_EQ(stage.hitTest(Point{50, 60}), high.get());
    // Local (21.2, 21.2): outside the small quad, inside the big one.
    EXPECT_EQ(stage.hitTest(Point{50, 80}), low.get());
    // Outside both but on the stage: the stage answers.
    EXPECT_EQ(stage.hitTest(Point{150, 20}), &stage);
    // x = 250 is beyond the 200 wide stage, so not even the stage answers.
    EXPECT_EQ(stage.hitTest(Point{250, 20}), nullptr);

    // The flags add up from here on. An untouchable quad lets the point through to the one below,
    // and once that is hidden too, only the stage is left.
    high->setTouchable(false);
    EXPECT_EQ(stage.hitTest(Point{50, 60}), low.get());
    low->setVisible(false);
    EXPECT_EQ(stage.hitTest(Point{50, 60}), &stage);
    low->setVisible(true);
    // The small quad is still untouchable, so the hit is found on the big one, but the group
    // reports itself in its place.
    holder->setTouchGroup(true);
    EXPECT_EQ(stage.hitTest(Point{50, 60}), holder.get());
}

TEST(DisplayTreeTest, maskLimitsHitsToItsShapeAndInvertedMaskToTheRest) {
    auto target = std::make_shared<Quad>(100, 100);
    auto mask = std::make_shared<Quad>(50, 50);
    // The mask covers x from 10 to 60 and y from 0 to 50 in the target's space. (5, 20) is
    // therefore inside the target but left of the mask, and (80, 80) is beyond it on both axes.
    mask->setX(10);
    mask->setTouchable(false);  // masks need not be touchable to clip hits
    target->setMask(mask);
    EXPECT_EQ(target->hitTest(Point{20, 20}), target.get());
    EXPECT_EQ(target->hitTest(Point{5, 20}), nullptr);
    EXPECT_EQ(target->hitTest(Point{80, 80}), nullptr);
    target->setMaskInverted(true);
    EXPECT_EQ(target->hitTest(Point{20, 20}), nullptr);
    EXPECT_EQ(target->hitTest(Point{80, 80}), target.get());
}

// A hit test of the caller's own, answering the container for a circle.
class RoundButton : public Sprite {
public:
    // The point arrives in the button's own coordinates. The circle has radius 10 around (10, 10),
    // and its rim does not count as a hit.
    DisplayObject* hitTest(const Point& p) override {
        return std::hypot(p.x - 10, p.y - 10) < 10 ? this : nullptr;
    }
};

TEST(DisplayTreeTest, overriddenHitTestIsUsedByTheTree) {
    Stage stage(100, 100);
    auto b = std::make_shared<RoundButton>();
    b->setX(20);
    stage.addChild(b);
    // Moved by 20, the button sees (30, 10) as its centre and (21, 1) as (1, 1), about 12.7 from
    // the centre. It refuses the second, so the stage answers.
    EXPECT_EQ(stage.hitTest(Point{30, 10}), b.get());
    EXPECT_EQ(stage.hitTest(Point{21, 1}), &stage);
}

TEST(DisplayTreeTest, childIndexOperations) {
    Sprite s;
    std::vector<std::shared_ptr<Quad>> q;
    for (int i = 0; i < 4; ++i) {
        q.push_back(std::make_shared<Quad>(1, 1));
        q.back()->setName("q" + std::to_string(i));
        s.addChild(q.back());
    }
    // A negative index counts from the end, while one past the end gives null and does not throw.
    EXPECT_EQ(s.getChildAt(-1), q[3]);
    EXPECT_EQ(s.getChildAt(4), nullptr);
    EXPECT_EQ(s.getChildByName("q2"), q[2]);
    // The order becomes q1, q2, q3, q0, and after the swap q3, q2, q1, q0. The sort by name then
    // has a fully reversed list to put right.
    s.setChildIndex(q[0].get(), 3);
    EXPECT_EQ(s.getChildIndex(q[0].get()), 3);
    s.swapChildren(q[1].get(), q[3].get());
    EXPECT_EQ(s.getChildAt(0), q[3]);
    s.sortChildren([](const DisplayObject& a, const DisplayObject& b) { return a.name() < b.name(); });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.getChildAt(i), q[static_cast<std::size_t>(i)]);
    // Unlike reading, inserting beyond the end throws: there are four children and the index is 9.
    EXPECT_THROW(s.addChildAt(std::make_shared<Quad>(1, 1), 9), std::out_of_range);
    auto inner = std::make_shared<Sprite>();
    s.addChild(inner);
    // The last child is inner itself, so this tries to make an object its own child.
    EXPECT_THROW(inner->addChild(s.getChildAt(-1)), std::invalid_argument);
    // Both ends of the range are included: q1 and q2 go, while q0, q3 and inner stay.
    s.removeChildren(1, 2);
    EXPECT_EQ(s.numChildren(), 3);
    EXPECT_EQ(q[1]->parent(), nullptr);
}

TEST(DisplayTreeTest, addingAndRemovingAnnounceInOrderAndBubble) {
    Stage stage(100, 100);
    std::vector<std::string> log;
    auto branch = std::make_shared<Sprite>();
    branch->setName("branch");
    auto leaf = std::make_shared<Quad>(1, 1);
    leaf->setName("leaf");
    branch->addChild(leaf);
    // The listeners are attached after the leaf joined the branch, so that earlier "added" is not
    // in the log.
    for (auto* o : {static_cast<DisplayObject*>(branch.get()), static_cast<DisplayObject*>(leaf.get())})
        for (auto type : {Event::kAdded, Event::kAddedToStage, Event::kRemoved, Event::kRemovedFromStage})
            o->addEventListener(type, [&log, o, type](Event& e) {
                // An entry reads listener:type<target, which tells an object's own event from one
                // that bubbled up to it.
                log.push_back(o->name() + ":" + std::string(type) + "<" +
                              static_cast<DisplayObject*>(e.target())->name());
            });
    stage.addChild(branch);
    branch->removeFromParent();
    // Only the object actually moved gets "added" and "removed", while the stage events reach the
    // whole subtree, parent first. They do not bubble, or the branch would also log entries with
    // the leaf as target.
    EXPECT_EQ(log, (std::vector<std::string>{"branch:added<branch", "branch:addedToStage<branch",
                                             "leaf:addedToStage<leaf", "branch:removed<branch",
                                             "branch:removedFromStage<branch", "leaf:removedFromStage<leaf"}));
    // "added" of a leaf bubbles to its parent.
    log.clear();
    // The branch is off the stage by now, so no stage event joins the single bubbled entry.
    branch->addChild(std::make_shared<Quad>(1, 1));
    EXPECT_EQ(log.size(), 1u);
}

TEST(DisplayTreeTest, listenerRemovedDuringDispatchIsNotCalledAfterwards) {
    Quad q(1, 1);
    int second = 0;
    EventListenerId secondId{};
    // secondId is captured by reference because it gets its value only after this listener is
    // registered.
    q.addEventListener("ping", [&](Event&) { q.removeEventListener("ping", secondId); });
    secondId = q.addEventListener("ping", [&](Event&) { ++second; });
    q.dispatchEventWith("ping");
    EXPECT_EQ(second, 0);
}

TEST(DisplayTreeTest, dynamicListenersAreRemovedByEqualFunctionAndNotAddedTwice) {
    Quad q(1, 1);
    int calls = 0;
    const pf::Fn f = pf::Fn::make([&calls](pf::Value) { ++calls; });
    q.addEventListener("ping", f);
    q.addEventListener("ping", f);
    // The repeated registration was dropped, so one dispatch makes one call, and a single removal
    // is enough to silence it.
    q.dispatchEventWith("ping");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(q.removeEventListener("ping", f));
    q.dispatchEventWith("ping");
    EXPECT_EQ(calls, 1);
}

// "ping" and "pong" share the quick test's bit: the answer still comes from
// the listeners themselves, through adding, removing and adding again.
TEST(DisplayTreeTest, listenerQuestionsAnswerByTypeThroughAddAndRemove) {
    Quad q(1, 1);
    int pings = 0;
    EXPECT_FALSE(q.hasEventListener("ping"));
    EventListenerId ping = q.addEventListener("ping", [&](Event&) { ++pings; });
    // This second type keeps the object from being without listeners when "ping" goes, so the
    // answer must then come from the type asked for.
    EventListenerId tick = q.addEventListener("tick", [](Event&) {});
    EXPECT_TRUE(q.hasEventListener("ping"));
    EXPECT_FALSE(q.hasEventListener("pong"));
    // A mere prefix of a registered type must not match.
    EXPECT_FALSE(q.hasEventListener("pin"));
    q.dispatchEventWith("pong");
    EXPECT_EQ(pings, 0);
    EXPECT_TRUE(q.removeEventListener("ping", ping));
    EXPECT_FALSE(q.hasEventListener("ping"));
    EXPECT_TRUE(q.hasEventListener("tick"));
    EXPECT_TRUE(q.removeEventListener("tick", tick));
    EXPECT_FALSE(q.hasEventListener("tick"));
    const pf::Fn f = pf::Fn::make([&pings](pf::Value) { ++pings; });
    q.addEventListener("pong", f);
    // Asking with a function checks both the type and that function, so the same one is not found
    // under "ping".
    EXPECT_TRUE(q.hasEventListener("pong", f));
    EXPECT_FALSE(q.hasEventListener("ping", f));
    q.dispatchEventWith("pong");
    EXPECT_EQ(pings, 1);
}

TEST(DisplayTreeTest, propertiesAreReachableByName) {
    auto q = std::make_shared<Quad>(10, 10);
    EXPECT_TRUE(q->setProperty("x", pf::Value(5)));
    // True means that the name was accepted, not that the value was stored unchanged.
    EXPECT_TRUE(q->setProperty("alpha", pf::Value(2.0)));
    EXPECT_EQ(q->x(), 5);
    EXPECT_EQ(q->alpha(), 1.0);  // clamped
    EXPECT_EQ(q->getProperty("width").toNumber(), 10);
    // Setting the width works through the scale: 30 on a quad 10 wide gives scaleX 3.
    EXPECT_TRUE(q->setProperty("width", pf::Value(30)));
    EXPECT_NEAR(q->scaleX(), 3, kEps);
    // An unknown name is reported by the return value, without an exception.
    EXPECT_FALSE(q->setProperty("nonsense", pf::Value(1)));
}

}  // namespace
}  // namespace pf::gpu
