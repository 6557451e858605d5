// Persons entering a running fight and hiding from the scene: a monster
// made by a script walks in from a free side of the view (or appears in
// the view by its entry label), and a hidden person leaves the scene's
// lists until it is shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KAI.h"
#include "fight/scene/CameraLogic.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

// The "walker" library has two symbols that differ in one label, and that label decides how
// fightInit() brings a person in: "root" has to walk in from outside, while "entrant" appears
// inside the view.
class PersonEntryTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // The classes have to be registered before Util::newPerson can make a person. RoleInfo
        // outlives a single test, so it is cleared here and again in TearDown; a player left over
        // would change which sides are free.
        registerFightClasses("entry test");
        RoleInfo::dispose();
        pf::test::KmcBuilder b("walker");
        for (const char* name : {"root", "entrant"}) {
            auto s = b.symbol(name);
            s.frames(12).frameTime(33).set("screenH", 640);
            s.label("待机", 0, 2).label("走", 2, 4).label("挨打", 4, 6).label("击倒", 6, 8);
            if (std::string(name) == "entrant") s.label("战斗初始化", 8, 12);
            s.layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(11)});
            s.area(0, "身体", -24, -150, 48, 150, 11);
        }
        b.picture("atlas", "img_body", 80, 160, 0xFF996633);
        lib = loadLibrary(b, {{"img_body", {80, 160}}});
        // The view's edges are read once and used by every side check, so these tests rely on the
        // camera staying where it is.
        left = scene->cl->left();
        right = scene->cl->right();
    }
    void TearDown() override {
        RoleInfo::dispose();
        KWorld::instance.reset();
        SpriteFixture::TearDown();
    }
    std::shared_ptr<BasicPerson> make(const std::string& symbol = "root") {
        auto p = std::dynamic_pointer_cast<BasicPerson>(Util::newPerson(lib, Value(symbol)).asHost<KGameSprite>());
        // A function that returns a value cannot use ASSERT, so a failed cast is reported here and
        // null goes back to the caller.
        EXPECT_TRUE(p);
        return p;
    }
    std::shared_ptr<BasicPerson> placed(double x, int line) {
        auto p = make();
        scene->addPerson(p, line);
        p->setX(x);
        return p;
    }
    // The side a person entered by.
    std::string sideOf(const BasicPerson& p) const {
        return std::string(p.x() < left ? "l" : "r") + (p.line() == 1 ? "b" : "t");
    }
    // The sides of n entries, each entrant taken out again afterwards.
    std::set<std::string> entries(int n) {
        std::set<std::string> sides;
        for (int i = 0; i < n; ++i) {
            auto m = make();
            m->fightInit();
            // When all sides are locked the person stays out of the scene and adds no side, which
            // is how an empty set comes about.
            if (!m->isSetWorld()) continue;
            sides.insert(sideOf(*m));
            // Each entrant goes before the next one is made; left standing outside the view, it
            // would count as occupying its side.
            m->dispose();
        }
        return sides;
    }

    Value lib;
    double left = 0, right = 0;
};

TEST_F(PersonEntryTest, aMonsterWalksInFromASideAwayFromThePlayerTowardsTheMiddleOfTheView) {
    ASSERT_LT(left, right);
    auto player = placed(right - 50, 1);
    RoleInfo::getInstance().setUser(player);
    auto m = make();
    m->fightInit();
    ASSERT_TRUE(m->isSetWorld());
    EXPECT_NE(std::find(scene->persons.begin(), scene->persons.end(), m), scene->persons.end());
    EXPECT_TRUE(m->x() < left || m->x() > right) << "outside the view";
    // The entrant stands exactly one of its own widths beyond the edge, on whichever side it came
    // in.
    EXPECT_EQ(std::abs(m->x() < left ? left - m->x() : m->x() - right), m->width());
    EXPECT_FALSE(m->isCheckWorldBorder);
    EXPECT_FALSE(m->isCheckBorder);
    auto ai = m->aiLogic();
    ASSERT_TRUE(ai);
    EXPECT_TRUE(ai->hasGoal());
    EXPECT_TRUE(ai->isStart());
    m->dispose();
    // The player on line 1 near the right edge: never from "rb".
    const std::set<std::string> sides = entries(60);
    // The set must match exactly, so 60 entries have to show each free side at least once. If the
    // three sides are equally likely, missing one has odds below one in a billion.
    EXPECT_EQ(sides, (std::set<std::string>{"lb", "lt", "rt"}));
    // A second call on a person in the scene does nothing.
    auto again = make();
    again->fightInit();
    const double x = again->x();
    again->fightInit();
    // A second entry would pick a place again and could list the person twice, so both the
    // position and the count are checked.
    EXPECT_EQ(again->x(), x);
    EXPECT_EQ(std::count(scene->persons.begin(), scene->persons.end(), again), 1);
}

