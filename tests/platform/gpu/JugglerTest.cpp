// The animation clock: easings at chosen times, tweens with delay, repeat,
// reverse and callbacks, delayed calls, and the clock's own list.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/DelayedCall.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Transitions.h"
#include "platform/gpu/Tween.h"

namespace pf::gpu {
namespace {

// Steps the animation clock by hand and reads the outcome from target properties, counters and
// logs. Apart from the easing table, each test puts tweens or delayed calls on a Juggler of its
// own and calls advanceTime with chosen seconds, so no state passes between tests and no real time
// is involved. The later tests turn to the clock's list: changes made during an advance, removal
// by object, id, target or function, and parking.
struct EasingCase {
    const char* name;
    double t;
    double expected;
};

TEST(JugglerTest, easingsAtChosenTimes) {
    // The values can be checked by hand. easeIn is cubic, 0.5³ = 0.125, and easeOut mirrors it, 1
    // - 0.125 = 0.875. easeInOut squeezes one into each half: at 0.25 it gives 0.125 / 2 = 0.0625,
    // at 0.75 it gives 0.5 + 0.875 / 2 = 0.9375. The bounce pair adds up to 1 in the same way.
    const EasingCase cases[] = {
        {"linear", 0.25, 0.25},
        {"easeIn", 0.5, 0.125},
        {"easeOut", 0.5, 0.875},
        {"easeInOut", 0.25, 0.0625},
        {"easeInOut", 0.75, 0.9375},
        {"easeInBack", 0.5, -0.0876975},
        {"easeOutBack", 0.5, 1.0876975},
        {"easeOutSine", 0.5, std::sin(M_PI / 4)},
        {"easeInSine", 0.5, 1 - std::cos(M_PI / 4)},
        {"easeOutBounce", 0.5, 0.765625},
        {"easeInBounce", 0.5, 0.234375},
        {"easeOutElastic", 1.0, 1.0},
        {"easeInQuad", 0.5, 0.25},
    };
    for (const auto& c : cases) {
        const Transitions::Function* f = Transitions::get(c.name);
        // An assertion that ends the test, because an unknown name yields null and the next line
        // dereferences it.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_NEAR((*f)(c.t), c.expected, 1e-6) << c.name << " at " << c.t;
        // Even the curves that overshoot in between have to begin at 0 and land on 1, or a tween
        // would jump at its ends.
        EXPECT_NEAR((*f)(0.0), 0.0, 1e-9) << c.name;
        EXPECT_NEAR((*f)(1.0), 1.0, 1e-9) << c.name;
    }
    EXPECT_EQ(Transitions::get("noSuchEasing"), nullptr);
}

TEST(JugglerTest, tweenReadsStartWhenItStartsAndEndsExactly) {
    Juggler j;
    auto q = std::make_shared<Quad>(1, 1);
    auto t = std::make_shared<Tween>(q, 1.0, "linear");
    t->animate("x", 100);
    t->setDelay(0.5);
    j.add(t);
    q->setX(20);  // changed before the tween starts: the tween starts here
    // The delay uses up this whole step, so the quad still stands at its start value.
    j.advanceTime(0.5);
    EXPECT_EQ(q->x(), 20);
    j.advanceTime(0.25);
    // A quarter of the way from 20 to 100: 20 + 0.25 × 80 = 40. Had the start been read when the
    // tween was made, it would be 25.
    EXPECT_NEAR(q->x(), 40, 1e-9);
    // Far more time than is left; the value stops at the end value instead of running past it, and
    // the tween leaves the clock.
    j.advanceTime(10);
    EXPECT_EQ(q->x(), 100);
    EXPECT_TRUE(t->isComplete());
    EXPECT_FALSE(j.contains(t.get()));
}

TEST(JugglerTest, callbacksRunInOrderWithTheirArguments) {
    Juggler j;
    auto q = std::make_shared<Quad>(1, 1);
    std::vector<std::string> log;
    auto t = std::make_shared<Tween>(q, 0.1);
    t->fadeTo(0);
    t->setOnStart([&] { log.push_back("start"); });
    t->setOnUpdate([&] { log.push_back("update"); });
    t->setOnComplete(pf::Fn::make([&](std::string a, int b) { log.push_back("complete " + a + std::to_string(b)); }),
                     {pf::Value("x"), pf::Value(7)});
    j.add(t);
    j.advanceTime(0.05);
    j.advanceTime(0.05);
    // The tween was complete after the second step, so this one adds nothing to the log.
    j.advanceTime(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "complete x7"}));
}

