// A game sprite as a fighter on the content pack's fight tables (written by
// the content builder into the packaged folder): fight data from the
// monster table, the skill-condition language, skills and their gate, the
// lasting-effect rows and their lifetimes, the defeat rewards, display
// conditions and the texts over a sprite. The lasting-effect runner is a
// small double of the combat layer's (it holds named values and ends timed
// rows, as the runner does).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ContentPack.h"
#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/KSkillIco.h"
#include "fight/hud/RoleInfo.h"
#include "fight/hud/RoundSkillIco.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/FightRewards.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Stage.h"

// The action-chain steps are the sprite's own (persons call them).
struct KGameSpriteTestAccess {
    // The struct is built as an aggregate, `chain{*s}`, and only refers to the sprite, so the
    // sprite must outlive it.
    KGameSprite& s;
    void checkFinActArr() { s.checkFinActArr(); }
    void finAct() { s.finAct(); }
};

namespace {

using pf::Value;

// What the runner does with a row, as far as the sprite relies on it: a
// named value is held on the sprite, a timed row ends after its time.
class RunnerDouble : public BufferRunner {
public:
    explicit RunnerDouble(KGameSprite& s) : sprite_(s) {}
    // Every row is recorded before the early return, so a test can count what reached the runner
    // even for the rows that are not held on the sprite.
    void start(const Value& row) override {
        started.push_back(row);
        const std::string var = row.get("var").toString();
        // These three names are recorded only: they get neither a held value nor an end timer, so
        // a test cannot look for them through getBufferCatchObj after this runner has taken them.
        if (var == "眩晕" || var == "霸体" || var == "hp") return;
        sprite_.addBufferObj(row);
        // A row gets an end timer only when it has a numTime and no num. With numTime 5000 and no
        // num the sprite's bufferDispose runs 5000 ms later on the virtual clock; a row that also
        // carries a num is held without a timer.
        if (row.get("num").isNullish() && !row.get("numTime").isNullish()) {
            KSetTimeout& t = KSetTimeout::getInstance();
            row.set("startTime", Value(t.getNow()));
            // The timer keeps a plain pointer to the sprite and its own handle on the row, so the
            // sprite must still exist when the time runs out unless the timer has been cancelled.
            KGameSprite* s = &sprite_;
            row.set("timeoutID", Value(t.setTimeout([s, row] { s->bufferDispose(row); }, row.get("numTime").toNumber())));
        }
    }
    Value checkKeep(const std::string&) override { return Value::null(); }
    void cancelProperty(const std::string&) override {}
    // Disposal is only noted, which lets a test see that a sprite passed its own dispose on to its
    // runner.
    void dispose() override { disposed = true; }
    std::vector<Value> started;
    bool disposed = false;

private:
    KGameSprite& sprite_;
};

// The fixture swaps the global hooks around a sprite for recorders: the runner factory hands out
// doubles, and the reward hooks write into plain lists. A test then acts on sprites and reads what
// arrived there.
class FighterTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        buildContentTables();
        RoleInfo::dispose();
        // Each runner is returned to the sprite and also kept here, in order of creation, so
        // runners[0] belongs to the first sprite that asked for one. The vector's shared pointers
        // keep a double readable after its sprite is disposed.
        KGameSprite::bufferRunnerFactory = [this](KGameSprite& s) {
            auto r = std::make_shared<RunnerDouble>(s);
            runners.push_back(r);
            return r;
        };
        FightRewards::fightMoney = 0;
        FightRewards::showExp = [this](KGameSprite&, int e) { paidExp.push_back(e); };
        // Coins shown together with the drops and coins shown alone through showMoney land in the
        // same paidCoins list, so a test on that list sees a payment whichever hook carried it.
        FightRewards::showProps = [this](KGameSprite&, const Value& rows, int coin) {
            shownRows.push_back(rows);
            paidCoins.push_back(coin);
        };
        FightRewards::showMoney = [this](KGameSprite&, int coin) { paidCoins.push_back(coin); };
    }
    void TearDown() override {
        // The factory and the reward hooks are static and capture this fixture. They have to be
        // cleared before it is destroyed, or a later test would call into a dead object.
        KGameSprite::bufferRunnerFactory = nullptr;
        FightRewards::showExp = nullptr;
        FightRewards::showProps = nullptr;
        FightRewards::showMoney = nullptr;
        FightRewards::fightMoney = 0;
        // Replacing the whole plug-in object drops whatever hooks a test has set, so a test need
        // not remove its own.
        Util::pluginObj() = Value::object();
        Util::skewtype.clear();
        KFightUI::dispose();
        RoundSkillIco::dispose();
        RoleInfo::dispose();
        SpriteFixture::TearDown();
    }
    Value monster(const std::string& id) { return RoleInfo::getInstance().getMosterData(id); }
    // A sprite in the scene, on line 1.
    std::shared_ptr<KGameSprite> inScene(const std::string& name = "s") {
        auto s = sprite(name);
        scene->addGameSprite(s, 1);
        return s;
    }
    // Gives a nullish value when the sprite keeps nothing under the key; the tests use this to
    // tell that rows have ended or never started.
    Value store(KGameSprite& s, const std::string& key) { return s.bufferCatch.get(std::string_view(key)); }

    std::vector<std::shared_ptr<RunnerDouble>> runners;
    std::vector<int> paidExp, paidCoins;
    std::vector<Value> shownRows;
};

