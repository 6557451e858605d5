// The role record on the content pack's fight tables (written by the
// content builder into the packaged folder and read by the asset manager):
// level from experience, monster and soul rows, skill rows, the item
// refusal, the weapon's damage type, the game events and the role's id as
// the engine stores send it.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentPack.h"
#include "SpriteFixture.h"
#include "engine/foundation/HttpConnect.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/KGameUtil.h"
#include "fight/hud/RoleInfo.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// Checks the role record against fight tables that are built anew for each test. The record is a
// single shared instance reached through role(); disposing of it makes the next call create a new
// one, which is how a test gets a clean start or proves that something was stored. Outgoing
// effects are watched from two sides: game events land in the events list through a hook in
// Util::rootObject, and a test may put its own functions into Util::pluginObj(). Both are global,
// so TearDown puts them back.
class RoleInfoTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        buildContentTables();
        // Done after the tables are written, so that the record created by the next role() call
        // starts from them and not from the state of an earlier test.
        RoleInfo::dispose();
        // The host's analytics hook, recording each game event.
        Util::rootObject = Value::object(
            {{"getSDK", Value(pf::Fn::make([this](Value) {
                  return Value::object({{"custumEvent", Value(pf::Fn::make([this](Value name, Value data) {
                                             events.emplace_back(name.toString(), data);
                                             return Value();
                                         }))}});
              }))}});
    }
    void TearDown() override {
        // The hook captures this fixture, and plugin functions set by a test may capture its
        // locals by reference. Both must be gone before what they point to is destroyed.
        Util::rootObject = Value();
        Util::pluginObj() = Value::object();
        RoleInfo::dispose();
        SpriteFixture::TearDown();
    }
    RoleInfo& role() { return RoleInfo::getInstance(); }
    std::vector<std::pair<std::string, Value>> events;
};

TEST_F(RoleInfoTest, theLevelIsTheFirstRowWhoseTotalExperienceExceedsTheGivenOne) {
    // An experience equal to a total already belongs to the next level: 100 gives level 2 with 0
    // gained. For 449 the first larger total is 450, so the level is 3, with 449 − 250 = 199
    // gained out of a span of 200. Beyond the last row the level stays 3 and curExp goes on
    // growing past the span, as 9000 − 250 = 8750 shows. NaN counts as 0.
    struct Case {
        int job;
        double exp;
        double lv, curExp, span;
    };
    // Warriors end levels 1..3 at 100, 250 and 450; assassins 1..2 at 90, 230.
    const Case cases[] = {{1, 0, 1, 0, 100},   {1, 99, 1, 99, 100},    {1, 100, 2, 0, 150},
                          {1, 449, 3, 199, 200}, {1, 9000, 3, 8750, 200}, {1, NAN, 1, 0, 100},
                          {2, 95, 2, 5, 140}};
    for (const Case& c : cases) {
        // The job picks the level table: 95 is still level 1 for a warrior but is already past the
        // assassin's 90.
        role().setDebugInfo(Value::object({{"job", Value(c.job)}}));
        const Value info = role().getLevelInfoFromExp(c.exp);
        SCOPED_TRACE(std::to_string(c.job) + "/" + std::to_string(c.exp));
        ASSERT_TRUE(info.isObject());
        EXPECT_EQ(info.get("lv").toNumber(), c.lv);
        EXPECT_EQ(info.get("curExp").toNumber(), c.curExp);
        EXPECT_EQ(info.get("exp").toNumber(), c.span);
        EXPECT_TRUE(info.get("o").isObject());
    }
}

TEST_F(RoleInfoTest, experienceNeverGoesBelowZeroAndALevelChangeIsAGameEvent) {
    int changes = 0;
    role().addEventListener(RoleInfo::EVENT_DATA_CHANGE, [&](pf::gpu::Event&) { ++changes; });
    // 260 passes both 100 and 250, so the level goes from 1 to 3 in one call. One event is sent
    // for the whole jump, with 260 − 250 = 10 as the experience within the level.
    role().addTotalExp(260, false);
    EXPECT_EQ(role().level, 3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "userLevel");
    EXPECT_EQ(events[0].second.get("lv").toNumber(), 3);
    EXPECT_EQ(events[0].second.get("curExp").toNumber(), 10);
    role().addTotalExp(-1000, false);
    // 260 − 1000 would be negative; the total stops at 0 and the level falls back with it.
    EXPECT_EQ(role().totalExp(), 0);
    EXPECT_EQ(role().level, 1);
    // One change for each addTotalExp call, however many levels it crosses.
    EXPECT_EQ(changes, 2);
    const Value fight = role().getFightData();
    EXPECT_EQ(fight.get("job").toNumber(), 1);
    EXPECT_EQ(fight.get("exp").toNumber(), 0);
    EXPECT_EQ(fight.get("hp").toNumber(), 500);
    EXPECT_TRUE(fight.get("eo").isObject());
}