TEST(JugglerTest, repeatWithReverseGoesBackAndForthThenStops) {
    Juggler j;
    auto q = std::make_shared<Quad>(1, 1);
    auto t = std::make_shared<Tween>(q, 1.0);
    t->animate("y", 10);
    // Counts the runs in total, not the extra ones: three runs have two changes between them,
    // hence two onRepeat calls.
    t->setRepeatCount(3);
    t->setReverse(true);
    int repeats = 0;
    t->setOnRepeat([&] { ++repeats; });
    j.add(t);
    j.advanceTime(1.0);
    EXPECT_EQ(q->y(), 10);
    // The second run goes from 10 back to 0, so a quarter of it gives 10 - 2.5 = 7.5.
    j.advanceTime(0.25);
    EXPECT_NEAR(q->y(), 7.5, 1e-9);  // second run backwards
    j.advanceTime(0.75);
    EXPECT_NEAR(q->y(), 0, 1e-9);
    j.advanceTime(0.5);
    EXPECT_NEAR(q->y(), 5, 1e-9);
    j.advanceTime(5);
    // The third run goes forwards again, so the tween rests at 10; an even number of runs would
    // end at 0.
    EXPECT_EQ(q->y(), 10);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(j.numObjects(), 0u);
}

TEST(JugglerTest, rotationTurnsTheShortWayAndColoursBlendPerChannel) {
    Juggler j;
    auto q = std::make_shared<Quad>(1, 1, 0x000000);
    q->setRotation(3.0);
    auto t = std::make_shared<Tween>(q, 1.0);
    t->animate("rotation", -3.0);  // 0.28 rad across ±π, not 6 rad back
    j.add(t);
    j.advanceTime(0.5);
    // Halfway from 3.0 by 0.14 rad is about π. The absolute value is taken because the angle may
    // be reported as π or -π.
    EXPECT_NEAR(std::abs(q->rotation()), M_PI, 0.01);

    struct Tinted : pf::Host {
        double color = 0xFF0000;
        std::string_view className() const override { return "Tinted"; }
        // The name is ignored both here and in the setter, so whichever property the tween asks
        // for is the one colour.
        pf::Value getProperty(std::string_view) const override { return color; }
        bool setProperty(std::string_view, const pf::Value& v) override { return color = v.toNumber(), true; }
    };
    auto c = std::make_shared<Tinted>();
    auto ct = std::make_shared<Tween>(c, 1.0);
    // The #rgb ending makes each channel blend by itself: red falls from 255 to 128 and blue rises
    // from 0 to 128. Halving the plain numbers would give 0x7F807F, with green appearing from
    // nowhere.
    ct->animate("color#rgb", 0x0000FF);
    j.add(ct);
    j.advanceTime(0.5);
    EXPECT_EQ(static_cast<std::uint32_t>(c->color), 0x800080u);
}

TEST(JugglerTest, delayedCallsFireOnceOrRepeatAndCanBeRemovedByFunction) {
    Juggler j;
    int once = 0, repeated = 0;
    j.delayCall([&] { ++once; }, 0.5);
    // Kept in a variable because the same function is needed later to find and remove the call.
    const pf::Fn tick = pf::Fn::make([&] { ++repeated; });
    j.repeatCall(AnimationCallback{{}, tick, {}}, 0.1, 0);
    // One long step makes up for all the intervals it covers: 0.1, 0.2, 0.3 and 0.4 s give four
    // calls.
    j.advanceTime(0.49);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 4);
    j.advanceTime(0.02);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 5);
    EXPECT_TRUE(j.containsDelayedCalls(tick));
    j.removeDelayedCalls(tick);
    j.advanceTime(1);
    EXPECT_EQ(repeated, 5);
    EXPECT_EQ(j.numObjects(), 0u);
}