// ----- fight data -----

TEST_F(FighterTest, theMonsterRowOfTheContentTablesMakesAFighter) {
    auto s = inScene();
    int hpEvents = 0;
    s->addEventListener(KGameSprite::EVENT_MODIFY_HP, [&](pf::gpu::Event& e) {
        ++hpEvents;
        EXPECT_TRUE(e.data().isNullish());
    });
    const Value row = monster("daocaoren");
    ASSERT_TRUE(row.isObject());
    s->setFightData(row);
    // The sprite holds two things: mo is the very object that was assigned, while fightData is a
    // separate copy, so changes to the copy do not reach the monster table.
    EXPECT_EQ(s->mo.identity(), row.identity());
    EXPECT_NE(s->fightData().identity(), row.identity()) << "the sprite works on its own copy";
    EXPECT_EQ(s->hp, 300);
    EXPECT_EQ(s->maxHP, 300);
    EXPECT_EQ(s->maxBatiNum, 60) << "armor is an absolute maximum";
    EXPECT_EQ(s->batiNum, 60);
    EXPECT_EQ(s->batiDecay(), 30);
    EXPECT_EQ(s->group(), "1");
    EXPECT_EQ(s->exp, 20);
    EXPECT_EQ(s->money, 5);
    EXPECT_EQ(hpEvents, 1);
    // Skills from "怪物技能": the attack by its action, the passive one waits for its hp range.
    const auto attack = s->skillActionObj.get("攻击").asArray();
    ASSERT_TRUE(attack && attack->length() == 1);
    EXPECT_EQ(attack->get(0).get("id").toString(), "dcr_gongji");
    EXPECT_TRUE(store(*s, "dcr_kuangbao").isNullish());
    // Drops drawn from the drop table "wpdlb/daocaoren": two draws, each row at most once,
    // rows without an item id never drop.
    const auto drops = s->propArr.asArray();
    ASSERT_TRUE(drops);
    // The draw is random, so the test bounds the number of drops and checks that they have an item
    // id instead of naming them.
    EXPECT_GE(drops->length(), 1u);
    EXPECT_LE(drops->length(), 2u);
    for (const Value& r : drops->items()) EXPECT_FALSE(r.get("pid").isNullish());
    // A row that is not there gives nothing and changes nothing.
    s->setFightData(Value::null());
    EXPECT_EQ(s->hp, 300);
}

TEST_F(FighterTest, theDataMemberIsCopiedNumericTextsBecomeNumbersAndSizeFollowsHeightOrScale) {
    auto s = sprite();
    // The fight data may be wrapped in a "data" member. mo then keeps the outer object, while
    // fightData is made from the inner one, where the text "120" turns into a number and "x" stays
    // text.
    const Value given = Value::object({{"data", Value::object({{"hp", Value("120")}, {"name", Value("x")}})}});
    s->setFightData(given);
    EXPECT_EQ(s->mo.identity(), given.identity());
    EXPECT_TRUE(s->fightData().get("hp").isNumber());
    EXPECT_EQ(s->hp, 120);
    EXPECT_EQ(s->maxHP, 120);
    EXPECT_EQ(s->fightData().get("name").toString(), "x");

    // lo and hi bound the expected scale; equal bounds ask for that exact value.
    struct Case {
        Value data;
        double lo, hi;
    };
    // Height is divided by 100 and wins over scale: 180 gives 1.8 although scale says 3, and a
    // Height of 0 still counts. "0.8-1.2" is a range to draw from. The minus of -1 is a sign and
    // not a range, and a text with three parts, "1-2-3", gives 1.
    const Case cases[] = {
        {Value::object({{"Height", Value(180)}, {"scale", Value(3)}}), 1.8, 1.8},
        {Value::object({{"Height", Value(0)}}), 0, 0},
        {Value::object({{"scale", Value("0.8-1.2")}}), 0.8, 1.2},
        {Value::object({{"scale", Value(-1)}}), -1, -1},
        {Value::object({{"scale", Value("1-2-3")}}), 1, 1},
    };
    for (const Case& c : cases) {
        auto t = sprite();
        t->setFightData(c.data);
        SCOPED_TRACE(testing::Message() << t->scale());
        EXPECT_GE(t->scale(), c.lo);
        EXPECT_LE(t->scale(), c.hi);
        // A drawn scale may equal the lower bound but must stay below the upper one. Fixed values
        // skip this check because their two bounds are the same.
        if (c.hi > c.lo) {
            EXPECT_LT(t->scale(), c.hi);
        }
    }
}

TEST_F(FighterTest, aSpawnedSpriteTakesTheScaledDataOrItsOwnMonsterRowAndHasNoDrops) {
    auto owner = sprite("owner"), spawned = sprite("spawned");
    owner->setFightData(monster("daocaoren"));
    // The spawned sprite is the argument and the owner is the source: 300 hit points at scale 0.5
    // give 150. The owner's drops are not handed on, so defeating a spawned sprite cannot pay them
    // a second time.
    spawned->prop_user = owner;
    owner->setPropFightData(*spawned, 0.5);
    EXPECT_EQ(spawned->maxHP, 150);
    EXPECT_EQ(spawned->hp, 150);
    EXPECT_EQ(spawned->numScale, 0.5);
    EXPECT_TRUE(spawned->propArr.isNullish());
    // A row named by the owner's id and the spawned symbol wins: "daocaoren" + "_" + its symbol.
    auto stand = KGameSprite::create(spriteLib, "root");
    Value data = owner->fightData();
    // The id is what the name of the spawned sprite's own row is built from. Here the name becomes
    // "daocaoren_root", which the tables do not have, so the owner's data is scaled instead: 300 ×
    // 0.1 = 30.
    data.set("id", Value("daocaoren"));
    owner->setFightData(data);
    // No row "daocaoren_root": the scaled copy again.
    owner->setPropFightData(*stand, 0.1);
    EXPECT_EQ(stand->maxHP, 30);
}

