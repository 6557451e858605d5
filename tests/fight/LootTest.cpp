// A defeat's loot on the content pack's meadow: the scarecrow's drop table
// row (seeded draws) becomes a floor item and a bag with the coins; the bag
// opens when the player walks over it, the floor item after 5 s; the icons
// give their items to the fight HUD, the coins its money, and the orbs the
// role's experience. At the scene's end the role record with the fight's
// coins and experience goes to the local game server once.
#include <gtest/gtest.h>

#include <fstream>

#include "FightServerPeer.h"
#include "GpuSceneFixture.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/combat/ShowMoneyLogic.h"
#include "fight/combat/ShowPropLogic.h"
#include "fight/hud/BatchHttpConnect.h"
#include "fight/hud/KContral.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/SCBasicPerson.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/FightRewards.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Stage.h"
#include "support/HttpTestServer.h"
#include "support/Pump.h"

namespace {

using pf::Value;

class LootTest : public GpuSceneFixture {
protected:
    void SetUp() override {
        GpuSceneFixture::SetUp();
        KSetTimeout::dispose();
        peer = serveFightTables(dir.path(), server);
        ASSERT_TRUE(peer);
        FightHooks::uninstall();
        Util::clientURLArr = Value::array({Value(server.url(GameClientPeer::kPath))});
        FightHooks::install();
        RoleInfo::dispose();
        KFightUI::dispose();
        Meadow meadow = openMeadow(true);
        ASSERT_TRUE(meadow.scene);
        personLib = meadow.personLib;
        scene = meadow.scene;
        player = meadow.player;
        KFightUI::getInstance().setBp(player);
    }
    void TearDown() override {
        scene.reset();
        player.reset();
        Util::clientURLArr = Value::null();
        GpuSceneFixture::TearDown();
        KSetTimeout::dispose();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            step();
            KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
        }
    }
    std::shared_ptr<KGameSprite> scarecrow(double x) {
        auto m = KGameSprite::create(personLib, "root");
        scene->addGameSprite(m, 1);
        m->setX(x);
        m->setFightData(RoleInfo::getInstance().getMosterData("daocaoren"));
        return m;
    }
    // The waiting floor items and bags.
    std::vector<std::shared_ptr<KProp>> waiting() { return ShowPropLogic::getInstance().propCatch(); }
    std::shared_ptr<KProp> bag() {
        for (auto& p : waiting())
            if (p->type == 0) return p;
        return nullptr;
    }
    int hudCount(const std::string& id) {
        for (const auto& [item, n] : KFightUI::getInstance().items())
            if (item.get("id").toString() == id || item.get("pid").toString() == id) return n;
        return 0;
    }
    std::vector<Value> roleReports() {
        std::vector<Value> out;
        for (const auto& r : server.requests())
            if (const auto batch = pf::Json::parseOrNull(r.body).asArray())
                for (const Value& q : batch->items())
                    if (q.get("type").toString() == "saveJson" && q.get("name").toString() == "roleInfo") out.push_back(q);
        return out;
    }

    pf::test::HttpTestServer server;
    std::unique_ptr<GameClientPeer> peer;
    Value personLib;
    std::shared_ptr<KWorld> scene;
    std::shared_ptr<KGameSprite> player;
};