TEST_F(RoleInfoTest, monsterRowsAndTheSoulIdOfAModelComeFromTheMonsterTable) {
    EXPECT_EQ(role().getMosterData("daocaoren").get("name").toString(), "稻草人");
    EXPECT_EQ(role().getMosterData("daocaoren_stand").get("hp").toNumber(), 120);
    EXPECT_TRUE(role().getMosterData("nobody").isNull());
    EXPECT_EQ(role().getGidFromModel("daocaoren").toString(), "b_daocaoren");
    EXPECT_TRUE(role().getGidFromModel("nobody").isNull());

    int modified = 0;
    role().addEventListener(RoleInfo::EVENT_SOUL_MODIFY, [&](pf::gpu::Event&) { ++modified; });
    // A soul that is not owned reads as null, even though its monster row exists.
    EXPECT_TRUE(role().getSoul("b_daocaoren").isNull());
    role().addSoul("b_daocaoren");
    EXPECT_EQ(role().getSoul("b_daocaoren").get("id").toString(), "b_daocaoren");
    EXPECT_EQ(modified, 1);
}

TEST_F(RoleInfoTest, theTipOfAGainedSoulIsInTheColourOfTheMonstersQuality) {
    std::vector<std::string> tips;
    // The plugin function stands in for the on-screen tip and keeps the text it would show.
    Util::pluginObj().set("uiTip", Value(pf::Fn::make([&](const std::string& s, double, int) { tips.push_back(s); })));
    struct Case {
        Value quality;
        const char* colour;
    };
    // The quality may be a number or a numeric string, as "4" shows. A quality of 1 and a missing
    // one both fall back to white.
    const Case cases[] = {{Value(2), "9AF083"}, {Value(3), "6CD3D3"}, {Value("4"), "DA6DD5"},
                          {Value(5), "E3CD48"}, {Value(1), "ffffff"}, {Value(), "ffffff"}};
    // This is the table's live row and not a copy: the changes made to it in the loop are what
    // addSoul reads.
    const Value row = role().getMosterData("b_daocaoren");
    ASSERT_TRUE(row.isObject());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        tips.clear();
        // The undefined case takes the key away, so a row without any quality is tested too.
        if (c.quality.isUndefined())
            row.objectPtr()->remove("quality");
        else
            row.set("quality", c.quality);
        // A soul that is already owned still gives a tip when it is added again.
        role().addSoul("b_daocaoren");
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(tips[0], std::string("<font color='#") + c.colour + "'>获得:“稻草人之魂”</font>");
    }
    // A soul without a monster row is named by its id, in white.
    tips.clear();
    role().addSoul("b_nobody");
    EXPECT_EQ(tips, std::vector<std::string>{"<font color='#ffffff'>获得:“b_nobody之魂”</font>"});
}

TEST_F(RoleInfoTest, skillRowsComeFromTheActionSheetAndEffectsThroughTheirBuffers) {
    const auto actions = role().getSkillContArr("挣脱").asArray();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->get(0).get("label").toString(), "挣脱");
    EXPECT_TRUE(role().getSkillContArr("nothing").isNull());

    const auto direct = role().getSkillContent("yao_hp").asArray();
    ASSERT_TRUE(direct && direct->length() == 1);
    EXPECT_EQ(direct->get(0).get("var").toString(), "huixue");
    // A skill id gives the rows of its buffer ids; "|" joins several ids.
    const auto both = role().getSkillContent("挣脱|yao_hp|nothing").asArray();
    // Of the three ids the unknown one adds nothing and does not spoil the others. The rows keep
    // the order of the ids, so the buffer row of 挣脱 comes before that of yao_hp.
    ASSERT_TRUE(both && both->length() == 2);
    EXPECT_EQ(both->get(0).get("var").toString(), "hujia");
}

TEST_F(RoleInfoTest, anItemWhoseEffectIsHeldIsRefusedAndAnotherIsUsed) {
    auto hero = sprite("hero");
    role().setUser(hero);
    // Held effects are keyed by the var of their rows. The key hujia is enough to block b_hujia,
    // even with an empty object as its value, while yao_hp works on huixue and passes.
    hero->bufferCatch = Value::object({{"hujia", Value::object()}});
    EXPECT_FALSE(role().useItem("b_hujia"));
    // A refused item sends no event.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(role().useItem("yao_hp"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "useItem");
    EXPECT_EQ(events[0].second.get("id").toString(), "yao_hp");
}

TEST_F(RoleInfoTest, thePlayersDamageTypeIsTheWeaponsElsePhysical) {
    auto hero = sprite("hero");
    role().setUser(hero);
    EXPECT_EQ(hero->dam_type, "phy");
    // The type is read from the info of the item worn in slot "1". Changing the record this way is
    // followed by another setUser, which passes the type on to the sprite.
    role().setDebugInfo(Value::object(
        {{"equip", Value::object({{"1", Value::object({{"info", Value::object({{"dam_type", Value("fir")}})}})}})}}));
    role().setUser(hero);
    EXPECT_EQ(hero->dam_type, "fir");
    EXPECT_EQ(role().user(), hero);
}