// ----- defeat rewards -----

TEST_F(FighterTest, rewardsArePaidOnceHoweverOftenDeathIsReportedAndAfterARevival) {
    auto player = inScene("player");
    RoleInfo::getInstance().setUser(player);
    RoleInfo::getInstance().expScale = 1.5;
    auto m = inScene("monster");
    m->setFightData(monster("daocaoren"));
    // The number of drops is read before the defeat because paying the reward clears propArr.
    const std::size_t drops = m->propArr.length();
    // The blow is larger than the 300 hit points, so modifyHP itself leads to the death and to the
    // payment. The direct calls of die and dieShowProp that follow must find the reward already
    // paid.
    m->modifyHP(-1000);
    EXPECT_TRUE(m->isDie);
    EXPECT_EQ(paidExp.size(), 1u) << "death pays";
    m->die();
    m->dieShowProp();
    ASSERT_EQ(paidExp.size(), 1u);
    EXPECT_EQ(paidExp[0], 30) << "20 × 1.5";
    EXPECT_EQ(FightRewards::fightMoney, 5);
    ASSERT_EQ(shownRows.size(), 1u);
    EXPECT_EQ(shownRows[0].length(), drops);
    EXPECT_EQ(paidCoins, std::vector<int>{5});
    EXPECT_TRUE(m->propArr.isNullish());
    // Revived and defeated again without new data: nothing more.
    m->revive();
    m->modifyHP(-1000);
    EXPECT_EQ(paidExp.size(), 1u);
    EXPECT_EQ(FightRewards::fightMoney, 5);
    EXPECT_EQ(shownRows.size(), 1u);
    // The player's own sprite and its team pay nothing.
    player->setFightData(monster("daocaoren_stand"));
    // The group is set after the fight data because setFightData takes a group from the row and
    // could replace one set earlier.
    player->group("-1");
    player->die();
    EXPECT_EQ(paidExp.size(), 1u);
}

TEST_F(FighterTest, aMonsterDefeatedBeforeItsDataArrivesPaysWhenTheDataIsAssigned) {
    auto player = inScene("player");
    RoleInfo::getInstance().setUser(player);
    auto m = inScene("monster");
    // There is no row yet to give a group, so the test sets the one a monster row would bring. The
    // death finds nothing to pay, and the reward stays owed until setFightData delivers the data.
    m->group("1");
    m->die();
    EXPECT_TRUE(paidExp.empty());
    m->setFightData(monster("daocaoren"));
    ASSERT_EQ(paidExp.size(), 1u);
    // The experience scale is left alone in this test, so the row's 20 is paid unchanged.
    EXPECT_EQ(paidExp[0], 20);
    EXPECT_EQ(shownRows.size(), 1u);
}

TEST_F(FighterTest, theDropHookDecidesAloneAndItsCoinRowBecomesTheCoins) {
    // The hook returns two rows. The one of type 1 stays as a drop, while the one of type 0 is
    // taken out of the list and its num, 7, becomes the coin value of the fight data; hence
    // propArr has one entry and not two.
    Util::pluginObj().set("getDropFromEnemy", Value(pf::Fn::make([](Value) {
                              return Value::array({Value::object({{"type", Value(1)}, {"pid", Value("x")}}),
                                                   Value::object({{"type", Value(0)}, {"num", Value(7)}})});
                          })));
    auto m = sprite();
    m->setFightData(monster("daocaoren"));
    ASSERT_EQ(m->propArr.length(), 1u);
    EXPECT_EQ(m->propArr.at(0).get("pid").toString(), "x");
    EXPECT_EQ(m->fightData().get("coin").toNumber(), 7);
}

TEST_F(FighterTest, dropTablesAreDrawnFromTheJobsListBackToTheGeneralOnesAndNamesStayInTheirFolder) {
    // Each table has a single row with an item id equal to the table's name, so the order of the
    // drops shows the order in which the tables were drawn.
    for (const char* id : {"a", "b", "c"}) {
        const Value rows = Value::array({Value::object({{"pid", Value(id)}, {"snum", Value(1)}})});
        writeApp(std::string("res/vmserver/wpdlb/") + id + ".jobj", pf::amf3::encode(rows));
    }
    // Job 2 selects the list rewardpa_2, so table c comes first. The list rewardpa_1 belongs to
    // another job and adds nothing. The general list "a|b" follows, read from its end: b, then a.
    RoleInfo::getInstance().setDebugInfo(Value::object({{"job", Value(2)}}));
    auto m = sprite();
    m->setFightData(Value::object({{"rewardpa_g", Value("a|b")}, {"rewardpa_2", Value("c")}, {"rewardpa_1", Value("x")}}));
    std::vector<std::string> order;
    for (const Value& r : m->propArr.asArray()->items()) order.push_back(r.get("pid").toString());
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    // showPropById starts again and shows at once.
    m->showPropById("b");
    ASSERT_EQ(shownRows.size(), 1u);
    EXPECT_EQ(m->propArr.length(), 1u);
    // An id that would leave the drop folder draws nothing.
    m->showPropById("../wpdlb/a|..\\a|/a");
    // The id text tries a parent folder, a backslash and a leading slash. Its first entry would
    // lead back to the existing table a, so a missing check would show up here as one more list of
    // rows.
    EXPECT_EQ(shownRows.size(), 1u);
    EXPECT_TRUE(m->propArr.isNullish());
}

