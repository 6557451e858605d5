// The combat effects on game sprites in a scene on the virtual clock: the
// damage step with a damage plug-in, the lasting-effect logic (rows,
// stuns, kept and repeated effect clips, queries), the armour meter, the
// hit-stop sequence, the fire trail and a plain fighter's hit through the
// scene's hit pass. The effect library of the effect folder is a small one
// written by the movie-library builder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/combat/BatiLogic.h"
#include "fight/combat/ExecBufferLogic.h"
#include "fight/combat/HitEffectLogic.h"
#include "fight/hud/RoleInfo.h"
#include "fight/sprite/FireEffectLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Event.h"
#include "platform/runtime/Vibrator.h"

namespace {

using pf::Value;

// Thirty frames make a second. The frame counts in the tests below are chosen to fall just before
// or just after a time limit.
constexpr double kFrameMs = 1000.0 / 30;

class CombatTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // Fixes the random draws, so that a run of these tests can be repeated.
        Util::setRandomSeed(11);
        buildContentTables();
        RoleInfo::dispose();
        // Holds only the clips the tests name. There is deliberately no \"防御\" clip, since the
        // clash test needs a name that is not found.
        pf::test::KmcBuilder effect("effect");
        effect.symbol("打击效果").frames(6);
        effect.symbol("刀打击效果").frames(6);
        effect.symbol("空Buffer效果").frames(1);
        effect.symbol("毒").frames(4);
        effect.symbol("冰").frames(4).label("开始", 0, 2).label("销毁", 2, 4);
        effect.symbol("特效火").frames(4).layer({pf::test::KmcBuilder::key("img_fire").at(-8, -8).span(4)});
        effect.picture("atlas", "img_fire", 16, 16, 0xFFFF6600);
        writeApp("res/effect/effect.kmc", effect.bytes());
        // The load is queued, started and then settled; the clips can be looked up only after
        // that, which the assertion below makes sure of.
        assets().addLoad("effect.kmc", Value("effect"));
        assets().loadStart();
        settle();
        ASSERT_FALSE(assets().getLibObj("effect.kmc").isNullish());
        target = sprite("target");
        attacker = sprite("attacker");
        scene->addGameSprite(attacker, 1);
        scene->addGameSprite(target, 1);
        attacker->setX(500);
        target->setX(560);
        attacker->setFloorY(600);
        target->setFloorY(600);
        attacker->group("a");
        target->group("b");
        // Only the current hit points are set. The maximum stays at its default of 100, against
        // which the rows with a percentage, factor or divisor are read.
        target->hp = 50;
        attacker->hp = 10;
        scene->flushDepth();
    }
    void TearDown() override {
        // The plug-in table, the hit-kill switch, the running hit-stops and the role totals are
        // global and would reach into the next test. The sprites are released before the base
        // fixture takes the scene down.
        Util::pluginObj() = Value::object();
        Util::isHitkill = false;
        HitEffectLogic::dispose();
        RoleInfo::dispose();
        target.reset();
        attacker.reset();
        SpriteFixture::TearDown();
    }
    // The damage plug-in answers this result for every hit.
    void plugin(const Value& result) {
        // Each hit gets its own copy of the result, so a change made to it by the damage step
        // cannot carry over to the next hit.
        Util::pluginObj().set("underAttack", Value(pf::Fn::make([result](const Value&, const Value&) {
                                  return Util::clone(result);
                              })));
    }
    void pluginHp(const Value& hp) { plugin(Value::object({{"hp", hp}})); }
    // h_o holds the keys of the hitting side, such as dape, oi or nhc, and u_o those of the side
    // that is hit. The default arguments are evaluated at every call, so two hits never share an
    // object.
    Value hit(const Value& h_o = Value::object(), const Value& u_o = Value::object()) {
        return Value::object({{"h_o", h_o},
                              {"gs", Value(std::static_pointer_cast<pf::Host>(attacker))},
                              {"p", Value::object({{"x", 560}, {"y", 500}})},
                              {"u_o", u_o}});
    }
    // Runs a row first because the sprite's runner is made on demand. The row's only purpose is to
    // have one to return.
    ExecBufferLogic& ebl(KGameSprite& s) {
        s.execBuffer(Value::object({{"var", "名字"}, {"val", "0"}}));
        auto* runner = dynamic_cast<ExecBufferLogic*>(s.bufferRunner().get());
        EXPECT_TRUE(runner);
        return *runner;
    }
    // Holds an effect on s for 60 s with the given option keys.
    void keep(KGameSprite& s, const Value& property, double color = ExecBufferLogic::kNoTint, double speed = 1) {
        // A count of 0 means one clip held for the whole time, not a repeated one. 60 seconds
        // outlast any test, so the effect ends only if something ends it.
        s.playEffectLogic(Value("effect.kmc"), "毒", 0, 60000, speed, color, property);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(kFrameMs);
    }
    std::shared_ptr<KGameSprite> target, attacker;
};

