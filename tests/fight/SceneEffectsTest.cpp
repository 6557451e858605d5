// Scene effects of a fight: rocks falling in scenes that allow them, the
// experience share of summoned persons, and what a shake tells the clips.
#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/hud/RoleInfo.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// Covers what a fight scene does to the things inside it: dropping rocks, sharing experience among
// persons, and passing a shake on to clips. The rock library is written in SetUp but loaded only
// when a test calls loadRocks(), so the state without a library can be tested first. rockScene()
// then replaces the plain scene with one whose property allows rocks, and rocksOf() picks the
// fallen ones out of a scene's worldSprites.
class SceneEffectsTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // The sizes and places of the rocks are random; a fixed seed makes each run draw the same
        // ones.
        Util::setRandomSeed(3);
        KmcBuilder rocks("特效_洞穴特效");
        rocks.symbol("石柱").frames(4).frameTime(33).label("空中", 0, 2).label("落地", 2, 4).layer(
            {KmcBuilder::key("img_rock").at(-20, -60).span(4)});
        rocks.picture("atlas", "img_rock", 40, 60, 0xFF777777);
        // The file is stored under its toneless pinyin, as the asset manager looks it up.
        writeApp("res/effect/" + PinYinUtil::toPinyin("特效_洞穴特效.kmc"), rocks.bytes());
    }
    void TearDown() override {
        RoleInfo::dispose();
        Util::pluginObj() = Value::object();
        SpriteFixture::TearDown();
    }
    void loadRocks() {
        assets().addLoad("特效_洞穴特效.kmc", Value("effect"));
        assets().loadStart();
        settle();
        // A fatal check in a helper ends the helper and not the calling test, which goes on with
        // the failure recorded.
        ASSERT_FALSE(assets().getLibObj("特效_洞穴特效.kmc").isNullish());
    }
    // A scene whose symbol's property has fallRock.
    std::shared_ptr<KWorld> rockScene() {
        const std::map<std::string, std::pair<int, int>> pictures = {{"img_ground", {2560, 640}}};
        auto b = sceneLibrary(Value::object({{"screenH", 640},
                                             {"screenW", 2560},
                                             {"floor", 400},
                                             {"floorHeight", 200},
                                             {"floorWidth", 2560},
                                             {"property", Value::object({{"fallRock", 1}})}}),
                              {{"地面", "img_ground"}}, pictures);
        // The fixture's own scene is let go before its replacement is built; from then on the
        // caller works with the returned one.
        scene.reset();
        auto s = sceneOf(loadLibrary(b, pictures));
        stage->addChild(s);
        return s;
    }
    static std::vector<std::shared_ptr<KGameSprite>> rocksOf(KWorld& w) {
        std::vector<std::shared_ptr<KGameSprite>> out;
        // The order of worldSprites is kept, so the last entry is the rock added last.
        for (const auto& s : w.worldSprites)
            if (s->mcName() == "石柱") out.push_back(s);
        return out;
    }
};

TEST_F(SceneEffectsTest, RocksFallOnlyWhereTheSceneAllowsThem) {
    // No library yet, and a scene without fallRock: nothing.
    scene->fallHit(nullptr, 4);
    EXPECT_TRUE(rocksOf(*scene).empty());
    loadRocks();
    scene->fallHit(nullptr, 4);
    EXPECT_TRUE(rocksOf(*scene).empty()) << "the scene has no fallRock";
    auto w = rockScene();
    w->fallHit(nullptr, 4);
    auto rocks = rocksOf(*w);
    ASSERT_EQ(rocks.size(), 5u) << "the count runs from 4 down to 0";
    for (const auto& r : rocks) {
        // With no sprite given, the rocks get a group of their own that is neither side's.
        EXPECT_EQ(r->group(), "空中石柱");
        EXPECT_NEAR(r->jumpY(), -w->contentHeight(), 60) << "a view height above its floor";
        EXPECT_GE(r->scale(), 0.5);
        EXPECT_LE(r->scale(), 1);
        EXPECT_GE(r->x(), w->getCameraLeft());
        EXPECT_LE(r->x(), w->getCameraLeft() + w->getCameraWidth());
        EXPECT_EQ(r->shadowType, 2);
        EXPECT_EQ(r->shadowWScale, 2);
        EXPECT_EQ(r->getCurrLabel().value_or(""), "空中");
    }
    // Rocks of a sprite's side spare that side.
    auto hero = sprite("hero");
    hero->group("1");
    w->addGameSprite(hero, 1);
    w->fallHit(hero.get(), 0);
    rocks = rocksOf(*w);
    // A count of 0 still drops one rock, as the loop includes zero: 5 + 1 = 6.
    ASSERT_EQ(rocks.size(), 6u);
    EXPECT_EQ(rocks.back()->group(), "1");
    // By name, as frame scripts call it.
    w->callMethod("fallHit", std::vector<Value>{Value::null(), Value(1)});
    // A count of 1 drops two more, 6 + 2 = 8. A null value in the first place means that no sprite
    // caused the fall.
    EXPECT_EQ(rocksOf(*w).size(), 8u);
}