TEST_F(FighterTest, scriptsReachFightDataSkillsAndEffectsByName) {
    auto s = sprite();
    const Value row = monster("daocaoren");
    ASSERT_TRUE(s->setProperty("fightData", row));
    EXPECT_EQ(s->getProperty("fightData").get("hp").toNumber(), 300);
    EXPECT_EQ(s->getProperty("mo").identity(), row.identity());
    // Arguments for callMethod are passed as an array, so even a single argument is wrapped in
    // one. At 300 of 300 hit points the condition "more than 50 %" holds.
    const Value con[] = {Value::object({{"con", Value("hp:大于50%")}})};
    EXPECT_TRUE(s->callMethod("checkCon", con).toBoolean());
    const Value effect[] = {Value("hp:-100")};
    s->callMethod("execEffect", effect);
    EXPECT_EQ(s->hp, 200);
    EXPECT_TRUE(s->getProperty("currSkillObj").isNullish());
    EXPECT_TRUE(s->callMethod("getAi", {}).isNullish());
    EXPECT_TRUE(s->getProperty("ebl").isNullish());
}

// ----- the condition language -----

TEST_F(FighterTest, conditionStringsEvaluateAndOnesThatDoNotParseAreFalse) {
    struct Case {
        const char* con;
        double hp;
        int keyX;
        bool expected;
    };
    // With a maximum of 200, 50 % is 100. Both comparisons include the limit: 100 passes as 小于50%
    // and as 大于50%, 101 fails the first and 99 the second. A bare number is an upper limit, so
    // hp:50 accepts 50 and refuses 51. Parts joined by ";" must all hold, while "|" lists
    // alternatives.
    const Case cases[] = {
        {"随时", 100, 0, true},
        {"", 100, 0, true},
        {"概率:100", 100, 0, true},
        {"概率:0", 100, 0, false},
        {"概率:abc%", 100, 0, true},
        {"hp:小于50%", 100, 0, true},
        {"hp:小于50%", 101, 0, false},
        {"hp:大于50%", 100, 0, true},
        {"hp:大于50%", 99, 0, false},
        {"hp:50", 50, 0, true},
        {"hp:50", 51, 0, false},
        {"目标hp:小于10", 100, 0, true},
        {"按键:前", 100, 0, false},
        {"按键:非前", 100, 0, true},
        {"按键:前", 100, 1, true},
        {"按键:前", 100, -1, false},
        {"技能:无技能", 100, 0, true},
        {"技能:dcr_gongji", 100, 0, false},
        {"min_power:0.5", 100, 0, true},
        {"max_power:0.5", 100, 0, false},
        {"power:abc", 100, 0, true},
        {"动作:待机", 100, 0, true},
        {"动作:攻击|待机", 100, 0, true},
        {"动作:攻击", 100, 0, false},
        {"首次攻击", 100, 0, true},
        {"非挨打;无技能;mp:3;属性:phy", 100, 0, true},
        {"敌近攻击:500", 100, 0, false},
        {"随时;概率:0", 100, 0, false},
        // Conditions that cannot be read: false, logged, never a crash.
        {";;", 100, 0, false},
        {":5", 100, 0, false},
        {"hp", 100, 0, false},
        {"hp:小于abc", 100, 0, false},
        {"hp:大于", 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.con);
        auto s = sprite();
        s->maxHP = 200;
        s->hp = c.hp;
        s->keyX = c.keyX;
        // The action conditions compare with the label being played, so the sprite has to stand on
        // 待机 before any case is tested. No target is passed, which makes 目标hp true and 敌近攻击 false.
        s->gotoAndPlayLabel("待机");
        const Value skill = Value::object({{"id", Value("t")}, {"con", Value(c.con)}});
        EXPECT_EQ(s->checkCon(skill, nullptr), c.expected);
        // A second test reads the cached parse and answers the same.
        EXPECT_EQ(s->checkCon(skill, nullptr), c.expected);
    }
}