TEST_F(LootTest, aDefeatedScarecrowDropsItsTableRowAndTheBagOpensByWalkingTheHatAfterFiveSeconds) {
    // The same seed draws the same row twice: once to know it, once for the monster.
    Util::setRandomSeed(7);
    const Value expected = Util::getPropById("daocaoren");
    Util::setRandomSeed(7);
    auto m = scarecrow(800);
    ASSERT_EQ(pf::Json::stringify(m->propArr), pf::Json::stringify(expected));
    int floorItems = 0, bagPieces = 0;
    for (const Value& row : expected.asArray()->items()) {
        if (row.get("pid").toString() == "caomao") ++floorItems;
        if (row.get("pid").toString() == "daocao") bagPieces += row.get("num").toInt32();
    }
    ASSERT_EQ(floorItems, 1) << "this seed draws the hat";
    ASSERT_EQ(bagPieces, 2) << "and two straws";
    m->modifyHP(-1000);
    ASSERT_TRUE(m->isDie);
    auto b = bag();
    ASSERT_TRUE(b) << "the coins always make a bag";
    EXPECT_EQ(b->coin, 5);
    EXPECT_EQ(b->obj.length(), 1u) << "the straw entry";
    ASSERT_TRUE(stepUntil([&] { return static_cast<int>(waiting().size()) == 1 + floorItems; }))
        << "the hat's library loads from the prop folder";
    EXPECT_EQ(KFightUI::getInstance().propLen(), 2) << "the hat once shown, the straw entry of the bag";
    // Nothing can be picked up in the air.
    EXPECT_FALSE(b->check(b->x(), 0, player));
    std::shared_ptr<KProp> hat;
    for (auto& p : waiting())
        if (p->type == 1) hat = p;
    ASSERT_TRUE(hat);
    for (int i = 0; i < 300 && !hat->isCheckClick; ++i) frame();
    ASSERT_TRUE(hat->isCheckClick) << "pickable from its first landing";
    const double landed = KSetTimeout::getInstance().getNow();
    for (int i = 0; i < 300 && !b->isMotionDone(); ++i) frame();
    ASSERT_TRUE(b->isMotionDone() && b->isCheckClick);
    // The player walks onto the bag: it opens, its straw and coins fly.
    player->setX(b->x());
    EXPECT_TRUE(b->isOpen());
    EXPECT_FALSE(hat->isOpen()) << "the hat lies out of reach";
    EXPECT_EQ(waiting().size(), 1u) << "an open item leaves the waiting list";
    // The hat, never walked over, opens by itself 5 s after it landed.
    while (!hat->isOpen() && KSetTimeout::getInstance().getNow() - landed < 6000) frame();
    EXPECT_TRUE(hat->isOpen());
    EXPECT_GE(KSetTimeout::getInstance().getNow() - landed, KProp::kAutoOpenMs - 100);
    for (int i = 0; i < 300 && (KFightUI::getInstance().money() < 5 || hudCount("daocao") < bagPieces ||
                                hudCount("caomao") < floorItems);
         ++i)
        frame();
    EXPECT_EQ(KFightUI::getInstance().money(), 5) << "each coin counted once, when collected";
    EXPECT_EQ(hudCount("daocao"), bagPieces);
    EXPECT_EQ(hudCount("caomao"), floorItems);
    EXPECT_TRUE(waiting().empty());
    // The engine restart sets the fight's totals back.
    ASSERT_EQ(ShowPropLogic::getPropV.length(), 2u);
    Util::restart();
    EXPECT_TRUE(ShowPropLogic::getPropV.isNull());
    EXPECT_EQ(FightRewards::fightMoney, 0);
    EXPECT_EQ(ShowExpEffectLogic::instance()->addExpNum, 0);
}

TEST_F(LootTest, coinsAndExperienceReachTheRoleAndTheGameServerOnceAlsoWhenTheMonsterIsRemovedDuringItsDeath) {
    RoleInfo& role = RoleInfo::getInstance();
    const double expBefore = role.totalExp();
    auto m = scarecrow(600);
    // The scene's script takes the defeated monster away at once.
    m->addEventListener(KGameSprite::EVENT_DIE, [m](pf::gpu::Event&) {
        m->removeFromParent();
        m->dispose();
    });
    m->modifyHP(-1000);
    m->die();
    m->dieShowProp();
    EXPECT_EQ(FightRewards::fightMoney, 5);
    ASSERT_TRUE(bag()) << "the loot still lies where the monster fell";
    ASSERT_TRUE(ShowExpEffectLogic::instance());
    EXPECT_EQ(ShowExpEffectLogic::instance()->addExpNum, 20);
    // The orbs home in on the player and credit it on arrival.
    ASSERT_TRUE(stepUntil([&] { return ShowExpEffectLogic::instance()->live() == 0; }, 400));
    EXPECT_EQ(role.totalExp(), expBefore + 20);
    // The bag opens by itself, the coins land and are collected.
    for (int i = 0; i < 400 && KFightUI::getInstance().money() < 5; ++i) frame();
    EXPECT_EQ(KFightUI::getInstance().money(), 5);
    EXPECT_TRUE(roleReports().empty()) << "nothing is sent during the fight";
    // The fight ends: the role gains the coins and reports once.
    const double goldBefore = role.gold();
    scene->dispose();
    EXPECT_EQ(role.gold(), goldBefore + 5);
    EXPECT_EQ(role.totalExp(), expBefore + 20) << "no experience twice";
    for (int i = 0; i < 12; ++i) frame();
    ASSERT_TRUE(pf::test::waitUntil(runtime, [&] { return BatchHttpConnect::getClient()->waiting() == 0; }));
    const auto reports = roleReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].get("data").get("exp").toNumber(), expBefore + 20);
    EXPECT_EQ(reports[0].get("data").get("gold").toNumber(), goldBefore + 5);
}