// ----- the damage step -----

TEST_F(CombatTest, thePluginsHitPointsAreScaledAndNeverLessThanOneOrNaN) {
    struct Case {
        Value hp;
        double numScale, change;
        bool crit;
    };
    // The sign is kept and a fraction grows to a whole point: -0.4 becomes -1 and 0.5 becomes 1,
    // while 0 stays 0. Text that is no number counts as 0, and a NaN scale as 1. A hit is critical
    // when its scale is above 1.
    const Case cases[] = {
        {Value(-10), 1, -10, false},          {Value(-10), 3, -30, true},     {Value(-0.4), 1, -1, false},
        {Value(0), 1, 0, false},              {Value(0.5), 1, 1, false},      {Value("十"), 1, 0, false},
        {Value(-10), KGameSprite::NaN, -10, false}, {Value(-10), 2, -20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp.toString() << " x " << c.numScale);
        target->hp = 50;
        pluginHp(c.hp);
        const Value ret = target->underAttackModifyHPLogic(attacker.get(), hit(), c.numScale);
        ASSERT_TRUE(ret.isObject());
        EXPECT_EQ(target->hp, 50 + c.change);
        EXPECT_EQ(ret.get("isCrit").toBoolean(), c.crit);
        EXPECT_EQ(ret.get("hitType").toNumber(), 0);
        // A NaN in the hit points would spoil every later sum and comparison, so it must not get
        // in.
        EXPECT_FALSE(std::isnan(target->hp));
    }
}

TEST_F(CombatTest, lifestealHealsTheAttackerByTheShareOfTheFinalDamage) {
    struct Case {
        Value dape;
        double healed;
    };
    // 30 percent of 50 damage heals 15. A missing, zero or unreadable share heals the full 50, and
    // without the dape key nothing is healed.
    const Case cases[] = {{Value("吸血:30"), 15}, {Value("吸血"), 50}, {Value("吸血:0"), 50},
                          {Value("吸血:多"), 50}, {Value::null(), 0}};
    pluginHp(Value(-50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dape.toString());
        // 100 lets the target survive the full 50, so the heal is reckoned from damage that was
        // really taken.
        target->hp = 100;
        attacker->hp = 10;
        const Value h_o = c.dape.isNullish() ? Value::object() : Value::object({{"dape", c.dape}});
        target->underAttackModifyHPLogic(attacker.get(), hit(h_o));
        EXPECT_EQ(attacker->hp, 10 + c.healed);
        EXPECT_EQ(target->hp, 50);
    }
}

TEST_F(CombatTest, keptDefenceDividesAndKeptAttackMultipliesTheDamage) {
    struct Case {
        Value defence, attack;
        double change;
    };
    // Both factors apply to the same hit: 10 × 3 / 2 = 15. Zero, text and negative values fall
    // back to no change, which also avoids a division by zero.
    const Case cases[] = {
        {Value(2), Value(3), -15}, {Value(2), Value::null(), -5}, {Value::null(), Value(3), -30},
        // A factor that is no positive number is ignored.
        {Value(0), Value(3), -30}, {Value("强"), Value(-1), -10},
    };
    pluginHp(Value(-10));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.defence.toString() << " " << c.attack.toString());
        // New sprites for each case: the kept effects last 60 seconds and would still be in force
        // in the next one.
        auto t = sprite("t");
        auto a = sprite("a");
        scene->addGameSprite(t, 1);
        scene->addGameSprite(a, 1);
        if (!c.defence.isNullish()) keep(*t, Value::object({{"防御力", c.defence}}));
        if (!c.attack.isNullish()) keep(*a, Value::object({{"攻击力", c.attack}}));
        t->underAttackModifyHPLogic(a.get(), hit());
        EXPECT_EQ(t->hp, 100 + c.change);
    }
}