TEST_F(PersonEntryTest, occupiedAndLockedSidesAreAvoidedAndAllFourTakenCountAsNoneTaken) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, int>> outside;  // x relative to the view, line
        Value locked;
        std::set<std::string> expected;
    };
    const double farLeft = -300, farRight = 300;
    // No player is set in this test, so only standing persons and locks narrow the choice. The two
    // full cases differ: with all four sides taken the choice is open again, but with all four
    // locked nobody enters.
    const Case cases[] = {
        {"left front taken", {{farLeft, 1}}, Value::null(), {"lt", "rb", "rt"}},
        {"all four taken", {{farLeft, 1}, {farLeft, 2}, {farRight, 1}, {farRight, 2}}, Value::null(),
         {"lb", "lt", "rb", "rt"}},
        {"right locked", {}, Value::object({{"rb", Value(1)}, {"rt", Value(1)}}), {"lb", "lt"}},
        {"all locked", {}, Value::object({{"lb", 1}, {"lt", 1}, {"rb", 1}, {"rt", 1}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<BasicPerson>> standing;
        // The sign of the offset picks the edge: -300 stands 300 left of the left edge, 300 the
        // same distance right of the right one.
        for (const auto& [dx, line] : c.outside) standing.push_back(placed(dx < 0 ? left + dx : right + dx, line));
        scene->lockPosition = c.locked;
        EXPECT_EQ(entries(60), c.expected);
        for (auto& p : standing) p->dispose();
        scene->lockPosition = Value::null();
    }
}

TEST_F(PersonEntryTest, anEntryLabelShowsTheMonsterInsideTheView) {
    for (int i = 0; i < 12; ++i) {
        auto m = make("entrant");
        m->fightInit();
        ASSERT_TRUE(m->isSetWorld());
        EXPECT_GE(m->x(), left);
        EXPECT_LE(m->x(), right);
        EXPECT_EQ(m->getCurrLabel().value_or(""), "战斗初始化");
        // A person without any AI passes as well; what matters is that no walking goal was set.
        EXPECT_FALSE(m->aiLogic() && m->aiLogic()->hasGoal()) << "it walks nowhere";
        m->dispose();
    }
}

TEST_F(PersonEntryTest, aHiddenPersonLeavesTheSceneAndReturnsOnTheFrontLineWhereItStood) {
    auto p = placed(700, 2);
    scene->flushDepth();
    frame();
    p->follow();
    const double x = p->x(), y = p->y();
    int removed = 0;
    scene->addEventListener(KWorld::EVENT_REMOVE_PERSON, [&](pf::gpu::Event&) { ++removed; });
    ASSERT_TRUE(p->parent());
    p->setProperty("visible", Value(false));
    EXPECT_FALSE(p->visible());
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(p->parent());
    EXPECT_EQ(std::count(scene->persons.begin(), scene->persons.end(), p), 0);
    EXPECT_EQ(std::count(scene->worldSprites.begin(), scene->worldSprites.end(), p), 0);
    EXPECT_FALSE(scene->getIsMainFollow(p.get()));
    EXPECT_FALSE(p->isCameraFollow);
    EXPECT_FALSE(p->shadowImage());
    // Hiding went through the property name and this call uses the setter directly; both have to
    // see the same state, or the removal event would fire twice.
    p->setSpriteVisible(false);
    EXPECT_EQ(removed, 1) << "the same value changes nothing";
    p->setProperty("visible", Value(true));
    EXPECT_TRUE(p->visible());
    EXPECT_EQ(std::count(scene->persons.begin(), scene->persons.end(), p), 1);
    EXPECT_EQ(p->line(), 1);
    EXPECT_EQ(p->x(), x);
    EXPECT_EQ(p->y(), y);
    EXPECT_TRUE(p->parent()) << "back in its line's layer";
    // A person that is not in a scene ignores visibility changes completely.
    auto outside = make();
    outside->setSpriteVisible(false);
    EXPECT_TRUE(outside->visible());
}

}  // namespace
