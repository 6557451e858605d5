// Hit points, armour, hit counters, death and revival of a game sprite.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SpriteFixture.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::Value;

// Follows hit points and armour through the calls that change them: modifyHP() moves both, sends
// the change as an event and leads to death, while recoveryBt() and revive() bring the sprite
// back. The tests set hp or maxHP directly to choose a starting point and then count events to see
// that something happened once and not twice. Combo and target memory run on the virtual clock, so
// those tests step just short of three seconds and then just past it.
class HitPointsTest : public SpriteFixture {};

// Every "eventModifyHp" the sprite sends, by its data.
std::shared_ptr<std::vector<double>> hpEvents(KGameSprite& s) {
    // The list is shared with the listener, which outlives this function and may still write to it
    // while the test reads.
    auto seen = std::make_shared<std::vector<double>>();
    s.addEventListener(KGameSprite::EVENT_MODIFY_HP,
                       [seen](pf::gpu::Event& e) { seen->push_back(e.data().toNumber()); });
    return seen;
}

TEST_F(HitPointsTest, modifyHPCapsGainsHonoursNoDieAndNeverTurnsAHealIntoDamage) {
    struct Case {
        double hp;
        bool noDie;
        double num;
        bool overflow;
        double hpAfter;
        std::vector<double> sent;
        bool dead;
    };
    // A heal reports what was really gained, so 90 + 20 sends 10. Damage reports the full amount:
    // -150 is sent even where the sprite stops at 1 and loses only 99.
    const Case cases[] = {
        {100, false, 20, false, 100, {}, false},      // full: nothing, no event
        {90, false, 20, false, 100, {10}, false},     // the gain stops at the maximum
        {100, true, -150, false, 1, {-150}, false},   // cannot die: stops at 1
        {100, false, -150, false, -50, {-150}, true}, // dies
        {100, false, 30, true, 130, {30}, false},     // overflow passes the maximum
        {130, false, 10, false, 130, {}, false},      // above the maximum a heal changes nothing
        {0, false, -10, false, 0, {}, false},         // dead hit points stay
        {100, false, 0, false, 100, {0}, false},      // a zero change is still announced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hp << " num " << c.num);
        auto s = sprite();
        // Written straight to the field, before the listener is added, so the starting value sends
        // no event of its own.
        s->hp = c.hp;
        s->isNoDie = c.noDie;
        auto sent = hpEvents(*s);
        // The third argument is the damage to the armour. NaN gives none of its own, and the last
        // argument lets a heal pass the maximum.
        s->modifyHP(c.num, Value::null(), KGameSprite::NaN, Value::null(), c.overflow);
        EXPECT_EQ(s->hp, c.hpAfter);
        EXPECT_EQ(*sent, c.sent);
        EXPECT_EQ(s->isDie, c.dead);
    }
}

TEST_F(HitPointsTest, aHealAboveTheMaximumLeavesTheArmourAlone) {
    auto s = sprite();
    s->setBatiNum(50);
    s->modifyHP(40, Value::null(), KGameSprite::NaN, Value::null(), true);
    // At 140 of 100 this heal changes nothing, and its positive number must not reach the armour
    // either, which stays at 50.
    s->modifyHP(10);
    EXPECT_EQ(s->hp, 140);
    EXPECT_EQ(s->batiNum, 50);
}

TEST_F(HitPointsTest, theArmourCapLosesTheDecayPerBreakAndIsSpentUnderTenPercent) {
    struct Case {
        int decay, breaks;
        double armour;
        bool broken;
    };
    // The cap is 100 less decay times breaks. 30 × 3 leaves 10, exactly ten percent, which still
    // holds; 30 × 4 would be -20, so the armour is 0 and counts as broken.
    const Case cases[] = {
        {1, 0, 100, false}, {30, 0, 100, false}, {30, 3, 10, false}, {30, 4, 0, true}, {1, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "decay " << c.decay << " breaks " << c.breaks);
        auto s = sprite();
        s->setBatiNum(100);
        EXPECT_EQ(s->maxBatiNum, 100);
        s->batiDecay(c.decay);
        s->batiDisableNum(c.breaks);
        // Decay and breaks only take effect when the armour is refilled, so they are set before
        // this call.
        s->recoveryBt();
        EXPECT_EQ(s->batiNum, c.armour);
        EXPECT_EQ(s->batiBroken(), c.broken);
    }
}

TEST_F(HitPointsTest, damageBreaksTheArmourCountsTheBreakAndRecoveryRefillsTheSmallerCap) {
    auto s = sprite();
    s->maxHP = 1000;
    s->hp = 1000;
    // The argument is a percentage of maxHP, so maxHP has to be set first; with the default of 100
    // the armour would be 10 and not 100.
    s->setBatiNum(10);  // 10 % of 1000
    int disabled = 0, enabled = 0;
    s->addEventListener(KGameSprite::EVENT_BATI_DISABLE, [&](pf::gpu::Event&) { ++disabled; });
    s->addEventListener(KGameSprite::EVENT_BATI_ENABLE, [&](pf::gpu::Event&) { ++enabled; });
    // With no armour damage given, the armour loses what the hit points lose: 100 - 40 = 60, and
    // the next 70 breaks it.
    s->modifyHP(-40);
    EXPECT_EQ(s->batiNum, 60);
    EXPECT_TRUE(s->isRigidBody());
    s->modifyHP(-70);
    EXPECT_TRUE(s->batiBroken());
    EXPECT_EQ(s->batiDisableNum(), 1);
    // Although 500 is aimed at the armour itself, it is already broken, so the break is not
    // counted a second time.
    s->modifyHP(-10, Value::null(), -500);  // a broken armour takes nothing more
    EXPECT_EQ(s->batiDisableNum(), 1);
    s->recoveryBt();
    // One break at the default decay of 1 takes the refill from 100 down to 99.
    EXPECT_EQ(s->batiNum, 99);
    EXPECT_FALSE(s->batiBroken());
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(enabled, 1);
    // Zero means no armour at all and not a broken one: batiNum returns to NaN, as on a new
    // sprite.
    s->setBatiNum(0);
    EXPECT_TRUE(s->btl.isNullish());
    EXPECT_TRUE(std::isnan(s->batiNum));
}

