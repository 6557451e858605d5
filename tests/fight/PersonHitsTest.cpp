// Hits between two persons of the content pack on the virtual clock: the
// warrior "yongshi" swings its attack box into the bandit "shanzei"'s body
// box through the scene's hit check, and each road of the default person's
// hit resolution shows: taken, blocked, guarded, guard broken, recoiled,
// knocked down and risen, launched into a wall, held and freed, killed. The
// attacker's side of a guard (parry counts), throw targets, the stall
// watchdog and rising by tapping are asked of the persons directly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/combat/HitEffectLogic.h"
#include "fight/hud/KContral.h"
#include "fight/hud/RoleInfo.h"
#include "fight/hud/ZhengTuo.h"
#include "fight/person/KAI.h"
#include "fight/person/SCBasicPerson.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

// How one duel's libraries differ from the content pack.
struct Duel {
    std::string attack;       // the attack box's options (frame 24 of "攻击")
    std::string body;         // the target's body box options
    Value onHit = Value::null();  // extra keys of the attack box's onHit
    bool paste = false;       // the attack box holds its target
    double attackerWeight = 1;  // the attacker's weight factor (clip property wbl)
    Value box = Value::null();  // more keys of the attack box
};

class PersonHitsTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        registerFightClasses("person hits test");
        buildContentTables();
        RoleInfo::dispose();
        // The shared effect clips of hits, guards and the break-free.
        pf::test::KmcBuilder effect("effect");
        for (const char* name : {"打击效果", "刀打击效果", "防御", "顶招"}) effect.symbol(name).frames(6);
        writeApp("res/effect/effect.kmc", effect.bytes());
        assets().addLoad("effect.kmc", Value("effect"));
        assets().loadStart();
        settle();
        ASSERT_FALSE(assets().getLibObj("effect.kmc").isNullish());
    }
    void TearDown() override {
        if (ZhengTuo::instance()) ZhengTuo::instance()->hidden();
        frames(5);
        KWorld::instance.reset();
        SpriteFixture::TearDown();
    }

    // A person library with the labels of the roads and the duel's boxes.
    Value library(const std::string& name, const Duel& d, bool isTarget) {
        return contentLibrary(name, [&](Value& description) {
            const Value root = description.get("symbols").get("root");
            const Value labels = root.get("frameLabels");
            auto add = [&](const char* l, int begin, int end, const char* e = nullptr) {
                Value r = Value::object({{"begin", begin}, {"end", end}});
                if (e) r.set("e_label", Value(e));
                labels.set(Value(l), r);
            };
            add("格挡", 20, 22, "待机");
            add("防御挨打", 20, 22, "待机");
            add("弹刀", 32, 34, "待机");
            add("被防御", 32, 34, "待机");
            add("击退", 34, 36, "待机");
            add("撞墙", 36, 38);
            add("躺", 42, 44, "起身");
            root.get("property").set("zts", Value(1.5));
            const Value attack = root.get("areaObject").get("24").at(0);
            const Value body = root.get("areaObject").get("0").at(0);
            if (isTarget) {
                if (!d.body.empty()) body.set("oi", Value(d.body));
            } else {
                attack.set("oi", Value(d.attack));
                root.get("property").set("wbl", Value(d.attackerWeight));
                if (d.paste) attack.set("past", Value(true));
                if (auto extra = d.box.asObject())
                    for (const auto& [k, v] : *extra) attack.set(Value(k), v);
                if (auto extra = d.onHit.asObject())
                    for (const auto& [k, v] : *extra) attack.get("onHit").set(Value(k), v);
            }
        });
    }
    std::shared_ptr<SCBasicPerson> person(const Value& lib, const std::string& name, double x, int facing) {
        auto p = std::dynamic_pointer_cast<SCBasicPerson>(Util::newPerson(lib, Value("root")).asHost<KGameSprite>());
        EXPECT_TRUE(p) << "persons without a class name are default persons";
        if (!p) return nullptr;
        p->setName(name);
        scene->addPerson(p, 1);
        p->setX(x);
        if (p->gameDirection() != facing) p->turnDirection();
        scene->flushDepth();
        return p;
    }
    // The warrior (or, with banditAttacks, the bandit) swings at the other.
    void duel(const Duel& d, bool banditAttacks = false, double gap = 100) {
        const Value heroLib = library("yongshi", d, banditAttacks);
        const Value banditLib = library("shanzei", d, !banditAttacks);
        hero = person(heroLib, "勇士", 1000, 1);
        bandit = person(banditLib, "山贼", 1000 + gap, -1);
        ASSERT_TRUE(hero && bandit);
        hero->group("-1");
        bandit->group("b");
        for (auto* p : {hero.get(), bandit.get()}) p->minHitNum = 10;
        frames(3);
        attacker = banditAttacks ? bandit : hero;
        target = banditAttacks ? hero : bandit;
        events = std::make_shared<std::vector<Value>>();
        auto sink = events;
        target->addEventListener(KGameSprite::EVENT_UNDER_ATTACK,
                                 [sink](pf::gpu::Event& e) { sink->push_back(e.data()); });
        hp0 = target->hp;
        attacker->gotoAndPlayLabel("攻击");
    }
    // Frames until the check holds (at most n).
    bool until(const std::function<bool()>& check, int n = 60) {
        for (int i = 0; i < n; ++i) {
            if (check()) return true;
            frame();
        }
        return check();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static std::string label(const KGameSprite& s) { return s.getCurrLabel().value_or(""); }
    // The warrior walks on its own feet (not slid by a knock-back).
    bool walking() const { return label(*hero) == "走" || label(*hero) == "起走"; }
    bool touched() const { return !events->empty() || HitEffectLogic::current(target.get()); }

    std::shared_ptr<SCBasicPerson> hero, bandit, attacker, target;
    std::shared_ptr<std::vector<Value>> events;
    double hp0 = 0;
};