TEST_F(CombatTest, blockingCutsDamageToAFifthButNeverAHeal) {
    struct Case {
        double hp;
        std::string breakOi;
        int hitType;
        double change;
    };
    // A block leaves a fifth, 10 / 5 = 2. An attack that breaks level 2 goes through a guard of
    // level 1 and does the full 10. Heals, and damage of kind 1, are not cut at all.
    const Case cases[] = {{-10, "", 0, -2}, {-10, "破防:2", 0, -10}, {10, "", 0, 10}, {-10, "", 1, -10}};
    const Value guard = Value::object({{"type", 1}, {"oi", "防御:1"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " " << c.breakOi << " kind " << c.hitType);
        target->hp = 50;
        pluginHp(Value(c.hp));
        const Value h_o = c.breakOi.empty() ? Value::object() : Value::object({{"oi", c.breakOi}});
        // The guard is cloned for each case, so nothing the step writes into it can influence the
        // next.
        target->underAttackModifyHPLogic(attacker.get(), hit(h_o, Util::clone(guard)), 1, c.hitType);
        EXPECT_DOUBLE_EQ(target->hp, 50 + c.change);
    }
}

TEST_F(CombatTest, ignoredHitsChangeNothingAndCountedHitsShowTheirCount) {
    pluginHp(Value(-1));
    // The two ways to have a hit ignored sit in different places: isNoHitCheck on the hit itself,
    // nhc among the hitting side's keys. Either one ends the step before the hit is counted.
    Value ignored = hit();
    ignored.set("isNoHitCheck", Value(true));
    EXPECT_TRUE(target->underAttackModifyHPLogic(attacker.get(), ignored).isNullish());
    EXPECT_TRUE(target->underAttackModifyHPLogic(attacker.get(), hit(Value::object({{"nhc", true}}))).isNullish());
    EXPECT_EQ(target->hitNum, 0);
    EXPECT_EQ(target->hp, 50);
    // Without a plug-in there is no result and no damage, yet the hit still counts for both
    // sprites. Counting therefore comes before the question for damage.
    Util::pluginObj() = Value::object();
    EXPECT_TRUE(target->underAttackModifyHPLogic(attacker.get(), hit()).isNullish());
    EXPECT_EQ(target->hitNum, 1);
    EXPECT_EQ(attacker->attackHitNum, 1);
    EXPECT_EQ(target->hp, 50);
    const auto hitTexts = [&] {
        int n = 0;
        for (const auto& t : scene->effectTexts) n += t.str.starts_with("hit") ? 1 : 0;
        return n;
    };
    // These are the second and third hit, still without a text. The fourth is the first to show
    // its count, as hit4.
    target->underAttackModifyHPLogic(attacker.get(), hit());
    target->underAttackModifyHPLogic(attacker.get(), hit());
    EXPECT_EQ(hitTexts(), 0);
    target->underAttackModifyHPLogic(attacker.get(), hit());
    EXPECT_EQ(scene->effectTexts.back().str, "hit4");
    target->underAttackModifyHPLogic(attacker.get(), hit(), 1, 1);  // a tick is not counted
    EXPECT_EQ(target->hitNum, 4);
}

TEST_F(CombatTest, hitKillModeSparesThePlayersSideAndResultRowsStartWhereTheirTypeSays) {
    Util::isHitkill = true;
    // No plug-in is set at this point, so the death comes from the hit-kill switch alone.
    target->underAttackModifyHPLogic(attacker.get(), hit());
    EXPECT_TRUE(target->isDie);
    auto friendOfPlayer = sprite("f");
    scene->addGameSprite(friendOfPlayer, 1);
    // Group -1 counts as the player's side: the plug-in's 5 points are taken, 100 to 95, and the
    // switch does not kill.
    friendOfPlayer->group("-1");
    pluginHp(Value(-5));
    friendOfPlayer->underAttackModifyHPLogic(attacker.get(), hit());
    EXPECT_EQ(friendOfPlayer->hp, 95);
    Util::isHitkill = false;
    // A result without hp changes nothing itself; its rows still start.
    plugin(Value::object({{"buffer", Value::array({Value::object({{"var", "hp"}, {"val", "-3"}, {"type", "2"}}),
                                                   Value::object({{"var", "hp"}, {"val", "-4"}})})}}));
    friendOfPlayer->underAttackModifyHPLogic(attacker.get(), hit());
    // The row without a type runs on the sprite that was hit, 95 - 4 = 91. The row of type 2 runs
    // on the attacker, 10 - 3 = 7.
    EXPECT_EQ(friendOfPlayer->hp, 91);
    EXPECT_EQ(attacker->hp, 7);
}

TEST_F(CombatTest, roleTotalsCountOnlySpritesWithAnAIAndTheStepMakesNone) {
    RoleInfo::getInstance().setUser(attacker);
    pluginHp(Value(-10));
    target->underAttackModifyHPLogic(attacker.get(), hit());
    // The target's ai is still null, so its damage is left out of the total. The next line makes
    // sure that the step only looked and did not create an AI.
    EXPECT_EQ(RoleInfo::getInstance().attackNum, 0);
    EXPECT_TRUE(target->ai.isNullish());
    target->ai = Value::object({{"noAI", false}});
    target->underAttackModifyHPLogic(attacker.get(), hit());
    // The total keeps the sign of the change: damage of 10 is added as -10.
    EXPECT_EQ(RoleInfo::getInstance().attackNum, -10);
    target->ai = Value::object({{"noAI", true}});
    target->underAttackModifyHPLogic(attacker.get(), hit());
    EXPECT_EQ(RoleInfo::getInstance().attackNum, -10);
}

TEST_F(CombatTest, anAttackersArmourChanceLetsItsHitsThroughArmour) {
    // The two ends of the range make the draw certain, so the test does not depend on the random
    // seed.
    for (double chance : {0.0, 100.0}) {
        target->isRigidBody(true);
        attacker->randHitNoRighdBody = chance;
        target->underAttackModifyHPLogic(attacker.get(), hit());
        EXPECT_EQ(target->isRigidBody(), chance == 0) << chance;
    }
}

TEST_F(CombatTest, dueClipsShowAtTheHitPointFromTheBoxesClipOrANamedLibrary) {
    auto km = KMovieClip::create(assets().getLibObj("effect.kmc"), "毒");
    // A list parted by semicolons. A bare name is looked up in the library of the clip given as
    // km; a name with a prefix, as in effect:毒, in the library of that name. Of the four entries
    // only the one with an unknown library drops out.
    const Value u_o = Value::object({{"due", "毒;无此库:毒;冰;effect:毒"}, {"duaa", 0.5},
                                     {"km", Value(std::static_pointer_cast<pf::Host>(km))}});
    auto* layer = target->parent();
    ASSERT_TRUE(layer);
    const int before = layer->numChildren();
    target->playEffectDUE(u_o, Value::object({{"x", 570}, {"y", 480}}));
    // The unloaded library shows nothing; the other three do.
    ASSERT_EQ(layer->numChildren(), before + 3);
    // The newest child is the last one, here the clip of the last entry. Its alpha comes from
    // duaa.
    auto last = layer->getChildAt(layer->numChildren() - 1);
    EXPECT_EQ(last->x(), 570);
    EXPECT_EQ(last->alpha(), 0.5);
}

// ----- lasting-effect rows -----

TEST_F(CombatTest, hitPointRowsReadTheirValueAgainstTheMaximum) {
    struct Case {
        const char* val;
        double change;
    };
    // Amounts that are no finite number change nothing.
    const Case cases[] = {{"10%", 10}, {"-5%", -5}, {"*0.5", 50}, {"/4", 25}, {"7", 7},
                          {"三", 0},   {"/0", 0},   {"*多", 0},   {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.val);
        // From 40 the largest gain, 50, ends at 90, below the maximum of 100, so no ceiling can
        // hide a wrong amount.
        target->hp = 40;
        target->execBuffer(Value::object({{"var", "hp"}, {"val", c.val}}));
        EXPECT_EQ(target->hp, 40 + c.change);
    }
    // The sign and the number are returned apart; the division by zero in the table above is thus
    // caught when the row is applied, not by the sign.
    const Value parsed = ExecBufferLogic::checkValByString(Value("/4"));
    EXPECT_EQ(parsed.get("fuhao").toString(), "/");
    EXPECT_EQ(parsed.get("num").toNumber(), 4);
}

TEST_F(CombatTest, rowsRepeatByTheirCountAndLastTheirTimeOnTheEngineClock) {
    ExecBufferLogic& logic = ebl(*target);
    target->hp = 50;
    // Three runs, the first at once and the others a second apart, at 1000 and 2000 ms.
    target->execBuffer(Value::object({{"id", "毒"}, {"var", "hp"}, {"val", "-1"}, {"num", 3}, {"numTime", 1000}}));
    EXPECT_EQ(target->hp, 49);
    // 29 frames are 967 ms, just before the second run. The two frames after them reach 1033 ms,
    // and 32 more 2100 ms, past the third.
    frames(29);
    EXPECT_EQ(target->hp, 49);
    frames(2);
    EXPECT_EQ(target->hp, 48);
    frames(32);
    EXPECT_EQ(target->hp, 47);
    EXPECT_TRUE(logic.delayIdCatch().empty());
    frames(60);
    EXPECT_EQ(target->hp, 47);
    // A held value lasts its time; a second of its name replaces it.
    target->execBuffer(Value::object({{"id", "甲"}, {"var", "护甲"}, {"numTime", 5000}}));
    frames(60);
    // Starts at 2000 ms and so ends at 7000. The first row's timer still falls due at 5000 and
    // must not remove the value that took its place.
    target->execBuffer(Value::object({{"id", "乙"}, {"var", "护甲"}, {"numTime", 5000}}));
    EXPECT_EQ(target->getBufferCatchObj().get("护甲").get("id").toString(), "乙");
    // 160 frames since the first row make 5333 ms. The 60 frames further down bring it to 7333 ms,
    // past the second row's end.
    frames(100);  // past the first one's end
    EXPECT_EQ(target->getBufferCatchObj().get("护甲").get("id").toString(), "乙");
    frames(60);
    EXPECT_TRUE(target->getBufferCatchObj().get("护甲").isNullish());
}

TEST_F(CombatTest, aNonOverlyingRowCancelsTheEarlierCopysRepeatOnly) {
    ExecBufferLogic& logic = ebl(*target);
    const Value row = Value::object({{"id", "毒"}, {"var", "hp"}, {"val", "-1"}, {"num", 3}, {"numTime", 1000}});
    target->execBuffer(row);
    target->execBuffer(row);
    EXPECT_EQ(logic.delayIdCatch().size(), 2u);
    Value single = Util::clone(row);
    single.set("overlying", Value("false"));
    // Two copies are waiting. This one cancels one of them and adds itself, which leaves two;
    // cancelling both would leave one, cancelling none would leave three.
    target->execBuffer(single);
    EXPECT_EQ(logic.delayIdCatch().size(), 2u);
}

TEST_F(CombatTest, aShorterStunNeverCutsALongerOneAndResistanceKeepsStunsOff) {
    ExecBufferLogic& logic = ebl(*target);
    logic.xuanyun(3000);
    // 31 frames use up 1033 ms and leave 1967 of the first stun. 1500 is less and is refused; 2000
    // is more and takes over, although it is shorter than the original 3000.
    frames(31);
    logic.xuanyun(1500);
    EXPECT_EQ(logic.bufferObj.get("眩晕").get("time").toNumber(), 3000);
    logic.xuanyun(2000);
    EXPECT_EQ(logic.bufferObj.get("眩晕").get("time").toNumber(), 2000);
    // A stun row without a time stuns for a second.
    auto other = sprite("o");
    // A resistance of 100 makes the refusal certain, with no random draw to consider.
    other->mcObj().get("property").set("other", Value("眩晕抗性:100"));
    other->execBuffer(Value::object({{"var", "眩晕"}}));
    auto* resistant = dynamic_cast<ExecBufferLogic*>(other->bufferRunner().get());
    ASSERT_TRUE(resistant);
    EXPECT_TRUE(resistant->bufferObj.isNullish());
}

TEST_F(CombatTest, effectQueriesFindTheNewestAndImmunityComparesWholeNames) {
    keep(*target, Value::object({{"防御力", 2}, {"免疫", "火焰|冰"}}));
    keep(*target, Value::object({{"防御力", 4}}));
    ExecBufferLogic& logic = ebl(*target);
    // Both effects carry the key; the one started last, with 4, is returned.
    EXPECT_EQ(logic.checkKeep("防御力").get("property").get("防御力").toNumber(), 4);
    EXPECT_TRUE(logic.checkKeep("攻击力").isNullish());
    EXPECT_TRUE(logic.immune("火焰"));
    EXPECT_TRUE(logic.immune("冰"));
    // A plain substring search would find 火 inside 火焰; the names parted by the bar must match as a
    // whole.
    EXPECT_FALSE(logic.immune("火"));
    // This query goes by the name of the running clip. Both effects play 毒, while 冰 is only named
    // in the immunity list.
    EXPECT_TRUE(target->getIsBufferIng("毒"));
    EXPECT_FALSE(target->getIsBufferIng("冰"));
    // An effect whose property the sprite is immune to does not touch it.
    keep(*target, Value::object({{"属性", "火焰"}, {"行走速率", 0.2}}));
    EXPECT_EQ(target->walkScale(), 1);
}

TEST_F(CombatTest, repeatedEffectsTintAtTheirFirstShowAndKeptEffectsSetTheWalkingRate) {
    target->playEffectLogic(Value("effect.kmc"), "毒", 3, 1000, 1, 0xFF0000, Value::object({{"属性", "毒"}}));
    EXPECT_EQ(target->color(), 0xFF0000);
    EXPECT_TRUE(target->checkKeepProperty("毒"));
    // Three shows of 1000 ms end at 3000 ms. 85 frames are 2833 ms, still tinted; ten more make
    // 3167 ms, and both the tint and the property are gone.
    frames(85);
    EXPECT_EQ(target->color(), 0xFF0000);
    frames(10);
    EXPECT_EQ(target->color(), ExecBufferLogic::kNoTint);
    EXPECT_FALSE(target->checkKeepProperty("毒"));
    // Rates of two kept effects: the oldest remaining one decides.
    target->playEffectLogic(Value("effect.kmc"), "毒", 0, 2000, 1, ExecBufferLogic::kNoTint,
                            Value::object({{"属性", "慢"}, {"行走速率", 0.5}}));
    target->playEffectLogic(Value("effect.kmc"), "冰", 0, 1000, 1, ExecBufferLogic::kNoTint,
                            Value::object({{"属性", "冻"}, {"行走速率", 0.8}}));
    // While both run, the rate of the one started later holds. It ends after 1000 ms and the 0.5
    // of the remaining one comes back, until that ends at 2000 ms.
    EXPECT_EQ(target->walkScale(), 0.8);
    frames(31);
    EXPECT_EQ(target->walkScale(), 0.5);
    frames(31);
    EXPECT_EQ(target->walkScale(), 1);
    // A bare rate leaves walking alone.
    keep(*target, Value::object({{"行走速率", Value::null()}}));
    EXPECT_EQ(target->walkScale(), 1);
    // Cancelling a property ends its effects and clears the mark.
    keep(*target, Value::object({{"属性", "冻"}, {"沉默", Value::null()}}));
    // The key alone silences, even with a null value. The walking rate above is different: it
    // needs a number.
    EXPECT_TRUE(target->isSilent());
    ebl(*target).cancelProperty("冻");
    EXPECT_FALSE(target->checkKeepProperty("冻"));
    EXPECT_FALSE(target->isSilent());
}

TEST_F(CombatTest, lentArmourRaisesTheMeterAndItsBreakGivesTheOwnSettingBack) {
    target->maxHP = 1000;
    target->hp = 1000;
    // The meter is a percentage of the maximum hit points: 30 gives 300 of 1000, and the lent 50
    // gives 500.
    target->setBatiNum(30);
    keep(*target, Value::object({{"霸体", 50}}));
    EXPECT_EQ(target->maxBatiNum, 500);
    // 600 exceeds the 500 on the meter, so this one blow breaks the armour. The sprite itself
    // survives with 400 hit points.
    target->modifyHP(-600);
    EXPECT_EQ(target->maxBatiNum, 300);
    EXPECT_EQ(target->srcBtNum, 30);
    // The break ended the effect that lent the armour.
    EXPECT_TRUE(ebl(*target).delayIdCatch().empty());
}

// ----- the armour meter -----

TEST_F(CombatTest, theArmourBreaksWithShakeAndVibrationThenRefillsToTheLowerCeiling) {
    // The desktop vibrator records its requests across tests, and the check below expects exactly
    // one.
    pf::Vibrator::desktop().clear();
    RoleInfo::getInstance().setUser(target);
    target->maxHP = 1000;
    target->hp = 1000;
    target->setBatiNum(10);
    BatiLogic* meter = target->batiLogic();
    ASSERT_TRUE(meter);
    std::vector<double> changes;
    target->addEventListener(KGameSprite::EVENT_MODIFY_BATI, [&](pf::gpu::Event& e) { changes.push_back(e.data().toNumber()); });
    // 10 percent of 1000 is a meter of 100, and a loss of 30 leaves 70. The meter goes on the
    // clock only for a refill, so after a plain loss it is still off it.
    target->modifyHP(-30);
    EXPECT_EQ(target->batiNum, 70);
    EXPECT_EQ(changes.back(), -30);
    EXPECT_FALSE(meter->isOnClock());
    target->modifyHP(-150);
    EXPECT_TRUE(target->batiBroken());
    EXPECT_EQ(target->batiNum, 0);
    EXPECT_EQ(target->batiDisableNum(), 1);
    EXPECT_GT(scene->currShakeNum(), 0);
    EXPECT_EQ(pf::Vibrator::desktop().requests(), std::vector<double>{200});
    target->modifyHP(-10);  // broken: nothing more
    EXPECT_EQ(target->batiDisableNum(), 1);
    // 140 frames are 4667 ms and fall short of the recovery at 5000 ms; the next 20 reach 5333 ms.
    frames(140);
    EXPECT_TRUE(target->batiBroken());
    frames(20);  // the delayed recovery at 5000 ms
    EXPECT_TRUE(meter->isOnClock());
    frames(160);  // the refill takes batiRtime
    EXPECT_FALSE(target->batiBroken());
    // One point below the 100 it started with: a break lowers the ceiling to which the meter
    // refills.
    EXPECT_EQ(target->batiNum, 99);
}

TEST_F(CombatTest, aPausedRefillCountsOnlyTheTimeAfterItsWait) {
    target->maxHP = 1000;
    target->hp = 1000;
    target->setBatiNum(10);
    BatiLogic* meter = target->batiLogic();
    meter->modifyNum(-50);
    meter->stop(3000);
    frames(30);
    // Asked for at 1000 ms, within the wait of 3000. The request is not lost, but nothing refills
    // before the wait is over: 89 frames, or 2967 ms, still show 50.
    meter->startRecover();
    frames(59);
    EXPECT_EQ(target->batiNum, 50);
    frames(3);  // 3000 ms after the stop: one frame's worth at most
    EXPECT_GT(target->batiNum, 50);
    // The refill gives 100 points in 5000 ms, so two frames bring about 1.3. Had the time since
    // the request at 1000 ms been counted, the meter would have jumped by about 41.
    EXPECT_LT(target->batiNum, 50 + 100.0 / 5000 * 2 * kFrameMs + 1e-9);
}

TEST_F(CombatTest, theLastBreakStaysBrokenForGoodAndStillReportsTheChange) {
    target->maxHP = 1000;
    target->hp = 1000;
    target->setBatiNum(10);
    target->batiDecay(10);
    // Nine breaks are set as already counted, so the loss of 200 below causes the tenth, the last
    // one at a decay of 10.
    target->batiDisableNum(9);
    int changes = 0;
    target->addEventListener(KGameSprite::EVENT_MODIFY_BATI, [&](pf::gpu::Event&) { ++changes; });
    target->batiLogic()->modifyNum(-200);
    EXPECT_TRUE(target->batiBroken());
    EXPECT_GE(changes, 1);
    // 400 frames are more than 13 seconds, longer than the wait of 5 seconds and a refill of 5 put
    // together.
    frames(400);
    EXPECT_TRUE(target->batiBroken());
    EXPECT_EQ(target->batiNum, 0);
}

// ----- the hit-stop -----

TEST_F(CombatTest, theHitStopShakesTheTargetStepByStepWhileTheAttackerWaits) {
    // The attacker has to be playing first, or its pause and its resuming could not be seen.
    attacker->gotoAndPlayLabel("攻击");
    int finished = 0;
    auto seq = HitEffectLogic::create();
    auto clip = seq->start(attacker.get(), Value::object(), target.get(), Value::null(),
                           [&](const Value&) { ++finished; });
    ASSERT_TRUE(clip);
    EXPECT_FALSE(attacker->isPlay());
    const double step = seq->moveNum;
    // With an offset of 0 the shaken and the resting positions would be the same and the checks
    // below would prove nothing.
    ASSERT_NE(step, 0);
    std::vector<double> xs;
    // Four steps: out by the offset, back, out again and back to 560. The attacker resumes in the
    // fourth, together with the callback.
    for (int i = 0; i < 4; ++i) {
        frame(kFrameMs);
        xs.push_back(target->x() - 560);
        if (i < 3) {
            EXPECT_FALSE(attacker->isPlay());
        }
    }
    EXPECT_DOUBLE_EQ(xs[0], step);
    EXPECT_DOUBLE_EQ(xs[1], 0);
    EXPECT_DOUBLE_EQ(xs[2], step);
    EXPECT_EQ(target->x(), 560);
    EXPECT_TRUE(attacker->isPlay());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(seq->isHitFin);
}

TEST_F(CombatTest, hitStopTimingFollowsTheTimeScaleTheCountAndTheStopTime) {
    attacker->gotoAndPlayLabel("攻击");
    // Twice the time scale: a step every second frame.
    auto slow = HitEffectLogic::create();
    slow->start(attacker.get(), Value::object(), target.get(), Value::null());
    slow->timeScale(2);
    frame(kFrameMs);
    frame(kFrameMs);
    // The steps fall on the first and third frame, so after two frames the count is still 1.
    EXPECT_EQ(slow->currNum, 1);
    frame(kFrameMs);
    EXPECT_EQ(slow->currNum, 2);
    // A newer sequence on the target finishes the older one at once.
    int firstDone = 0;
    auto first = HitEffectLogic::create();
    first->start(attacker.get(), Value::object(), target.get(), Value::null(), [&](const Value&) { ++firstDone; });
    EXPECT_TRUE(slow->isHitFin);
    // One step: the callback runs during the start.
    int once = 0;
    auto single = HitEffectLogic::create();
    single->start(attacker.get(), Value::object(), target.get(), Value::null(), [&](const Value&) { ++once; }, Value::null(), 1);
    EXPECT_EQ(once, 1);
    // The one-step sequence took over the target in turn, so the callback of the sequence before
    // it has run too, and only once.
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(target->x(), 560);
    // A stop time longer than the shake holds the attacker for its length.
    attacker->play();
    auto held = HitEffectLogic::create();
    held->start(attacker.get(), Value::object(), target.get(), Value::null(), {}, Value::null(), 4, 500);
    // Six frames are enough for the four steps of the shake but make only 200 ms of the 500. The
    // end of the shake and the release of the attacker are thus separate; ten frames more reach
    // 533 ms.
    frames(6);
    EXPECT_TRUE(held->isHitFin);
    EXPECT_FALSE(attacker->isPlay());
    frames(10);
    EXPECT_TRUE(attacker->isPlay());
}

TEST_F(CombatTest, aClashShakesTheAttackerBackToItsPlace) {
    attacker->gotoAndPlayLabel("攻击");
    int targetDone = 0;
    auto seq = HitEffectLogic::create();
    seq->start(attacker.get(), Value::object(), target.get(), Value::null(), [&](const Value&) { ++targetDone; },
               Value::null(), 2, 0, "防御", 8);
    // No "防御" clip in the library: the sequence ends at once.
    EXPECT_TRUE(seq->isDispose);
    // A sequence that cannot show its clip still calls back, so the target's hit does not stay
    // open.
    EXPECT_EQ(targetDone, 1);
    auto clash = HitEffectLogic::create();
    clash->start(attacker.get(), Value::object(), target.get(), Value::null(), [&](const Value&) { ++targetDone; },
                 Value::null(), 2, 0, "打击效果", 8);
    // The target has 2 steps and the attacker 8. After three frames the target is back in place
    // while the attacker is still displaced; after eight it stands at 500 again and plays on.
    frames(3);
    EXPECT_EQ(targetDone, 2);
    EXPECT_EQ(target->x(), 560);
    EXPECT_NE(attacker->x(), 500);
    frames(5);
    EXPECT_EQ(attacker->x(), 500);
    EXPECT_TRUE(attacker->isPlay());
}

TEST_F(CombatTest, aSequenceWhoseAttackerGoesEndsWithoutTouchingItButLetsTheTargetGo) {
    attacker->gotoAndPlayLabel("攻击");
    int finished = 0;
    auto seq = HitEffectLogic::create();
    seq->start(attacker.get(), Value::object(), target.get(), Value::null(), [&](const Value&) { ++finished; });
    frame(kFrameMs);
    // Disposed of in mid-shake; the sequence notices on the next frame.
    attacker->dispose();
    frame(kFrameMs);
    EXPECT_TRUE(seq->isDispose);
    EXPECT_EQ(finished, 1) << "the target's hit still ends";
    EXPECT_FALSE(attacker->isPlay()) << "the disposed attacker is not resumed";
    EXPECT_EQ(HitEffectLogic::current(target.get()), nullptr);
}

// ----- the fire trail -----

TEST_F(CombatTest, theFireTrailChainsItsPiecesAndWaitsAfterAStop) {
    FireEffectLogic fire(target.get(), 1);
    fire.start();
    runtime.advance(100);
    // The trail is already running, so this second start adds no piece.
    fire.start();
    EXPECT_EQ(fire.pieces, 1);
    frames(8);  // the piece reaches its third frame: the next one
    EXPECT_GE(fire.pieces, 2);
    fire.stop();
    const int made = fire.pieces;
    runtime.advance(100);
    // Only 100 ms after the stop, which is too soon: no new piece appears. Once a further 400 ms
    // have passed, the same call makes one.
    fire.start();
    EXPECT_EQ(fire.pieces, made);
    fire.stop();
    runtime.advance(400);
    fire.start();
    EXPECT_EQ(fire.pieces, made + 1);
    EXPECT_EQ(fire.currFire()->y(), target->floorY());
    fire.dispose();
}

// ----- a fighter's hit through the scene -----

TEST_F(CombatTest, aFightersLandedHitRunsTheDamageStepAndShowsTheHitEffect) {
    // Two scarecrows of the content pack, the second in reach of the first.
    const Value lib = contentLibrary("daocaoren");
    auto a = KGameSprite::create(lib, "root");
    auto t = KGameSprite::create(lib, "root");
    scene->addGameSprite(a, 1);
    scene->addGameSprite(t, 1);
    a->group("a");
    t->group("b");
    // The two stand 60 apart, close enough for the attack to land.
    a->moveToX(900);
    t->moveToX(960);
    scene->flushDepth();
    t->setFightData(Value::object({{"hp", 50}}));
    t->gotoAndPlayLabel("待机");
    pluginHp(Value(-7));
    a->gotoAndPlayLabel("攻击");
    bool effect = false;
    // Leaves the loop at the first frame with a hit effect, so the checks below see one landed
    // hit: 50 - 7 = 43.
    for (int i = 0; i < 20 && !effect; ++i) {
        frame(kFrameMs);
        effect = HitEffectLogic::current(t.get()) != nullptr;
    }
    EXPECT_TRUE(effect);
    EXPECT_EQ(t->hp, 43);
    EXPECT_EQ(t->hitNum, 1);
    // A sprite without fight data keeps the plain hook out of its hits.
    EXPECT_EQ(a->hp, 100);
}

}  // namespace
