// A whole fight played by a key script on the virtual clock: the player's
// warrior of the content pack walks up to the bandit of the monster table,
// jumps, is hit by the bandit's AI, and swings its sword skill (the key a
// through the pad's route) until the bandit is defeated. The same script
// drives the fight demo (`fight_demo --keys=FILE`).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/KContral.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/SCBasicPerson.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

struct ScriptKey {
    double ms;
    std::string key;
    bool down;
};

// Lines "MS KEY down|up"; "#" starts a comment.
std::vector<ScriptKey> readScript(const std::string& path) {
    std::vector<ScriptKey> keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        ScriptKey k;
        std::string state;
        if (words >> k.ms >> k.key >> state) keys.push_back({k.ms, k.key, state == "down"});
    }
    return keys;
}

class FightRoadTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        registerFightClasses("fight road test");
        buildContentTables();
        RoleInfo::dispose();
        // The hit reactions and rising delays draw from the engine's random
        // source: a fixed seed plays the same fight every run.
        Util::setRandomSeed(3);
        // The damage plug-in a fight's content brings: the sword takes a
        // quarter of the bandit's hit points, the bandit's blows 20.
        Util::pluginObj().set("underAttack", Value(pf::Fn::make([](const Value& target, const Value&) {
                                  auto t = target.asHost<KGameSprite>();
                                  return Value::object({{"hp", t && t->group() == "-1" ? -20 : -100}});
                              })));
    }
    void TearDown() override {
        Util::pluginObj().remove(Value("underAttack"));
        KWorld::instance.reset();
        SpriteFixture::TearDown();
    }
    std::shared_ptr<SCBasicPerson> person(const char* name) {
        return std::dynamic_pointer_cast<SCBasicPerson>(
            Util::newPerson(contentLibrary(name), Value("root")).asHost<KGameSprite>());
    }
};

TEST_F(FightRoadTest, thePlayerWalksJumpsIsHitAndDefeatsTheBanditWithItsSword) {
    auto hero = person("yongshi");
    auto bandit = person("shanzei");
    ASSERT_TRUE(hero && bandit);
    hero->setName("勇士");
    const Value skills = Value::object({{"斩", Value::object({{"id", "斩"}, {"action", "a"}, {"act", "攻击"}})}});
    hero->setFightData(Value::object({{"hp", 500}, {"group", "-1"}, {"skill", skills}}));
    scene->addPerson(hero, 1);
    hero->setX(900);
    hero->contralStart();
    bandit->setName("山贼");
    bandit->setFightData(RoleInfo::getInstance().getMosterData("shanzei"));
    scene->addMoster(bandit, 1);
    bandit->setX(1500);
    if (bandit->gameDirection() == 1) bandit->turnDirection(true);
    scene->flushDepth();
    ASSERT_GT(bandit->hp, 0);
    std::vector<std::string> heroLabels;
    hero->addEventListener(KGameSprite::EVENT_GOTOANDPLAYLABEL,
                           [&heroLabels](pf::gpu::Event& e) { heroLabels.push_back(e.data().toString()); });

    // The fight demo's duel: walk right for 1.5 s, jump, then swing every 700 ms.
    const std::vector<ScriptKey> script = readScript(PF_CONTENT_SOURCE "/../apps/fight_demo/duel.keys");
    ASSERT_GT(script.size(), 10u);
    auto bai = bandit->getAi().asHost();
    ASSERT_TRUE(bai);
    bai->callMethod("start", {});
    const double x0 = hero->x();
    double walkedTo = x0;
    bool jumped = false, heroHit = false;
    std::size_t next = 0;
    const double frameMs = 1000.0 / 30;
    int f = 0;
    for (; f < 600 && !bandit->isDie; ++f) {
        for (; next < script.size() && script[next].ms <= f * frameMs; ++next)
            KContral::contral(script[next].key, hero, script[next].down);
        frame(frameMs);
        if (f * frameMs < 1700) walkedTo = hero->x();
        jumped = jumped || hero->jumpY() < -20;
        heroHit = heroHit || hero->hp < 500;
    }
    EXPECT_GT(walkedTo, x0 + 100) << "the right key walks the warrior";
    EXPECT_TRUE(jumped) << "the up key jumps";
    EXPECT_TRUE(heroHit) << "the bandit's AI hits the warrior";
    EXPECT_TRUE(bandit->isDie) << "bandit hp " << bandit->hp;
    EXPECT_GT(hero->hp, 0);
    EXPECT_NE(std::find(heroLabels.begin(), heroLabels.end(), "攻击"), heroLabels.end());
}

}  // namespace
