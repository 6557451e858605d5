// How persons move among others and through their skills, with the content
// pack's warrior "yongshi" and bandit "shanzei": overlapping persons pushed
// apart by their weights (a table of groups, weights and unpushable
// persons), a person held at the scene border or by a wall area while the
// other takes the push, the walk that shoves the other along, the
// once-a-millisecond rule, the bounce of a knocked-away person off the
// scene border, the scene's border change holding persons inside; action
// sequences (a table of sequences and the labels they play, their options:
// invincibility, speeds, afterimages, blade light; the air rules); the
// lane jump that ends in the air and falls once the person stops moving,
// the lane jump at the start of a fight of a person off its line; the key
// state record scripts read and write.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/KContral.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/sprite/JumpLineLogic.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

class PersonMovesTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        registerFightClasses("person moves test");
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
    }

    // plain: the person class itself, not the default person made by name
    // (which slams walls in place of the rebound).
    std::shared_ptr<BasicPerson> person(const Value& lib, const std::string& group, int line = 1, bool plain = false) {
        auto p = plain ? BasicPerson::create(lib, "root")
                       : std::dynamic_pointer_cast<BasicPerson>(Util::newPerson(lib, Value("root")).asHost<KGameSprite>());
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
};

TEST_F(PersonMovesTest, overlappingPersonsArePushedApartByTheirWeights) {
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

TEST_F(PersonMovesTest, aPersonHeldAtTheBorderLeavesTheWholePushToTheOtherAndChecksOnceAMillisecond) {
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

TEST_F(PersonMovesTest, aWalkingPersonShovesTheOtherAlongAndAWallAreaHoldsIt) {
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

TEST_F(PersonMovesTest, aPersonKnockedAwayIntoTheBorderDropsAndRebounds) {
    auto hero = person(heroLib, "1", 1, true);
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

TEST_F(PersonMovesTest, narrowedSceneBordersHoldPersonsAndAnUnknownControllerClassFallsBack) {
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

// ----- action sequences -----

// The labels a person plays (accepted label changes only).
std::shared_ptr<std::vector<std::string>> played(KGameSprite& s) {
    auto out = std::make_shared<std::vector<std::string>>();
    s.addEventListener(KGameSprite::EVENT_GOTOANDPLAYLABEL, [out, &s](pf::gpu::Event& e) {
        const std::string l = e.data().toString();
        if (s.getCurrLabel() == l && (out->empty() || out->back() != l)) out->push_back(l);
    });
    return out;
}

TEST_F(PersonMovesTest, aSequencePlaysItsLabelsInTurnWithLandingChangesAndSkipsMissingLabels) {
    struct Case {
        const char* text;
        std::vector<std::string> labels;  // the first labels played
        const char* landingAtStart;       // the landing label right after the start, "" none
    };
    const Case cases[] = {
        {"攻击;修改落地:击倒落地;攻击2", {"攻击", "攻击2", "待机"}, "击倒落地"},
        {"修改落地:击倒落地;攻击", {"攻击"}, "击倒落地"},
        {"缺失;攻击2", {"攻击2", "待机"}, ""},
        {"缺失;也缺失", {}, ""},
        {"攻击;防;攻击2", {"攻击", "防", "攻击2", "待机"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto hero = person(heroLib, "1");
        ASSERT_EQ(hero->getCurrLabel(), "待机");
        const auto labels = played(*hero);
        hero->gotoAndPlayAct(c.text);
        EXPECT_EQ(hero->f_label().value_or(""), c.landingAtStart);
        EXPECT_EQ(hero->getProperty("isModifyF_label").toBoolean(), std::string(c.landingAtStart) != "");
        for (int i = 0; i < 40; ++i) frame(66);
        labels->resize(std::min(labels->size(), c.labels.size()));
        EXPECT_EQ(*labels, c.labels);
        EXPECT_TRUE(hero->actArr.isNullish()) << "no step left";
        hero->dispose();
    }
}

TEST_F(PersonMovesTest, stepOptionsSetInvincibilitySpeedAfterimageAndBladeLightAndTheSpeedComesBack) {
    auto hero = person(heroLib, "1");
    hero->timeScale(0.8);
    // A skill plays it: invincibility holds while a skill runs.
    const Value skill = Value::object(
        {{"id", "连斩"}, {"cd", 1}, {"act", "攻击:无敌,速率:2,残像,残像透明度:0.5,残像采集间隔:80;攻击2:无敌:false,加速率:0.5"}});
    ASSERT_TRUE(hero->exeSo(skill));
    EXPECT_TRUE(hero->isNoUnderAttack);
    EXPECT_TRUE(hero->getProperty("isSkillWD").toBoolean());
    EXPECT_DOUBLE_EQ(hero->timeScale(), 2);
    EXPECT_TRUE(hero->isGhostRunning());
    EXPECT_DOUBLE_EQ(hero->getProperty("ghostAl").toNumber(), 0.5);
    EXPECT_EQ(hero->getProperty("ghostInterval").toInt32(), 80);
    for (int i = 0; i < 20 && hero->getCurrLabel() == "攻击"; ++i) frame(66);
    ASSERT_EQ(hero->getCurrLabel(), "攻击2");
    EXPECT_FALSE(hero->isNoUnderAttack);
    EXPECT_DOUBLE_EQ(hero->timeScale(), 1) << "2 × 0.5";
    EXPECT_DOUBLE_EQ(hero->getProperty("ghostAl").toNumber(), 1) << "each step starts from the default afterimage";
    // A new sequence brings back the speed from before the last one.
    hero->gotoAndPlayAct("攻击:残像类型:收缩,残像透明度:0.3,速率:3");
    EXPECT_DOUBLE_EQ(hero->timeScale(), 3);
    EXPECT_EQ(hero->getProperty("ghostObj").get("cxt").toString(), "ss");
    EXPECT_TRUE(hero->isGhostRunning());
    // So does clearing the skill's actions, which also puts the blade light back.
    hero->gotoAndPlayAct("攻击2:刀光:火焰刀光,速率:1.5");
    EXPECT_DOUBLE_EQ(hero->timeScale(), 1.5);
    EXPECT_FALSE(hero->getGlobalEffect("刀光").isNullish());
    hero->clearBufferAction();
    EXPECT_DOUBLE_EQ(hero->timeScale(), 0.8);
    EXPECT_TRUE(hero->getGlobalEffect("刀光").isNullish());
    // A speed that is no number is passed over.
    hero->gotoAndPlayAct("攻击:速率:快");
    EXPECT_DOUBLE_EQ(hero->timeScale(), 0.8);
}

TEST_F(PersonMovesTest, inTheAirAHoldingJumpWithALandingLabelStopsASequenceUnlessItChangesTheLanding) {
    auto hero = person(heroLib, "1");
    auto airborne = [&] {
        hero->_isHoleMovie = false;
        ASSERT_TRUE(hero->gotoAndPlayLabel("上跳").isObject());
        hero->jumpY(-200);
        hero->f_label(std::string("击倒落地"));
        ASSERT_TRUE(hero->isFly());
    };
    ASSERT_NO_FATAL_FAILURE(airborne());
    hero->gotoAndPlayAct("攻击");
    EXPECT_EQ(hero->getCurrLabel(), "上跳") << "no change of action in the air";
    EXPECT_TRUE(hero->kml->isMoveing) << "it falls";
    // A sequence that changes the landing goes on, and then holds in the air too.
    hero->kml->stopMove();
    ASSERT_NO_FATAL_FAILURE(airborne());
    hero->gotoAndPlayAct("修改落地:击飞落地;攻击");
    EXPECT_EQ(hero->f_label().value_or(""), "击飞落地");
    hero->startAct();
    EXPECT_EQ(hero->getCurrLabel(), "上跳");
    EXPECT_EQ(hero->actArr.length(), 1u) << "the step waits";
}

// ----- lane jumps -----

TEST_F(PersonMovesTest, aLaneJumpThatEndsInTheAirFallsOnceThePersonHangsStillAndTheWatchEndsOnTheFloor) {
    ASSERT_TRUE(scene->isJumpLine);
    auto hero = person(heroLib, "1");
    hero->contralStart();
    KContral::contral("y", hero, true);
    KContral::contral("y", hero, false);
    ASSERT_TRUE(hero->isJumpLineing);
    // Held still in the air up to the end of the jump.
    auto hang = [&] {
        for (int i = 0; i < 30 && hero->isJumpLineing; ++i) {
            hero->kml->stopMove();
            hero->jumpY(-150);
            frame();
        }
    };
    hang();
    ASSERT_FALSE(hero->isJumpLineing);
    EXPECT_EQ(hero->line(), 2);
    ASSERT_TRUE(hero->jumpLineLogic);
    EXPECT_TRUE(hero->jumpLineLogic->isWatchingFall());
    EXPECT_DOUBLE_EQ(hero->jumpY(), -150) << "no landing in the air";
    // Held (as by a hit-stop), nothing else would bring it down.
    hero->stop();
    EXPECT_FALSE(hero->kml->isMoveing);
    frame(50);
    frame(50);
    EXPECT_TRUE(hero->kml->isMoveing) << "hanging still for 50 ms, it falls";
    for (int i = 0; i < 60 && hero->jumpY() != 0; ++i) frame();
    EXPECT_DOUBLE_EQ(hero->jumpY(), 0);
    EXPECT_FALSE(hero->jumpLineLogic->isWatchingFall()) << "standing on the floor ends the watch";
    // A person disposed while its watch runs is watched no more.
    hero->jumpLineLogic->jump(1);
    hang();
    ASSERT_TRUE(hero->jumpLineLogic->isWatchingFall());
    hero->dispose();
    for (int i = 0; i < 5; ++i) frame(50);
}

TEST_F(PersonMovesTest, aPersonStandingOffItsLineAtTheFightsStartJumpsAcross) {
    auto hero = person(heroLib, "1");
    hero->setY(scene->line1 - 2);
    hero->fightStartJumpLine();
    EXPECT_FALSE(hero->isJumpLineing) << "2 off counts as on the line";
    hero->setY(scene->line1 - 10);
    hero->fightStartJumpLine();
    EXPECT_TRUE(hero->isJumpLineing);
    // Held by an action, the jump waits for the next return to idle.
    for (int i = 0; i < 30 && hero->isJumpLineing; ++i) frame();
    ASSERT_EQ(hero->line(), 2);
    ASSERT_TRUE(hero->gotoAndPlayLabel("攻击").isObject());
    hero->setY(scene->line2 - 10);
    hero->fightStartJumpLine();
    EXPECT_FALSE(hero->isJumpLineing);
    for (int i = 0; i < 30 && !hero->isJumpLineing; ++i) frame();
    EXPECT_TRUE(hero->isJumpLineing) << "after the attack";
}

// ----- the key state -----

TEST_F(PersonMovesTest, theKeyStateRecordWritesItsEightKeysAndNothingElse) {
    auto hero = person(heroLib, "1");
    const double hp = hero->hp;
    hero->setProperty("keyObj", Value::object({{"keyA", 1}, {"keyX", -1}, {"key_Y", true}, {"keyY", "up"},
                                                {"hp", 0}, {"isNoPush", true}}));
    const Value keys = hero->getProperty("keyObj");
    EXPECT_EQ(keys.get("keyA").toInt32(), 1);
    EXPECT_EQ(keys.get("keyX").toInt32(), -1);
    EXPECT_EQ(keys.get("key_Y").toInt32(), 1);
    EXPECT_EQ(keys.get("keyY").toInt32(), 0) << "a text is no key state";
    EXPECT_EQ(keys.get("keyB").toInt32(), 0);
    EXPECT_DOUBLE_EQ(hero->hp, hp) << "other members are not reached through the key record";
    EXPECT_FALSE(hero->isNoPush);
}

}  // namespace