TEST_F(FighterTest, actionAlternativesCountTheirTimeFromTheLabelAndSkillPartsFollowTheCurrentSkill) {
    auto s = sprite();
    // The two conditions split the label's time at 300 ms. At the start only the first holds;
    // after four frames of 100 ms the label is 400 ms old and only the second does.
    s->gotoAndPlayLabel("攻击");
    const Value within = Value::object({{"con", Value("动作:攻击:300")}});
    const Value after = Value::object({{"con", Value("动作:攻击:大于300")}});
    const Value previous = Value::object({{"con", Value("前动作:攻击")}});
    EXPECT_TRUE(s->checkCon(within, nullptr));
    EXPECT_FALSE(s->checkCon(after, nullptr));
    for (int i = 0; i < 4; ++i) frame(100);
    EXPECT_FALSE(s->checkCon(within, nullptr));
    EXPECT_TRUE(s->checkCon(after, nullptr));
    // While 攻击 is still playing it is the current action and not the previous one; the condition
    // turns true only after the change to 待机.
    EXPECT_FALSE(s->checkCon(previous, nullptr));
    s->gotoAndPlayLabel("待机");
    EXPECT_TRUE(s->checkCon(previous, nullptr));

    // A comma ties a skill requirement to the action alternative: 无技能 asks for no current skill,
    // and a skill id asks for that skill. Setting y as the current skill therefore flips both
    // results at once.
    const Value idle = Value::object({{"con", Value("动作:待机,无技能")}});
    const Value withY = Value::object({{"con", Value("动作:待机,y")}});
    EXPECT_TRUE(s->checkCon(idle, nullptr));
    EXPECT_FALSE(s->checkCon(withY, nullptr));
    // The skill starts at the present clock time, so none of its time has passed and the 500 ms
    // window of the last check is still open.
    s->currSkillObj(Value::object(
        {{"id", Value("y")}, {"cd", Value(1000)}, {"startTime", Value(KSetTimeout::getInstance().localNow())}}));
    EXPECT_FALSE(s->checkCon(idle, nullptr));
    EXPECT_TRUE(s->checkCon(withY, nullptr));
    EXPECT_TRUE(s->checkCon(Value::object({{"con", Value("技能:y:500")}}), nullptr));
}

// ----- skills -----

TEST_F(FighterTest, skillsRegisterByActionOncePerIdAndCooldownGroupsShareTheirStart) {
    auto s = sprite();
    // The first label is the part of act before the first colon, here 重击. addSkillAction also
    // writes into the given object: a missing con is filled with the list of standing and walking
    // actions, and firstAct is set.
    const Value a = Value::object({{"id", Value("a1")}, {"action", Value("a")}, {"act", Value("重击:刀光:无;收招")}});
    s->addSkillAction(a);
    EXPECT_EQ(a.get("con").toString(), "动作:待机|后退|起跑|跑|跑停|起走|走|走停|转身");
    EXPECT_TRUE(a.get("firstAct").toBoolean());
    EXPECT_EQ(s->firstActLabel.value_or(""), "重击");
    // An action name ending in 蓄 gets another default condition, one tied to 首次攻击 and 400.
    const Value charged = Value::object({{"id", Value("c1")}, {"action", Value("a蓄")}});
    s->addSkillAction(charged);
    EXPECT_EQ(charged.get("con").toString(), "动作:首次攻击:400");
    // The same id under another action replaces the first registration.
    s->addSkillAction(Value::object({{"id", Value("a1")}, {"action", Value("b")}, {"con", Value("随时")}}));
    // a1 was the only skill under "a", so moving it to "b" removes the whole key and does not
    // leave an empty list.
    EXPECT_FALSE(s->skillActionObj.has("a"));
    EXPECT_EQ(s->skillActionObj.get("b").length(), 1u);

    const Value x = Value::object({{"id", Value("x")}, {"action", Value("x")}, {"cd", Value(500)}, {"cdGroup", Value("g")}});
    const Value z = Value::object({{"id", Value("z")}, {"action", Value("z")}, {"cdGroup", Value("g")}});
    s->addSkillAction(x);
    s->addSkillAction(z);
    int cdEvents = 0;
    s->addEventListener(KGameSprite::EVENT_CD_MODIFY, [&](pf::gpu::Event&) { ++cdEvents; });
    // The clock is moved on so that the start time written next differs from the time of
    // registration.
    frame(100);
    // Only x is started, yet z gets the same start time through the shared cdGroup although it has
    // no cd of its own. The listener is told once for the whole group.
    s->updateStartTime(x);
    EXPECT_EQ(x.get("startTime").toNumber(), KSetTimeout::getInstance().localNow());
    EXPECT_EQ(z.get("startTime").toNumber(), x.get("startTime").toNumber());
    EXPECT_EQ(cdEvents, 1);
}

TEST_F(FighterTest, aPassiveSkillBoundToAnHpRangeSwitchesItsRowsAsTheHitPointsMove) {
    // No frame or other call comes between the change and the check: modifyHP itself tests the hp
    // range again and adds or removes the rows kept under the skill's id.
    auto s = sprite();
    s->setFightData(monster("daocaoren"));
    EXPECT_TRUE(store(*s, "dcr_kuangbao").isNullish());
    s->modifyHP(-160);  // 140 of 300: below half
    ASSERT_TRUE(store(*s, "dcr_kuangbao").isArray());
    EXPECT_EQ(store(*s, "dcr_kuangbao").at(0).get("var").toString(), "攻击力");
    s->modifyHP(100);  // 240: above half again
    EXPECT_TRUE(store(*s, "dcr_kuangbao").isNullish());
}