TEST_F(RoleInfoTest, theEngineStoresSendTheRecordsRoleId) {
    EXPECT_EQ(RoleInfoLink::roleId(), 1);
    FightHooks::install();
    role().setDebugInfo(Value::object({{"roleId", Value(7)}}));
    EXPECT_EQ(RoleInfoLink::roleId(), 7);
    FightHooks::uninstall();
    // The record still says 7; with the hooks removed, the link answers with its default of 1
    // again.
    EXPECT_EQ(RoleInfoLink::roleId(), 1);
}

TEST_F(RoleInfoTest, tradeSpendsAndEarnsGoldRefusesWhatCannotBePaidAndKeepsTheItems) {
    role().setDebugInfo(Value::object({{"gold", Value(100)}}));
    // The last argument is the price of the whole lot, not of one piece: two for 60 leave 100 − 60
    // = 40. The next purchase at 50 is more than that, and selling three of two is refused as
    // well; neither changes the gold or the count.
    EXPECT_TRUE(role().buyItem("yao_hp", 2, 60));
    EXPECT_FALSE(role().buyItem("yao_hp", 1, 50));
    EXPECT_FALSE(role().sellItem("yao_hp", 3, 10));
    EXPECT_EQ(role().gold(), 40);
    EXPECT_EQ(role().propNum("yao_hp"), 2);
    EXPECT_TRUE(role().sellItem("yao_hp", 2, 20));
    EXPECT_EQ(role().gold(), 60);
    EXPECT_EQ(role().propNum("yao_hp"), 0);
    EXPECT_TRUE(role().buyItem("yao_mp", 1, 10));
    // The next record reads the items back from the store.
    RoleInfo::dispose();
    EXPECT_EQ(role().propNum("yao_mp"), 1);
    // The items are stored under the key "prop", as an object from item id to count.
    EXPECT_EQ(SaveLogic::getInstance().getObject("prop").get("yao_mp").toNumber(), 1);
}

TEST_F(RoleInfoTest, equipmentComesFromThePluginsAnswerElseTheTableAndTheWornWeaponSetsTheDamageType) {
    // The weapon table is filled by hand, so the test does not depend on the rows of the content
    // pack.
    role().wuqi = Value::object({{"jian", Value::object({{"model", Value("jian")}, {"e1", Value("力量")},
                                                         {"dam_type", Value("ice")}})}});
    role().setDebugInfo(Value::object({{"gold", Value(500)}}));
    const Value fromTable = role().getPropInfo("jian");
    EXPECT_EQ(fromTable.get("e1").toString(), "力量");
    EXPECT_EQ(fromTable.get("dam_type").toString(), "ice");
    // Too little gold and an unknown id are both refused before anything is paid, so the later 200
    // is taken from the full 500.
    EXPECT_FALSE(role().buyEquip("jian", 600));
    EXPECT_FALSE(role().buyEquip("none", 1));
    ASSERT_TRUE(role().buyEquip("jian", 200));
    EXPECT_EQ(role().gold(), 300);
    ASSERT_EQ(role().equipArr().asArray()->length(), 1u);

    auto hero = sprite("hero");
    role().setUser(hero);
    // Wearing and taking off act on the current user at once; no further setUser is needed. With
    // slot "1" empty the type falls back to phy.
    role().equip("1", role().equipArr().asArray()->get(0));
    EXPECT_EQ(hero->dam_type, "ice");
    role().unequip("1");
    EXPECT_EQ(hero->dam_type, "phy");

    // The plugin is asked first and its answer hides the table's row for the same id.
    Util::pluginObj().set("getPropInfo", Value(pf::Fn::make([](const Value& id) {
                                  return Value::object({{"id", id}, {"e1", Value("插件")}});
                              })));
    EXPECT_EQ(role().getPropInfo("jian").get("e1").toString(), "插件");
    Util::pluginObj().remove(Value("getPropInfo"));
}

TEST(KGameUtilTest, weightGrowsFromFiftyKilogramsAtAHundredAndFiftyCentimetres) {
    // Each centimetre above or below 150 counts for 0.6 kg: 170 gives 50 + 20 × 0.6 = 62, and 140
    // gives 50 − 6 = 44.
    const std::pair<double, double> cases[] = {{150, 50}, {170, 62}, {180, 68}, {140, 44}};
    for (const auto& [stature, kg] : cases) EXPECT_DOUBLE_EQ(KGameUtil::getWeight(stature), kg);
    EXPECT_TRUE(KGameUtil::isDefaultRigidBody);
}

}  // namespace
