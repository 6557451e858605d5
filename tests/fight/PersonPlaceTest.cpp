// The place of persons among others, with the content pack's warrior
// "yongshi" and bandit "shanzei": overlapping persons pushed apart by their
// weights (a table of groups, weights and unpushable persons), a person
// held at the scene border or by a wall area while the other takes the
// push, the walk that shoves the other along, the once-a-millisecond rule,
// the bounce of a knocked-away person off the scene border, and the scene's
// border change holding persons inside.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/KContral.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

class PersonPlaceTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        classes_ = std::make_unique<pf::ModuleClasses>("person place test");
        FightHooks::registerClasses(*classes_);
        RoleInfo::dispose();
        heroLib = contentLibrary("yongshi");
        banditLib = contentLibrary("shanzei");
        // The same bandit built twice as heavy.
        heavyLib = contentLibrary("shanzei", [](Value& d) {
            d.get("symbols").get("root").get("property").set("wbl", 2);
        });
    }
    void TearDown() override {
        Util::ContralClass.clear();
        KWorld::instance.reset();
        SpriteFixture::TearDown();
        classes_.reset();
    }

    std::shared_ptr<BasicPerson> person(const Value& lib, const std::string& group, int line = 1) {
        auto p = std::dynamic_pointer_cast<BasicPerson>(Util::newPerson(lib, Value("root")).asHost<KGameSprite>());
        EXPECT_TRUE(p);
        if (!p) return nullptr;
        p->group(group);
        scene->addPerson(p, line);
        scene->flushDepth();
        frame();
        return p;
    }
    static double left(BasicPerson& p) { return p.getRejectArea().get("x").toNumber(); }
    static double right(BasicPerson& p) { return p.getRejectArea().get("x2").toNumber(); }
    // The bandit's body box overlaps the hero's right edge by `overlap`.
    void place(BasicPerson& hero, BasicPerson& bandit, double heroX, double overlap) {
        hero.setX(heroX);
        bandit.setX(heroX);
        bandit.setX(heroX + (right(hero) - left(bandit)) - overlap);
        frame(1);  // a new millisecond for the check
    }

    Value heroLib, banditLib, heavyLib;
    std::unique_ptr<pf::ModuleClasses> classes_;
};