TEST_F(PersonHitsTest, eachRoadOfAHitEndsInItsLabel) {
    struct Case {
        const char* name;
        Duel duel;
        const char* targetLabel;   // a prefix of the label the target shows
        const char* attackerLabel; // the attacker's, when it changes
        bool hitStop;              // the target shakes in a hit-stop
        bool damage;               // the target loses hit points
    };
    const Case cases[] = {
        {"taken: a knock-back", {"击退2", ""}, "击退", "攻击", true, true},
        {"taken: a plain hit plays a hurt variant", {"", ""}, "挨打", "攻击", true, true},
        {"blocked", {"击退2", "格挡"}, "格挡", "攻击", false, false},
        {"guarded", {"击退2", "防御:1"}, "防御挨打", "被防御", false, true},
        // A broken guard recoils into its "弹刀" and takes the hit with its hit-stop.
        {"guard broken", {"破防:1", "防御:1"}, "弹刀", "攻击", true, true},
        {"recoiled by a guard-recoil that reaches the guard", {"破防弹刀:1", "防御:1"}, "弹刀", "被防御", false, true},
        {"recoiled by a break one below the guard", {"破防:0", "防御:1"}, "弹刀", "被防御", false, true},
        {"knocked down", {"击倒", ""}, "击倒", "攻击", true, true},
        {"launched", {"击飞", ""}, "击飞", "攻击", true, true},
        {"an attacker of less than half the weight only knocks back", {"击飞", "", Value::null(), false, 0.4}, "击退",
         "攻击", true, true},
        {"an untouchable body", {"击倒", "无敌"}, "待机", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(duel(c.duel));
        bool shook = false;
        until(
            [&] {
                shook = shook || target->hitStop;
                return touched() || label(*target) != "待机";
            },
            20);
        frame();
        shook = shook || target->hitStop;
        EXPECT_EQ(label(*target).rfind(c.targetLabel, 0), 0u) << label(*target);
        if (*c.attackerLabel) {
            EXPECT_EQ(label(*attacker), c.attackerLabel);
        }
        EXPECT_EQ(shook, c.hitStop);
        EXPECT_EQ(target->hp < hp0, c.damage) << target->hp;
        if (c.damage) {
            ASSERT_FALSE(events->empty());
            // Every record the resolution sends carries the attacker and a weight ratio or a label.
            EXPECT_EQ(events->front().get("gs").asHost<KGameSprite>(), attacker);
            if (events->front().has("weightBl")) {
                EXPECT_FALSE(std::isnan(events->front().get("weightBl").toNumber()));
            }
            EXPECT_EQ(attacker->currHited(), target) << "the attacker remembers whom it hit";
        }
        hero->dispose();
        bandit->dispose();
        frames(2);
    }
}

TEST_F(PersonHitsTest, aListenerThatThrowsOnAGuardedHitIsLoggedAndTheFightGoesOn) {
    for (const char* body : {"防御:1", ""}) {
        SCOPED_TRACE(*body ? "guarded" : "taken");
        ASSERT_NO_FATAL_FAILURE(duel({"击退2", body}));
        target->addEventListener(KGameSprite::EVENT_UNDER_ATTACK,
                                 [](pf::gpu::Event&) { throw std::runtime_error("a broken listener"); });
        ASSERT_TRUE(until([&] { return !events->empty(); }, 20));
        frames(2);
        EXPECT_EQ(label(*target), *body ? "防御挨打" : "击退");
        EXPECT_LT(target->hp, hp0) << "the damage step ran before the broken listener";
        hero->dispose();
        bandit->dispose();
        frames(2);
    }
}

TEST_F(PersonHitsTest, aHoldKeepsAnAIPersonFrozenThenLaunchesItButNotThePlayersPerson) {
    Duel held{"击退2", "", Value::object({{"host", 400}})};
    held.box = Value::object({{"hon", true}, {"honpl", "击倒"}});
    for (bool player : {false, true}) {
        SCOPED_TRACE(player ? "the player's person" : "an AI person");
        ASSERT_NO_FATAL_FAILURE(duel(held, true));
        if (player) hero->contralStart();
        ASSERT_TRUE(until([&] { return label(*hero) == "击退"; }, 20));
        if (player) {
            EXPECT_TRUE(until([&] { return !hero->hitStop; }, 6)) << "no hold for the player's person";
        } else {
            frames(7);
            EXPECT_TRUE(hero->hitStop) << "frozen for the hold";
            EXPECT_EQ(label(*hero), "击退");
            ASSERT_TRUE(until([&] { return label(*hero) == "击倒"; }, 20));
            EXPECT_FALSE(hero->hitStop);
            EXPECT_TRUE(until([&] { return hero->jumpY() < 0; }, 10)) << "launched";
        }
        hero->dispose();
        bandit->dispose();
        frames(3);
    }
}

TEST_F(PersonHitsTest, thePlayersPersonWalksOnAHeldKeyOnceAHitIsOver) {
    const Duel hits[] = {{"", ""}, {"击退2", ""}};
    for (const Duel& d : hits) {
        SCOPED_TRACE(d.attack.empty() ? "a plain hit" : d.attack);
        ASSERT_NO_FATAL_FAILURE(duel(d, true));
        hero->contralStart();
        ASSERT_TRUE(until([&] { return hero->isUnderAttack(); }, 30));
        ASSERT_TRUE(until([&] { return label(*hero) == "待机"; }, 90)) << label(*hero);
        EXPECT_FALSE(hero->isUnderAttack()) << "idle is no longer under attack";
        EXPECT_FALSE(hero->hitStop);
        // The bandit steps out of reach; the held key walks the warrior away from it.
        bandit->setX(3000);
        const double x0 = hero->x();
        KContral::contral("left", hero, true);
        EXPECT_TRUE(until([&] { return walking() && hero->x() < x0 - 20; }, 60)) << label(*hero);
        KContral::contral("left", hero, false);
        hero->dispose();
        bandit->dispose();
        frames(3);
    }
}

TEST_F(PersonHitsTest, aPersonWithoutStunLabelsStandsAStunOutAndThenWalksOnTheKeyItHeld) {
    // The damage step's answer stuns the warrior for 1.5 s; it has no stun labels of its own.
    const Value stun = Value::array({Value::object({{"id", "击晕"}, {"var", "眩晕"}, {"numTime", 1500}})});
    Util::pluginObj().set("underAttack", Value(pf::Fn::make([stun](const Value&, const Value&) {
                              return Value::object({{"hp", -5}, {"buffer", Util::clone(stun)}});
                          })));
    ASSERT_NO_FATAL_FAILURE(duel({"", ""}, true));
    hero->contralStart();
    ASSERT_FALSE(hero->getIsExistLabel("眩晕"));
    ASSERT_TRUE(until([&] { return hero->isXuanyuning; }, 30));
    ASSERT_TRUE(until([&] { return label(*hero) == "待机"; }, 40)) << label(*hero);
    bandit->setX(3000);
    const double x0 = hero->x();
    KContral::contral("left", hero, true);
    frames(3);
    EXPECT_EQ(label(*hero), "待机") << "stunned: the key does not walk yet";
    ASSERT_TRUE(until([&] { return !hero->isXuanyuning; }, 60));
    EXPECT_FALSE(hero->isUnderAttack()) << "the stun is over";
    EXPECT_TRUE(until([&] { return walking() && hero->x() < x0 - 20; }, 60)) << label(*hero);
    KContral::contral("left", hero, false);
    Util::pluginObj().remove(Value("underAttack"));
    hero->dispose();
    bandit->dispose();
    frames(3);
}

TEST_F(PersonHitsTest, aHitStopWhoseAttackerIsDisposedLetsTheTargetGo) {
    ASSERT_NO_FATAL_FAILURE(duel({"", ""}, true));
    hero->contralStart();
    ASSERT_TRUE(until([&] { return hero->hitStop; }, 30));
    ASSERT_TRUE(HitEffectLogic::current(hero.get()));
    bandit->dispose();
    EXPECT_TRUE(until([&] { return !hero->hitStop && hero->isPlay(); }, 10)) << "the target's hit ends";
    ASSERT_TRUE(until([&] { return label(*hero) == "待机"; }, 90)) << label(*hero);
    EXPECT_FALSE(hero->isUnderAttack());
    const double x0 = hero->x();
    KContral::contral("left", hero, true);
    EXPECT_TRUE(until([&] { return walking() && hero->x() < x0 - 20; }, 60)) << label(*hero);
    KContral::contral("left", hero, false);
    hero->dispose();
    frames(3);
}

TEST_F(PersonHitsTest, aKnockedDownPersonFliesLandsAndRises) {
    ASSERT_NO_FATAL_FAILURE(duel({"击倒", ""}));
    ASSERT_TRUE(until([&] { return label(*bandit) == "击倒"; }, 20));
    // After the hit-stop the knock carries it up and back, away from the warrior.
    ASSERT_TRUE(until([&] { return bandit->jumpY() < 0; }, 30));
    const Value box = bandit->lastUnderAttackGS.lock()->mcObj().get("areaObject").get("24").at(0);
    EXPECT_EQ(box.get("onHit").get("hox").toNumber(), -15) << "the knock's default speeds are written into the box";
    EXPECT_EQ(box.get("onHit").get("hoy").toNumber(), -20);
    ASSERT_TRUE(until([&] { return label(*bandit) == "击倒落地"; }, 90));
    EXPECT_EQ(bandit->jumpY(), 0);
    EXPECT_GT(bandit->x(), 1100);
    ASSERT_TRUE(until([&] { return label(*bandit) == "待机"; }, 150)) << label(*bandit);
    EXPECT_FALSE(bandit->hitStop);
}

TEST_F(PersonHitsTest, aLaunchedPersonSlamsTheWallAndComesDown) {
    ASSERT_NO_FATAL_FAILURE(duel({"击飞", ""}));
    // Put the pair at the right border of the scene, which holds the bandit.
    scene->rightBorder = 2560;
    bandit->isCheckWorldBorder = true;
    hero->moveToX(2380);
    bandit->moveToX(2480);
    hero->gotoAndPlayLabel("待机");
    frames(3);
    hero->_isHoleMovie = false;
    hero->gotoAndPlayLabel("攻击");
    ASSERT_TRUE(until([&] { return label(*bandit) == "击飞"; }, 20));
    ASSERT_TRUE(until([&] { return label(*bandit) == "撞墙"; }, 60)) << label(*bandit) << " x " << bandit->x();
    ASSERT_TRUE(until([&] { return bandit->jumpY() == 0 && label(*bandit) != "撞墙"; }, 120)) << label(*bandit);
}

TEST_F(PersonHitsTest, aHeldPlayerBreaksFreeByTappingAndAnAIPersonIsReleasedAfterTheHold) {
    const Duel hold{"粘贴标签:击倒;启用挣脱:5", "", Value::object({{"host", 5000}}), true};
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player's person" : "an AI person");
        ASSERT_NO_FATAL_FAILURE(duel(hold, true));
        if (player) {
            // Its break-free skill (it is let go in the air): a sword swing.
            const Value skills = Value::object(
                {{"挣脱", Value::object({{"id", "挣脱"}, {"action", "挣脱"}, {"act", "攻击2"}, {"con", "随时"}, {"floatType", "2"}})}});
            hero->setFightData(Value::object({{"hp", 500}, {"group", "-1"}, {"skill", skills}}));
            hero->contralStart();
        } else {
            hero->contralStop();
        }
        ASSERT_TRUE(until([&] { return hero->p_kgs.lock() == bandit; }, 20));
        EXPECT_EQ(label(*hero), "击倒");
        EXPECT_EQ(bandit->pastNum(), 1);
        if (player) {
            ZhengTuo* prompt = ZhengTuo::instance();
            ASSERT_TRUE(prompt) << "the player's person gets the break-free prompt";
            for (int i = 0; i < 5; ++i) prompt->click();
            EXPECT_EQ(hero->p_kgs.lock(), bandit) << "five taps are not more than five";
            prompt->click();
            EXPECT_FALSE(hero->p_kgs.lock());
            EXPECT_EQ(bandit->pastNum(), 0);
            frames(1);
            EXPECT_EQ(label(*hero), "攻击2") << "the person breaks free with its skill";
            EXPECT_EQ(label(*bandit), "弹刀") << "the holder recoils";
        } else {
            EXPECT_FALSE(ZhengTuo::instance() && ZhengTuo::instance()->isListening());
            // The hold ends 5 s after the hit-stop.
            frames(60);
            EXPECT_EQ(hero->p_kgs.lock(), bandit);
            ASSERT_TRUE(until([&] { return !hero->p_kgs.lock(); }, 150));
            EXPECT_FALSE(hero->hitStop);
        }
        hero->dispose();
        bandit->dispose();
        frames(5);
    }
}