TEST_F(LootTest, orbsLevelThePlayerUpAndThePointsOfADeadPlayerAreCreditedAtTheFightsEnd) {
    RoleInfo& role = RoleInfo::getInstance();
    ASSERT_EQ(role.level, 1);
    auto m = scarecrow(700);
    ASSERT_TRUE(stepUntil([&] { return m->parent() != nullptr; })) << "on its line once the scene is set up";
    ShowExpEffectLogic& orbs = ShowExpEffectLogic::getInstance();
    orbs.show(*m, 120);
    ASSERT_TRUE(stepUntil([&] { return orbs.live() == 0; }, 400));
    EXPECT_EQ(role.totalExp(), 120);
    EXPECT_EQ(role.level, 2) << "100 points end level 1";
    EXPECT_TRUE(player->fightData().get("levelup").toBoolean()) << "the fight data is rebuilt";
    // Points that reach a dead player are kept, then credited once.
    player->isDie = true;
    orbs.show(*m, 30);
    ASSERT_TRUE(stepUntil([&] { return orbs.live() == 0 || orbs.owedExp == 30; }, 400));
    EXPECT_EQ(role.totalExp(), 120);
    scene->dispose();
    EXPECT_EQ(role.totalExp(), 150);
    for (int i = 0; i < 12; ++i) frame();
    ASSERT_TRUE(pf::test::waitUntil(runtime, [&] { return BatchHttpConnect::getClient()->waiting() == 0; }));
    ASSERT_EQ(roleReports().size(), 1u);
    EXPECT_EQ(roleReports()[0].get("data").get("exp").toNumber(), 150);
}

TEST(LootSplit, aPartsSizeGrowsWithTheThresholdsItReachesAndRemovalTakesFromEarlierEntries) {
    struct Case {
        double part, step, scale;
    };
    for (const Case& c : {Case{5, 0.1, 1}, Case{35, 0.1, 1.2}, Case{35, 0.3, 1.6}, Case{100, 0.1, 1.5}}) {
        SCOPED_TRACE(c.part);
        EXPECT_NEAR(loot::partScale(c.part, c.step), c.scale, 1e-9);
    }
    ShowPropLogic::getPropV = Value::array({Value::object({{"pid", Value("a")}, {"num", Value(2)}}),
                                            Value::object({{"pid", Value("b")}, {"num", Value(1)}}),
                                            Value::object({{"pid", Value("a")}, {"num", Value(1)}})});
    ShowPropLogic::removeProp("a", 2);
    ASSERT_EQ(ShowPropLogic::getPropV.length(), 2u);
    EXPECT_EQ(ShowPropLogic::getPropV.get(Value(0)).get("num").toNumber(), 1) << "the rest from the earlier one";
    ShowPropLogic::removeProp("b", 0);
    EXPECT_EQ(ShowPropLogic::getPropV.length(), 2u) << "nothing to take";
    ShowPropLogic::getPropV = Value::null();
}