TEST_F(PersonPlaceTest, overlappingPersonsArePushedApartByTheirWeights) {
    struct Case {
        const char* name;
        bool heavy, sameGroup, underAttackPush, banditHurt, heroNoPush, banditNoPush, banditBound;
        int banditLine;
        double heroMove, banditMove;  // leftwards and rightwards
    };
    const Case cases[] = {
        {"equal weights share the overlap", false, false, false, false, false, false, false, 1, 10, 10},
        {"half as heavy, the hero takes it all", true, false, false, false, false, false, false, 1, 20, 0},
        {"the same group is not pushed", false, true, false, false, false, false, false, 1, 0, 0},
        {"the same group hurt counts a tenth", false, true, true, true, false, false, false, 1, 1, 1},
        {"an unpushable other leaves it to the hero", false, false, false, false, false, true, false, 1, 20, 0},
        {"a bound other leaves it to the hero", false, false, false, false, false, false, true, 1, 20, 0},
        {"an unpushable hero stays", false, false, false, false, true, false, false, 1, 0, 20},
        {"both unpushable, the hero moves", false, false, false, false, true, true, false, 1, 20, 0},
        {"other lines never push", false, false, false, false, false, false, false, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hero = person(heroLib, "1");
        auto bandit = person(c.heavy ? heavyLib : banditLib, c.sameGroup ? "1" : "2", c.banditLine);
        ASSERT_TRUE(hero && bandit);
        ASSERT_TRUE(hero->getRejectArea().isObject()) << "the body-width box";
        EXPECT_DOUBLE_EQ(hero->getWeightBl(*bandit), c.heavy ? 2 : 1);
        place(*hero, *bandit, 600, 20);
        hero->underAttackPush = c.underAttackPush;
        if (c.banditHurt) bandit->isUnderAttack(true);
        hero->isNoPush = c.heroNoPush;
        bandit->isNoPush = c.banditNoPush;
        bandit->isBinding = c.banditBound;
        const double heroX = hero->x(), banditX = bandit->x();
        hero->checkBorder();
        EXPECT_NEAR(heroX - hero->x(), c.heroMove, 1e-9);
        EXPECT_NEAR(bandit->x() - banditX, c.banditMove, 1e-9);
        hero->dispose();
        bandit->dispose();
    }
}

TEST_F(PersonPlaceTest, aPersonHeldAtTheBorderLeavesTheWholePushToTheOtherAndChecksOnceAMillisecond) {
    auto hero = person(heroLib, "1");
    auto bandit = person(banditLib, "2");
    hero->isCheckWorldBorder = true;
    // The hero's left edge is the scene's left border.
    place(*hero, *bandit, hero->halfX, 20);
    ASSERT_DOUBLE_EQ(scene->leftBorder, 0);
    const double banditX = bandit->x();
    hero->checkBorder();
    EXPECT_DOUBLE_EQ(hero->x(), hero->halfX);
    EXPECT_DOUBLE_EQ(bandit->x() - banditX, 20) << "the bandit takes the rest of the overlap";
    // Overlapping again in the same millisecond: no second run.
    bandit->setX(banditX);
    hero->checkBorder();
    EXPECT_DOUBLE_EQ(bandit->x(), banditX);
}

TEST_F(PersonPlaceTest, aWalkingPersonShovesTheOtherAlongAndAWallAreaHoldsIt) {
    auto hero = person(heroLib, "1");
    auto bandit = person(banditLib, "2");
    place(*hero, *bandit, 600, 0);
    // A wall in front of the bandit.
    const double wallX = right(*bandit) + 60;
    const Value wall = Value::object({{"x", wallX}, {"y", 0}, {"x2", wallX + 100}, {"y2", 2000}, {"isPush", true},
                                      {"o", Value::object({{"id", "排挤_墙"}})}});
    scene->addBorderAreaObject(Value::object({{"排挤_墙", Value::array({wall})}}));
    hero->contralStart();
    KContral::contral("right", hero, true);
    for (int i = 0; i < 40; ++i) frame();
    KContral::contral("right", hero, false);
    EXPECT_GT(hero->x(), 640) << "the hero walked";
    EXPECT_LE(right(*bandit), wallX + 1e-9) << "the wall holds the bandit";
    EXPECT_LE(right(*hero) - left(*bandit), 20) << "the two never stand inside one another";
}

TEST_F(PersonPlaceTest, aPersonKnockedAwayIntoTheBorderDropsAndRebounds) {
    auto hero = person(heroLib, "1");
    hero->isCheckWorldBorder = true;
    hero->setX(150);
    frame(1);
    // Still flying: it drops into "击倒" and bounces back off the border.
    ASSERT_TRUE(hero->gotoAndPlayLabel("击飞").isObject());
    hero->kml->setMovie(-40 * Util::powerScale, -20 * Util::powerScale, 1, 0.1);
    for (int i = 0; i < 30 && hero->getCurrLabel() == "击飞"; ++i) frame();
    EXPECT_EQ(hero->getCurrLabel(), "击倒");
    const double atWall = hero->x();
    EXPECT_NEAR(atWall, hero->halfX, 1e-9);
    EXPECT_GT(hero->kml->xp, 0) << "the rebound pushes forwards, away from the wall";
    frame();
    frame();
    EXPECT_GT(hero->x(), atWall);
    // Not moving any more, a touch of the border changes nothing.
    hero->kml->stopMove();
    hero->_isHoleMovie = false;
    ASSERT_TRUE(hero->gotoAndPlayLabel("击飞").isObject());
    hero->kml->stopMove();
    hero->moveToX(-50);
    EXPECT_EQ(hero->getCurrLabel(), "击飞");
}

TEST_F(PersonPlaceTest, narrowedSceneBordersHoldPersonsAndAnUnknownControllerClassFallsBack) {
    auto hero = person(heroLib, "1");
    hero->isCheckWorldBorder = true;
    hero->setX(300);
    scene->leftBorder = 500;
    scene->checkWorldBorder();
    EXPECT_DOUBLE_EQ(hero->x(), 500 + hero->halfX) << "held inside where it stands";
    Util::ContralClass = "com.nowhere.NoSuchContral";
    hero->contralStart();
    ASSERT_TRUE(hero->kc) << "the standard controller";
    EXPECT_FALSE(hero->isContralStop());
}

}  // namespace