TEST_F(PersonHitsTest, aKilledPersonDiesAndAnAttackerThatGoesWithItsHitIsDisposedAfterTheResolution) {
    ASSERT_NO_FATAL_FAILURE(duel({"击退2", ""}));
    bandit->hp = 5;
    ASSERT_TRUE(until([&] { return bandit->isDie; }, 20));
    ASSERT_TRUE(until([&] { return label(*bandit) == "死亡" || bandit->isDisposing(); }, 60)) << label(*bandit);
    hero->dispose();
    if (!bandit->isDisposing()) bandit->dispose();
    frames(3);
    // A box that disposes its attacker ("ttd"): the target still takes the whole hit.
    Duel gone{"击倒", ""};
    ASSERT_NO_FATAL_FAILURE(duel(gone));
    hero->mcObj().get("areaObject").get("24").at(0).set("ttd", Value(true));
    ASSERT_TRUE(until([&] { return hero->isDisposing(); }, 20));
    EXPECT_EQ(label(*bandit), "击倒");
    EXPECT_LT(bandit->hp, hp0);
    frames(30);
    EXPECT_FALSE(bandit->hitStop) << "the hit-stop ends without its attacker";
}

TEST_F(PersonHitsTest, theAttackerBouncesOffAGuardThatParriesAndNotOffAPersonInItsOwnHit) {
    ASSERT_NO_FATAL_FAILURE(duel({"", ""}));
    hero->gotoAndPlayLabel("待机");
    frames(2);
    bandit->getAi();
    auto ai = bandit->aiLogic();
    ASSERT_TRUE(ai);
    ai->start();
    struct Case {
        const char* name;
        const char* body;
        const char* attack;
        bool inHit;
        bool stands;  // the hit stands
    };
    const Case cases[] = {
        {"a parry of count 0 bounces every hit", "弹刀:0;防御:0", "", false, false},
        {"a ram goes through the parry and the guard stops it", "弹刀:0;防御:0", "冲撞", false, false},
        {"a guard break goes through", "防御:0", "破防:1", false, true},
        {"a person in its own hit parries nothing", "弹刀:0;防御:0", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero->_isHoleMovie = false;
        hero->gotoAndPlayLabel("待机");
        bandit->isUnderAttack(c.inHit);
        const Value o = Value::object({{"oi", c.body}});
        const Value h_o = Value::object({{"oi", c.attack}});
        EXPECT_EQ(hero->checkHitedObject(o, h_o, bandit.get(), 0), c.stands);
        const bool bounced = std::string(c.body).find("弹刀") != std::string::npos && !c.inHit &&
                             std::string(c.attack).empty();
        EXPECT_EQ(label(*hero) == "弹刀", bounced);
        bandit->isUnderAttack(false);
    }
}

TEST_F(PersonHitsTest, throwTargetsLyingTappingAndTheStallWatchdog) {
    ASSERT_NO_FATAL_FAILURE(duel({"", ""}, false, 40));
    hero->gotoAndPlayLabel("待机");
    frames(2);
    // Side by side on the ground: each is the other's throw target.
    Value near = hero->checkBeitou();
    ASSERT_TRUE(near.isArray());
    EXPECT_EQ(near.at(0).asHost<KGameSprite>(), bandit);
    // Both in the air 250 apart in height: none.
    hero->jumpY(-300);
    bandit->jumpY(-550);
    EXPECT_TRUE(hero->checkBeitou().isNullish());
    hero->jumpY(0);
    bandit->jumpY(0);
    frames(2);
    // Lying in a label that ends in "起身": five taps (ten presses and releases) raise it at once.
    bandit->_isHoleMovie = false;
    bandit->gotoAndPlayLabel("躺");
    for (int i = 0; i < 5; ++i) {
        bandit->key_a(true);
        bandit->key_a(false);
    }
    EXPECT_EQ(label(*bandit), "起身");
    // A person stopped by a script in the air and never resumed plays again
    // after 5 s and falls.
    bandit->gotoAndPlayLabel("待机");
    frames(2);
    hero->jumpY(-300);
    hero->stop();
    frames(static_cast<int>(5500 / (1000.0 / 30)));
    EXPECT_TRUE(hero->isPlay());
    EXPECT_TRUE(until([&] { return hero->jumpY() == 0; }, 60));
}

}  // namespace