TEST_F(LootTest, aType3ItemWaitsForTheAttackKeyAnOrbRowFliesAndAnItemWhoseLibraryIsMissingIsNotCounted) {
    // An item table of its own: a potion used on the spot, an orb row and
    // a ring whose library the content does not have.
    const Value table = Value::object({
        {"xiaoxueping", Value::object({{"id", Value("xiaoxueping")}, {"type", Value(3)}, {"model", Value("xiaoxueping")}})},
        {"jingyanqiu", Value::object({{"id", Value("jingyanqiu")}, {"type", Value(6)}, {"model", Value("0x66CCFF")}})},
        {"jiezhi", Value::object({{"id", Value("jiezhi")}, {"type", Value(1)}, {"model", Value("jiezhi")}})},
    });
    const std::vector<std::uint8_t> bytes = pf::amf3::encode(table);
    std::ofstream(dir / "app" / "res" / "vmserver" / "daojubiao.jobj", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto m = scarecrow(700);
    ASSERT_TRUE(stepUntil([&] { return m->parent() != nullptr; }));
    const Value drops = Value::array({Value::object({{"pid", Value("xiaoxueping")}}),
                                      Value::object({{"pid", Value("jingyanqiu")}, {"num", Value(0)}}),
                                      Value::object({{"pid", Value("jiezhi")}})});
    ShowPropLogic::getInstance().show(*m, drops, 0);
    EXPECT_EQ(ShowExpEffectLogic::getInstance().live(), 1u) << "num 0 is one orb";
    EXPECT_EQ(drops.length(), 0u) << "nothing went into a bag";
    for (int i = 0; i < 60; ++i) frame();
    ASSERT_EQ(waiting().size(), 1u) << "the ring's library is missing: not shown";
    EXPECT_TRUE(ShowPropLogic::getPropV.isNull()) << "neither the potion, the orb nor the lost ring is counted";
    auto potion = waiting().front();
    EXPECT_EQ(potion->type, 3);
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_FALSE(potion->isOpen()) << "it never opens by itself";
    player->setX(potion->x());
    EXPECT_FALSE(potion->isOpen()) << "nor by walking over it";
    EXPECT_TRUE(ShowPropLogic::getInstance().check(*player)) << "the attack key takes it";
    EXPECT_TRUE(potion->isOpen());
    EXPECT_TRUE(waiting().empty());
    EXPECT_FALSE(ShowPropLogic::getInstance().check(*player));
}

// The pick-up is the same for the plain person and the content pack's
// default person.
class LootPickUpTest : public LootTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LootPickUpTest, thePlayersAttackKeyPicksUpAnItemUsedOnTheSpotInsteadOfAttacking) {
    const bool defaultPerson = GetParam();
    const Value table = Value::object(
        {{"xiaoxueping", Value::object({{"id", Value("xiaoxueping")}, {"type", Value(3)}, {"model", Value("xiaoxueping")}})}});
    const std::vector<std::uint8_t> bytes = pf::amf3::encode(table);
    std::ofstream(dir / "app" / "res" / "vmserver" / "daojubiao.jobj", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto heroLib = addRecorded("yongshi", Value("person"));
    assets().loadStart();
    ASSERT_TRUE(stepUntil([&] { return !heroLib->empty(); }));
    std::shared_ptr<BasicPerson> hero;
    if (defaultPerson) hero = SCBasicPerson::create(heroLib->front(), "root");
    else hero = BasicPerson::create(heroLib->front(), "root");
    hero->setFightData(Value::object({{"hp", 500}, {"group", "-1"}}));
    scene->addPerson(hero, 1);
    hero->setX(900);
    RoleInfo::getInstance().setUser(hero);
    auto m = scarecrow(600);
    ASSERT_TRUE(stepUntil([&] { return m->parent() != nullptr; }));
    ShowPropLogic::getInstance().show(*m, Value::array({Value::object({{"pid", Value("xiaoxueping")}})}), 0);
    for (int i = 0; i < 60 && waiting().empty(); ++i) frame();
    ASSERT_EQ(waiting().size(), 1u);
    auto potion = waiting().front();
    // Its throw is drawn at random: wait until it rests.
    for (int i = 0; i < 300 && !potion->isMotionDone(); ++i) frame();
    ASSERT_TRUE(potion->isMotionDone());
    hero->gotoAndPlayLabel("待机");
    // Its landing place is random too, so the hero stands well away from it.
    hero->setX(potion->x() < 1000 ? potion->x() + 400 : potion->x() - 400);
    // Out of reach the key attacks as ever (the plain person has no attack
    // of its own for it) and the potion stays.
    KContral::contral("a", hero, true);
    KContral::contral("a", hero, false);
    EXPECT_FALSE(potion->isOpen());
    EXPECT_NE(hero->getCurrLabel().value_or(""), "拿道具");
    if (!defaultPerson) {
        EXPECT_EQ(hero->getCurrLabel().value_or(""), "待机");
    }
    hero->gotoAndPlayLabel("待机");
    hero->setX(potion->x());
    KContral::contral("a", hero, true);
    EXPECT_TRUE(potion->isOpen());
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(hero->getCurrLabel().value_or(""), "拿道具");
    KContral::contral("a", hero, false);
    // A sprite that is not the player's takes nothing.
    EXPECT_FALSE(ShowPropLogic::getInstance().check(*m));
}

INSTANTIATE_TEST_SUITE_P(People, LootPickUpTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "defaultPerson" : "plainPerson"; });

}  // namespace