TEST_F(FighterTest, theSkillGateKeepsRowsHonoursTheCooldownAndChecksTheCost) {
    auto s = sprite();
    s->setFightData(monster("daocaoren"));
    const Value skill = s->skillActionObj.get("攻击").at(0);
    s->gotoAndPlayLabel("攻击");  // the label machine adds the action's skills
    const Value kept = store(*s, "dcr_gongji");
    ASSERT_TRUE(kept.isArray());
    ASSERT_EQ(kept.length(), 1u) << "only the plain row waits for the action";
    EXPECT_EQ(kept.at(0).get("action").toString(), "攻击");
    // The countType 3 row ran on the sprite itself at the start.
    ASSERT_EQ(runners.size(), 1u);
    ASSERT_EQ(runners[0]->started.size(), 1u);
    EXPECT_EQ(runners[0]->started[0].get("id").toString(), "b_dcr_zhiyu");
    // Still kept: true without running again.
    EXPECT_TRUE(s->addSkill(skill));
    EXPECT_EQ(runners[0]->started.size(), 1u);
    // The action ends; the cooldown (1500 ms) still runs.
    s->clearBufferAction();
    EXPECT_TRUE(store(*s, "dcr_gongji").isNullish());
    frame(1000);
    // Only 1000 of the 1500 ms have passed, so the skill is refused. The refusal does not start
    // the cooldown again: with 600 ms more, 1600 ms are over and the same call succeeds.
    EXPECT_FALSE(s->addSkill(skill));
    frame(600);
    EXPECT_TRUE(s->addSkill(skill));
    s->clearBufferAction();
    // The cost: more than 10 % of the hit points.
    for (int i = 0; i < 60; ++i) frame(100);
    // Six seconds have passed, so the cooldown is out of the way and the cost alone decides. 10 %
    // of 300 is 30, and having exactly that much is not enough; 31 is.
    s->hp = 30;
    EXPECT_FALSE(s->addSkill(skill));
    s->hp = 31;
    EXPECT_TRUE(s->addSkill(skill));
}

TEST_F(FighterTest, skillIconsFollowTheLabelOfThePlayersPersonThroughTheHud) {
    auto s = sprite();
    // Round icons join the HUD only while it stands on the stage.
    auto stage = std::make_shared<pf::gpu::Stage>(1280, 640);
    KFightUI::getInstance().setBp(s);
    ASSERT_TRUE(KFightUI::getInstance().show(stage.get(), contentLibrary("fightui")));
    // Icons are shown for the sprite whose controls are running, so the flag has to be set before
    // the label is played.
    s->isContralStart = true;
    s->addSkillAction(Value::object(
        {{"id", Value("k1")}, {"action", Value("k")}, {"con", Value("动作:待机|攻击")}, {"ico", Value("root")}}));
    s->addSkillAction(Value::object(
        {{"id", Value("k2")}, {"action", Value("j")}, {"con", Value("动作:攻击")}, {"ico", Value("root")}}));
    s->gotoAndPlayLabel("待机");
    // On 待机 only k1 has a matching condition. k2 asks for 攻击 and gets no icon, but it stays
    // registered and can still be found by its id.
    EXPECT_EQ(KFightUI::getInstance().skillIcoIds(), std::vector<std::string>{"k1"});
    EXPECT_EQ(s->getSkillObjById("k2").get("id").toString(), "k2");
    // Without running controls the icons go.
    s->isContralStart = false;
    // An icon is made by hand so that checkShowSkillIco has something to take away once the
    // controls have stopped.
    KSkillIco::make(s->getSkillObjById("k1"), s);
    s->checkShowSkillIco();
    EXPECT_FALSE(KSkillIco::skillUICatch().has_value());
    // Switching the icons off takes the HUD's round icons away.
    s->isCheckSkillIco(false);
    EXPECT_TRUE(KFightUI::getInstance().skillIcoIds().empty());
    EXPECT_TRUE(KFightUI::getInstance().isDefaultSkillIcoHidden());
}

TEST_F(FighterTest, silencingThePlayersPersonClearsTheSkillIcons) {
    auto s = sprite();
    s->cn = "BP";
    s->addSkillAction(Value::object({{"id", Value("k1")}, {"action", Value("k")}, {"ico", Value("root")}}));
    // Another person's silence leaves the player's icons alone.
    KSkillIco::make(s->getSkillObjById("k1"), s);
    s->isSilent(true);
    EXPECT_TRUE(KSkillIco::skillUICatch().has_value());
    s->isSilent(false);
    // The running controls are what differs from the first silence, and they are what marks this
    // sprite as the player's person; this time the icon goes.
    s->isContralStart = true;
    s->isSilent(true);
    EXPECT_FALSE(KSkillIco::skillUICatch().has_value());
    EXPECT_TRUE(s->isSilent());
}

// ----- lasting effects -----