// A sprite that counts the defeat rewards it pays.
struct Rewarded : KGameSprite {
    int paid = 0;
    void dieShowProp() override { ++paid; }
};

TEST_F(HitPointsTest, deathPaysTheRewardsOnceHoweverOftenItIsReported) {
    // Built directly and without a library, because the subclass has to be the object that dies.
    auto s = std::make_shared<Rewarded>();
    int died = 0;
    s->addEventListener(KGameSprite::EVENT_DIE, [&](pf::gpu::Event&) { ++died; });
    s->modifyHP(-200);
    // Death is reported again by die() and by more damage, as may happen when several hits land
    // together. The rewards and the event must not follow again.
    s->die();
    s->die();
    s->modifyHP(-10);
    EXPECT_TRUE(s->isDie);
    EXPECT_EQ(s->paid, 1);
    EXPECT_EQ(died, 1);
}

TEST_F(HitPointsTest, revivalRestoresAFullSpriteThatCannotBeHitAtOnce) {
    auto s = sprite();
    s->revive();  // alive: nothing
    EXPECT_FALSE(s->isNoUnderAttack);
    s->setBatiNum(50);
    s->modifyHP(-300);
    ASSERT_TRUE(s->isDie);
    // Listening starts after the death, so only the event of the revival is recorded.
    auto sent = hpEvents(*s);
    s->revive();
    EXPECT_FALSE(s->isDie);
    EXPECT_EQ(s->hp, 100);
    // The gain is counted from 1 hit point, 100 - 1 = 99, and not from the -200 the sprite died
    // with.
    EXPECT_EQ(*sent, std::vector<double>{99});
    EXPECT_EQ(s->batiNum, 50);
    EXPECT_TRUE(s->isNoUnderAttack);
    EXPECT_TRUE(s->isCheckBorder);
}

TEST_F(HitPointsTest, hitsDealtFormOneComboUntilThreeSecondsPassWithoutAHit) {
    auto a = sprite("a"), b = sprite("b");
    int cancelled = 0, attacks = 0;
    a->addEventListener("EVENT_CANCEL_COMBO", [&](pf::gpu::Event&) { ++cancelled; });
    a->addEventListener("EVENT_ATTACK", [&](pf::gpu::Event&) { ++attacks; });
    auto wait = [&](double ms) {
        // Time passes in steps of 100 ms, so timers run as they would over many frames and not in
        // one jump.
        for (double t = 0; t < ms; t += 100) frame(100);
    };
    a->addAttackHitNum(b.get(), Value::object());
    wait(2000);
    a->addAttackHitNum(b.get(), Value::object());
    // 4500 ms have passed since the first hit but only 2500 since the second. The combo still
    // stands because each hit starts the three seconds anew.
    wait(2500);
    Value book = a->addAttackHitNum(b.get(), Value::object());
    EXPECT_EQ(a->attackHitNum, 3);
    // The returned book is keyed by the target object and holds one entry per hit.
    EXPECT_EQ(book.get(Value(std::static_pointer_cast<pf::Host>(b))).asArray()->length(), 3u);
    wait(2900);
    EXPECT_EQ(cancelled, 0);
    // 2900 + 200 = 3100 ms since the last hit, just past the limit.
    wait(200);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(a->attackHitNum, 0);
    a->addAttackHitNum(b.get(), Value::object());
    EXPECT_EQ(a->attackHitNum, 1);
    // The attack event counts every hit, also across the cancelled combo: three before it and one
    // after.
    EXPECT_EQ(attacks, 4);
}

TEST_F(HitPointsTest, theLastHitTargetCountsWhileOnStageAndAliveAndIsForgottenAfterThreeSeconds) {
    auto a = sprite("a"), b = sprite("b");
    auto stage = std::make_shared<pf::gpu::Stage>(1280, 640);
    stage->addChild(scene);
    a->currHited(b);
    // The target is remembered at once but does not count until it is on the stage.
    EXPECT_FALSE(a->isCurrHited()) << "off the stage";
    scene->addGameSprite(b, 1);
    scene->flushDepth();
    EXPECT_TRUE(a->isCurrHited());
    b->isDie = true;
    EXPECT_FALSE(a->isCurrHited());
    // A dead target is passed over but not forgotten: alive again, it is still the one returned by
    // currHited().
    b->isDie = false;
    // 29 steps make 2900 ms, inside the three seconds. The frame of 200 after them brings it to
    // 3100.
    for (int i = 0; i < 29; ++i) frame(100);
    EXPECT_EQ(a->currHited(), b);
    frame(200);
    EXPECT_EQ(a->currHited(), nullptr);
}

TEST_F(HitPointsTest, hitsReceivedAreCountedPerAttacker) {
    auto a = sprite("a"), b = sprite("b");
    // All four hits come from one attacker, so the total and the list kept under that attacker
    // must agree.
    for (int i = 0; i < 4; ++i) b->addHitNum(a.get(), Value::object());
    EXPECT_EQ(b->hitNum, 4);
    EXPECT_EQ(b->hitNumCatch.get(Value(std::static_pointer_cast<pf::Host>(a))).asArray()->length(), 4u);
}

}  // namespace