TEST_F(SceneEffectsTest, SummonedPersonsShareTheExperienceAndLevelUpOnce) {
    buildContentTables();
    // A record created before the tables were built must not be reused.
    RoleInfo::dispose();
    RoleInfo& role = RoleInfo::getInstance();
    role.setDebugInfo(Value::object({{"job", Value(1)}}));
    // The soul's experience is kept in the info object given here, and the shares are added to it.
    role.addSoul("b_daocaoren", Value::object({{"exp", 0}}));
    int levelUps = 0;
    Util::pluginObj().set("showEffectLevelup", Value(pf::Fn::make([&levelUps](Value) { ++levelUps; })));
    auto ally = sprite("ally");
    ally->cn = "BP";
    ally->group("1");
    scene->addPerson(ally, 1);
    // The soulId marks this person as a summon. The other one has the same cn and is alive too,
    // but has no soulId.
    ally->setFightData(Value::object({{"soulId", "b_daocaoren"}, {"hp", 100}}));
    auto plain = sprite("plain");
    plain->cn = "BP";
    scene->addPerson(plain, 1);
    plain->setFightData(Value::object({{"hp", 100}}));
    // 500 × 0.7 = 350: from level 1 over 100 and 250 to level 3 at once.
    scene->addZhaohuanEXP(500);
    EXPECT_EQ(role.getSoul("b_daocaoren").get("info").get("exp").toNumber(), 350);
    EXPECT_EQ(levelUps, 1) << "one level-up for two levels";
    // The level-up rebuilds the fight data from the soul; the soulId and the group have to survive
    // that, or the next share would not find its soul.
    EXPECT_EQ(ally->fightData().get("lv").toNumber(), 3);
    EXPECT_EQ(ally->fightData().get("soulId").toString(), "b_daocaoren");
    EXPECT_EQ(ally->fightData().get("group").toString(), "1");
    ASSERT_FALSE(scene->effectTexts.empty());
    EXPECT_EQ(scene->effectTexts.back().str, "levelup");
    EXPECT_FALSE(plain->fightData().has("lv")) << "a person that is no summon gets nothing";
    // A share within the level adds experience and rebuilds nothing.
    scene->addZhaohuanEXP(10);
    // 10 × 0.7 = 7 gives 357, still below the 450 that ends level 3.
    EXPECT_EQ(role.getSoul("b_daocaoren").get("info").get("exp").toNumber(), 357);
    EXPECT_EQ(levelUps, 1);
    // A dead summon gets no share.
    ally->isDie = true;
    scene->addZhaohuanEXP(100);
    // A living summon would have gained 70 and stood at 427.
    EXPECT_EQ(role.getSoul("b_daocaoren").get("info").get("exp").toNumber(), 357);
}

TEST_F(SceneEffectsTest, AShakePlaysTheTrembleOfClipsButNotOfSprites) {
    KmcBuilder b("props");
    b.symbol("灯").frames(6).label("待机", 0, 3).label("震颤", 3, 6);
    auto lib = loadLibrary(b, {});
    auto lamp = KMovieClip::create(lib, "灯");
    scene->addChild(lamp);
    lamp->gotoAndPlayLabel("待机");
    auto sp = sprite("hero");
    scene->addGameSprite(sp, 1);
    sp->gotoAndPlayLabel("待机");
    // Both are on their idle label before the shake and are checked with no frame in between, so
    // the change of label comes from the shake itself.
    scene->shake(2);
    EXPECT_EQ(lamp->getCurrLabel().value_or(""), "震颤");
    EXPECT_EQ(sp->getCurrLabel().value_or(""), "待机");
    lamp->removeFromParent(true);
}

}  // namespace