TEST_F(FighterTest, rowsOfAHitLandOnTheirSideAndHitsUseThemUpOneEach) {
    auto hitter = sprite("hitter"), target = sprite("target");
    hitter->setFightData(monster("daocaoren"));
    const Value skill = hitter->skillActionObj.get("攻击").at(0);
    const Value hit = Value::object({{"u_o", Value::object({{"id", Value("身体")}})}});
    // Of the skill's rows, the one for the other side lands on the target, kept under the skill's
    // id with "_attack" added.
    hitter->execBufferByObj(skill, target.get(), false, hit);
    const Value left = store(*target, "dcr_gongji_attack");
    ASSERT_TRUE(left.isArray());
    ASSERT_EQ(left.length(), 1u);
    EXPECT_EQ(left.at(0).get("var").toString(), "防御力");
    // A second hit adds nothing while the first copy lasts.
    hitter->execBufferByObj(skill, target.get(), false, hit);
    EXPECT_EQ(store(*target, "dcr_gongji_attack").length(), 1u);

    // Counted rows serve as many hits as their num (one when absent).
    struct Case {
        Value num;
        int hits;
    };
    for (const Case& c : {Case{Value(), 1}, Case{Value(1), 1}, Case{Value(2), 2}, Case{Value(3), 3}}) {
        SCOPED_TRACE(c.hits);
        auto s = sprite();
        Value row = Value::object({{"id", Value("r")}, {"var", Value("x")}});
        if (!c.num.isUndefined()) row.set("num", c.num);
        s->bufferCatch = Value::object({{"k_attack", Value::array({row})}});
        int served = 0;
        // Each pass plays one hit: outdated rows are dropped first, then the hit is counted. A row
        // with num 2 is still there after the first pass and gone after the second. The limit of
        // 10 makes a row that never ends fail the test instead of hanging it.
        while (s->bufferCatch.has("k_attack") && served < 10) {
            s->checkBufferTimeout();
            s->bufferHitFin();
            ++served;
        }
        EXPECT_EQ(served, c.hits);
    }
}

TEST_F(FighterTest, timedRowsLastTheirTimeAndActionRowsTheirAction) {
    auto s = sprite();
    // A timed row lives num × numTime from its execTime, here 2 × 500 = 1000 ms. Five hits leave
    // it in place although its num is 2, and the frame of 1001 ms takes it just past its end.
    const double now = KSetTimeout::getInstance().getNow();
    const Value timed = Value::object({{"id", Value("t")}, {"num", Value(2)}, {"numTime", Value(500)},
                                       {"execTime", Value(now)}});
    const Value action = Value::object({{"id", Value("a")}, {"action", Value("攻击")}});
    s->bufferCatch = Value::object({{"t_attack", Value::array({timed})}, {"sk", Value::array({action})}});
    for (int i = 0; i < 5; ++i) {
        s->checkBufferTimeout();
        s->bufferHitFin();
    }
    EXPECT_TRUE(s->bufferCatch.has("t_attack")) << "hits do not count a timed row";
    EXPECT_TRUE(s->bufferCatch.has("sk")) << "an action row lasts until its action ends";
    frame(1001);
    s->checkBufferTimeout();
    EXPECT_FALSE(s->bufferCatch.has("t_attack"));
    s->bufferCatch.set("h_attack", Value::array({Value::object({{"id", Value("h")}, {"action", Value("跑")}})}));
    s->clearBufferAction(Value("sk"));
    EXPECT_FALSE(s->bufferCatch.has("sk"));
    EXPECT_TRUE(s->bufferCatch.has("h_attack")) << "only the named key's action rows go";
}

TEST_F(FighterTest, keptValuesEndOneAnotherAndHandOverTheRestOfTheirTimeToANewModel) {
    auto old = sprite("old");
    const Value rows = RoleInfo::getInstance().getSkillContent("b_hujia");
    ASSERT_TRUE(rows.isArray());
    old->execBuffer(rows.at(0));
    // A held value is found under its var, hujia, while the saved form further down uses the row's
    // id, b_hujia.
    ASSERT_EQ(old->getBufferCatchObj().get("hujia").get("id").toString(), "b_hujia");
    // Another row of the same var ends the first one and its end timer.
    const Value first = old->getBufferCatchObj().get("hujia");
    old->execBuffer(rows.at(0));
    // The same table row is run twice, yet the held object is a different one, so a run works on a
    // copy of its own.
    EXPECT_NE(old->getBufferCatchObj().get("hujia").identity(), first.identity());
    for (int i = 0; i < 40; ++i) frame(100);  // 4 s of the 5
    const Value saved = old->getSaveBufferCatchObj();
    ASSERT_TRUE(saved.has("b_hujia"));

    auto fresh = sprite("new");
    fresh->setSaveBufferCatchObj(saved);
    ASSERT_EQ(runners.size(), 2u);
    ASSERT_EQ(runners[1]->started.size(), 1u);
    // Of the 5000 ms, 4000 have passed on the old model, so the new one starts the row with the
    // remaining 1000. srcNumTime still holds the full time.
    const Value handed = runners[1]->started[0];
    EXPECT_NEAR(handed.get("numTime").toNumber(), 1000, 1);
    EXPECT_EQ(handed.get("srcNumTime").toNumber(), 5000);
    // A row whose time already ran out is not restarted.
    auto late = sprite("late");
    late->setSaveBufferCatchObj(Value::object({{"b_hujia", Value::object({{"st", Value(0.0)}})}}));
    frame(10);
    EXPECT_EQ(runners.size(), 2u);
    // The end timer ends the kept row on the new model.
    for (int i = 0; i < 11; ++i) frame(100);
    EXPECT_TRUE(fresh->getBufferCatchObj().get("hujia").isNullish());
    fresh->dispose();
    EXPECT_TRUE(runners[1]->disposed);
}

TEST_F(FighterTest, anInstantEffectChangesHitPointsAndArmourByNumberOrPercent) {
    auto s = sprite();
    s->maxHP = 200;
    s->hp = 200;
    s->execEffect(Value("hp:-10%"));
    EXPECT_EQ(s->hp, 180);
    s->execEffect(Value("霸体:50"));  // no armour: nothing
    // A sprite without armour has NaN and not 0 as its armour value, so a test for it needs isnan.
    EXPECT_TRUE(std::isnan(s->batiNum));
    // setBatiNum takes a percentage of the maximum hit points, not of the 180 left: 50 % of 200 is
    // 100. Taking 25 % off then leaves 75.
    s->setBatiNum(50);  // 100 of 200
    s->execEffect(Value("霸体:-25%"));
    EXPECT_EQ(s->batiNum, 75);
}