TEST(JugglerTest, objectsAddedDuringAnAdvanceWaitAndRemovedOnesStopAtOnce) {
    Juggler j;
    std::vector<std::string> log;
    // Declared before the first call, whose callback refers to it, and filled in before the clock
    // moves.
    std::shared_ptr<DelayedCall> second;
    auto first = std::make_shared<DelayedCall>(AnimationCallback{[&] {
                                                   log.push_back("first");
                                                   j.remove(second.get());
                                                   j.delayCall([&] { log.push_back("added"); }, 0);
                                               }, {}, {}},
                                               0.1);
    second = std::make_shared<DelayedCall>(AnimationCallback{[&] { log.push_back("second"); }, {}, {}}, 0.1);
    j.add(first);
    j.add(second);
    j.advanceTime(0.1);
    // Both calls were due in this step, but the removal takes effect within it. The new call has
    // no delay and still waits for the next step.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    j.advanceTime(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(JugglerTest, tweensByTargetAndByIdAndNextTween) {
    Juggler j;
    auto a = std::make_shared<Quad>(1, 1);
    auto b = std::make_shared<Quad>(1, 1);
    // The transition entry picks the easing; x is the property that is animated. The returned id
    // is what removeById takes.
    const auto id = j.tween(a, 1.0, pf::Value::object({{"x", 50}, {"transition", "easeOut"}}));
    j.tween(b, 1.0, pf::Value::object({{"y", 50}}));
    EXPECT_TRUE(j.containsTweens(a.get()));
    j.removeTweens(b.get());
    EXPECT_FALSE(j.containsTweens(b.get()));
    j.advanceTime(0.5);
    EXPECT_NEAR(a->x(), 50 * 0.875, 1e-9);
    EXPECT_TRUE(j.removeById(id));
    EXPECT_FALSE(j.removeById(id));

    auto t1 = std::make_shared<Tween>(a, 0.5);
    t1->animate("x", 0);
    auto t2 = std::make_shared<Tween>(a, 0.5);
    t2->animate("x", 10);
    t1->setNextTween(t2);
    j.add(t1);
    j.advanceTime(0.5);
    // Completing t1 puts t2 on the clock without a call to add.
    EXPECT_TRUE(j.contains(t2.get()));
    j.advanceTime(0.5);
    EXPECT_EQ(a->x(), 10);
}

// Each way off the clock reaches a parked object: it does not come back.
TEST(JugglerTest, aParkedObjectRemovedByAnyWayStaysOffWhenUnparked) {
    struct Case {
        const char* way;
        std::function<void(Juggler&, Juggler::Id, const Tween*, const Quad*, const pf::Fn&)> remove;
    };
    const Case cases[] = {
        {"remove", [](Juggler& j, Juggler::Id, const Tween* t, const Quad*, const pf::Fn&) { EXPECT_TRUE(j.remove(t)); }},
        {"removeById", [](Juggler& j, Juggler::Id id, const Tween*, const Quad*, const pf::Fn&) { EXPECT_TRUE(j.removeById(id)); }},
        {"removeTweens", [](Juggler& j, Juggler::Id, const Tween*, const Quad* q, const pf::Fn&) { j.removeTweens(q); }},
        {"removeDelayedCalls", [](Juggler& j, Juggler::Id, const Tween*, const Quad*, const pf::Fn& f) { j.removeDelayedCalls(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Juggler j;
        auto q = std::make_shared<Quad>(1, 1);
        auto t = std::make_shared<Tween>(q, 1.0);
        t->animate("x", 100);
        int calls = 0;
        const pf::Fn call = pf::Fn::make([&] { ++calls; });
        const auto first = j.delayCall(call, 0.1);
        const auto tweenId = j.add(t);
        // Says which of the two objects is removed; the other stays parked and shows that unpark()
        // still brings it back.
        const bool byCall = std::string_view(c.way) == "removeDelayedCalls";
        j.park();
        EXPECT_EQ(j.numObjects(), 0u);
        EXPECT_FALSE(j.contains(t.get()));
        j.advanceTime(0.5);
        EXPECT_EQ(q->x(), 0);
        c.remove(j, byCall ? first : tweenId, t.get(), q.get(), call);
        j.unpark();
        EXPECT_EQ(j.numParked(), 0u);
        j.advanceTime(0.5);
        // Time spent parked does not count: the surviving tween has run only the last 0.5 s, which
        // gives 50, not 100.
        EXPECT_EQ(q->x(), byCall ? 50 : 0);
        EXPECT_EQ(calls, byCall ? 0 : 1);
    }
}

TEST(JugglerTest, unparkedObjectsFollowThoseThatJoinedAndAParkedOneAddedAgainRunsOnce) {
    Juggler j;
    std::vector<std::string> log;
    auto tick = [&](const char* name) {
        return std::make_shared<DelayedCall>(AnimationCallback{[&log, name] { log.push_back(name); }, {}, {}}, 0.1);
    };
    auto a = tick("a"), b = tick("b"), kept = tick("kept"), again = tick("again");
    for (const auto& d : {a, kept, again, b}) j.add(d);
    // Parks all but kept: a, again and b leave the clock.
    j.park(kept.get());
    EXPECT_TRUE(j.contains(kept.get()));
    j.add(tick("joined"));
    // Adding a parked object takes it out of the parked ones, so two remain and unpark() does not
    // bring it in twice.
    EXPECT_NE(j.add(again), 0u);
    EXPECT_EQ(j.numParked(), 2u);
    j.unpark();
    EXPECT_EQ(j.numObjects(), 5u);
    j.advanceTime(0.1);
    // unpark() appends a and b in their old order behind those already on the clock, though a was
    // added first of all.
    EXPECT_EQ(log, (std::vector<std::string>{"kept", "joined", "again", "a", "b"}));
}

}  // namespace
}  // namespace pf::gpu