// ----- action chains -----

TEST_F(FighterTest, aChainLosesItsEntriesFromTheFirstLabelThatCannotEndAndAHitEndsThePlayedChain) {
    auto s = sprite();
    // With loop set to 0 the label 待机 does not end by itself, so entries behind it could not be
    // reached. The check compares the name before the colon, which is why "待机:快" and the 挨打 after
    // it are cut.
    s->mcObj().get("frameLabels").get("待机").set("loop", Value(0));
    KGameSpriteTestAccess chain{*s};
    s->actArr = Value::array({Value("攻击"), Value("待机:快"), Value("挨打")});
    chain.checkFinActArr();
    ASSERT_EQ(s->actArr.length(), 1u);
    EXPECT_EQ(s->actArr.at(0).toString(), "攻击");
    s->actArr = Value::array({Value("待机")});
    chain.checkFinActArr();
    // When the first entry is already such a label nothing is left, and the chain becomes null
    // instead of an empty array.
    EXPECT_TRUE(s->actArr.isNullish());

    int ended = 0;
    s->addEventListener(KGameSprite::EVENT_PLAY_ACT_FIN, [&](pf::gpu::Event&) { ++ended; });
    // The flag stands in for a chain being played. The hit clears it and reports the end once;
    // finAct then finds no chain and sends no second event.
    s->actplayStart = true;
    s->isUnderAttack(true);
    EXPECT_FALSE(s->actplayStart);
    EXPECT_EQ(ended, 1);
    chain.finAct();
    EXPECT_EQ(ended, 1) << "no chain is played";
}

// ----- texts, display conditions -----

TEST_F(FighterTest, changesOfHitPointsRiseAsNumbersOverTheSprite) {
    auto s = inScene();
    s->hp = 90;
    s->modifyHP(-0.4);
    ASSERT_FALSE(scene->effectTexts.empty());
    // A loss smaller than one point is shown as 1, so a hit that took something does not appear as
    // 0.
    EXPECT_EQ(scene->effectTexts.back().str, "1");
    EXPECT_EQ(scene->effectTexts.back().scale, 2);
    s->modifyHP(5);
    EXPECT_EQ(scene->effectTexts.back().color, 0x00FF00);
    // uaObj describes the hit being dealt with. Its isCrit raises the text from scale 2 to 6 and
    // changes the colour, so it is cleared again before the following changes.
    s->uaObj = Value::object({{"isCrit", Value(true)}});
    s->modifyHP(-3);
    EXPECT_EQ(scene->effectTexts.back().scale, 6);
    EXPECT_EQ(scene->effectTexts.back().color, s->critHitColor);
    s->uaObj = Value::null();
    const std::size_t before = scene->effectTexts.size();
    s->modifyHP(0);
    EXPECT_EQ(scene->effectTexts.size(), before) << "nothing to show for 0";
    s->modifyHP(-500);
    // A change that defeats the sprite shows this word in place of the number.
    EXPECT_EQ(scene->effectTexts.back().str, "dead");
    s->showEffectText("levelup");
    EXPECT_EQ(scene->effectTexts.back().str, "levelup");
    EXPECT_EQ(scene->effectTexts.back().scale, 1);
}

TEST_F(FighterTest, displayConditionsTestTheirKeysInOrder) {
    auto s = sprite();
    int scriptCalls = 0;
    Util::pluginObj().set("onlyWith", Value(pf::Fn::make([&](Value, Value word) {
                              ++scriptCalls;
                              return Value(word.toString() == "yes");
                          })));
    // The stage hook throws on purpose: the case 场景:1 expects the error to be caught and the
    // condition to count as not met.
    Util::pluginObj().set("checkShowConStage", Value(pf::Fn::make([](Value) -> Value { throw std::runtime_error("x"); })));
    struct Case {
        const char* con;
        bool expected;
    };
    // An empty condition holds. 技能:无技能 holds because the sprite has no current skill. A script
    // name with no hook behind it, nobody, lets the effect show, while an existing hook decides by
    // its return value and receives the text after 参数.
    const Case cases[] = {
        {"", true},
        {"击中", false},
        {"地面显示", true},
        {"不和谐", true},
        {"技能:无技能", true},
        {"技能:a1", false},
        {"脚本:onlyWith;参数:yes", true},
        {"脚本:onlyWith;参数:no", false},
        {"脚本:nobody", true},
        {"场景:1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.con);
        const Value effect = Value::object({{"showCon", Value(c.con)}});
        EXPECT_EQ(s->checkShowCon(effect), c.expected);
    }
    // The hook must have run exactly for the two cases that name it, which also shows that its
    // answer was not taken from the default.
    EXPECT_EQ(scriptCalls, 2);
    // This global setting turns the result for 不和谐 from true to false. TearDown clears it, so
    // other tests do not inherit it.
    Util::skewtype = "hexie";
    EXPECT_FALSE(s->checkShowCon(Value::object({{"showCon", Value("不和谐")}})));
}

}  // namespace
