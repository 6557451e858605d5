// The game sprite's data model as content meets it: its defaults (read by
// name, as frame scripts read them), the values construction forces over
// `initObj`, group and madness, kept properties, remembered listeners, the
// camera and distance tests, and disposal.
#include <gtest/gtest.h>

#include <cmath>

#include "SpriteFixture.h"
#include "debuglink/DebugLinkHooks.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/scene/FloorSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

// Checks the sprite's fields both as members and by name through getProperty(), the way dynamic
// content reaches them. Most sprites come from the fixture's sprite() and stand outside any scene,
// so a test that needs the camera adds its sprite to `scene` first. State is changed through the
// setters, and the effect is read from events, from kept lists or from the fields. Debug drawing
// is the one static switch touched here, and its test puts it back.
class GameSpriteTest : public SpriteFixture {};

std::string shown(const Value& v) {
    // NaN never compares equal to itself, so it is turned into a word before the comparison. That
    // lets one table of texts cover numbers, flags, strings and missing values.
    if (v.isNumber() && std::isnan(v.toNumber())) return "NaN";
    // Objects that are not plain dynamic objects are named by kind only, since their own text
    // would say nothing useful to a table.
    if (v.isObject() && !v.asObject()) return "object";
    return v.isNull() ? "null" : v.toString();
}

TEST_F(GameSpriteTest, aNewSpriteHasTheDeclaredDefaultsByName) {
    auto s = sprite();
    // Lengths are multiplied by the engine's scale. The expected values are worked out with the
    // same factor, so 100 becomes 200 at a scale of 2 and the table still holds.
    const double ps = Util::powerScale;
    const struct {
        const char* field;
        std::string value;
    } table[] = {
        {"hp", "100"}, {"maxHP", "100"}, {"hitColor", "16777215"}, {"critHitColor", "16777062"},
        {"firstActLabel", "攻击"}, {"defaultDieLabel", "死亡"}, {"d_label", "空中"}, {"f_label", "null"},
        {"defaultHitEffect", "刀打击效果"}, {"minJumpY", Value(100 * ps).toString()},
        {"minJumpY2", Value(20 * ps).toString()}, {"parentAddJumpYNum", "0"}, {"randHitNoRighdBody", "0"},
        {"cameraPX", "0"}, {"cameraPY", "0"}, {"isCheckSkillIco", "true"}, {"isCheckBorder", "true"},
        {"inLogicCheckBorder", "true"}, {"isCheckWorldBorder", "false"}, {"isFollowCamera", "true"},
        {"isCameraFollow", "false"}, {"bufferTimeScale", "1"}, {"walkScale", "1"}, {"batiDecay", "1"},
        {"batiDisableNum", "0"}, {"group", "-1"}, {"line", "1"}, {"y", "0"}, {"jumpY", "0"}, {"cn", "KGS"},
        {"isActive", "true"}, {"isAutoSkip", "true"}, {"isCheckFloorY", "true"}, {"isStopGhost", "true"},
        {"shadowWScale", "1"}, {"checkHitPointTime", "0"}, {"isXiXue", "0"}, {"isForceRighdBody", "false"},
        {"isRigidBody", "false"}, {"isSilent", "false"}, {"crazy", "false"}, {"isDie", "false"},
        {"money", "0"}, {"hitNum", "0"}, {"defaultDepth", "0"}, {"currType", "0"},
        {"batiNum", "NaN"}, {"numScale", "NaN"}, {"waitWidth", "NaN"}, {"gotoAndPlayTime", "NaN"},
        {"dam_type", "null"}, {"defaultWait", "null"}, {"prop_user", "null"}, {"propTarget", "null"},
        {"mo", "null"}, {"bufferCatch", "null"}, {"listenerCatch", "null"}, {"srcGroup", "null"},
        {"currTurnFrontLabel", "null"}, {"d_gravity", "2"}, {"d_force", "1"}, {"gameDirection", "1"},
        {"icoY", Value(-30 * ps).toString()}, {"icoX", "0"}, {"delayDirection", "1"},
    };
    for (const auto& row : table) {
        // The name has to exist first. Otherwise a row that expects "null" could not tell a
        // declared field without a value from a name that is absent.
        ASSERT_TRUE(s->hasProperty(row.field)) << row.field;
        EXPECT_EQ(shown(s->getProperty(row.field)), row.value) << row.field;
    }
    EXPECT_TRUE(s->getProperty("skillObj").isObject());
    EXPECT_TRUE(s->getProperty("kml").asHost());
    EXPECT_TRUE(s->getProperty("cfy").asHost());
    EXPECT_TRUE(s->isGameSprite());
    EXPECT_FALSE(s->isInEffectMC());
}

TEST_F(GameSpriteTest, constructionForcesItsOwnValuesOverInitObjAndKeepsTheRest) {
    // The first five entries are fields that construction sets itself, so they lose. "group" and
    // "money" are kept, and a name the sprite does not have must not stop the construction.
    auto s = sprite({}, Value::object({{"hp", 5},
                                       {"firstActLabel", "踢"},
                                       {"isCheckBorder", false},
                                       {"isCheckWorldBorder", true},
                                       {"minJumpY", 1},
                                       {"group", "敌人"},
                                       {"money", 30},
                                       {"noSuchField", 1}}));
    EXPECT_EQ(s->hp, 100);
    EXPECT_EQ(s->firstActLabel, "攻击");
    EXPECT_TRUE(s->isCheckBorder);
    EXPECT_FALSE(s->isCheckWorldBorder);
    EXPECT_EQ(s->minJumpY, 100 * Util::powerScale);
    EXPECT_EQ(s->group(), "敌人");
    EXPECT_EQ(s->money, 30);
}

TEST_F(GameSpriteTest, groupSendsOneEventPerRealChangeAndMadnessKeepsAndRestoresIt) {
    auto a = sprite();
    auto b = sprite();
    int changes = 0;
    a->addEventListener(KGameSprite::EVENT_MODIFY_GROUP, [&](pf::gpu::Event&) { ++changes; });
    // A new sprite is already in group "-1", so this is no change and sends nothing.
    a->group("-1");
    EXPECT_EQ(changes, 0);
    a->group("蓝");
    a->group("蓝");
    EXPECT_EQ(changes, 1);
    // The clip drops a repeat of a data-less event within 5 ms: changes here
    // are a frame apart.
    frame();
    // Going crazy moves the sprite to a group of its own and puts the old one into srcGroup, which
    // makes this the second change.
    a->crazy(true);
    const std::string mad = a->group();
    EXPECT_TRUE(mad.starts_with("crazy_")) << mad;
    EXPECT_EQ(a->srcGroup, "蓝");
    // A repeat must do nothing. If it stored the group again, srcGroup would hold the "crazy_"
    // name and "蓝" would be lost.
    a->crazy(true);
    EXPECT_EQ(a->group(), mad);
    b->crazy(true);
    EXPECT_NE(b->group(), mad) << "two crazy sprites fight each other, even made crazy in the same millisecond";
    frame();
    a->crazy(false);
    EXPECT_EQ(a->group(), "蓝");
    EXPECT_FALSE(a->srcGroup);
    // The three changes are "蓝", the crazy group and the return to "蓝". The repeated calls add
    // none.
    EXPECT_EQ(changes, 3);
    a->crazy(false);
    EXPECT_EQ(changes, 3);
}

TEST_F(GameSpriteTest, keptPropertiesAndRememberedListenersHoldOneEntryEach) {
    auto s = sprite();
    s->addKeepProperty("霸体");
    s->addKeepProperty("霸体");
    EXPECT_EQ(s->keepProperty().size(), 1u);
    // Removing a property that was never kept must leave the others in place.
    s->removeKeepProperty("无敌");
    EXPECT_TRUE(s->checkKeepProperty("霸体"));
    s->removeKeepProperty("霸体");
    EXPECT_FALSE(s->checkKeepProperty("霸体"));

    int calls = 0;
    // One function object is used for both calls, because a remembered listener is recognised by
    // its event and its function together.
    const pf::Fn heard = pf::Fn::make([&calls]() { ++calls; });
    s->addEventListener2("eventDie", heard);
    s->addEventListener2("eventDie", heard);
    EXPECT_EQ(s->listenerCatch.asArray()->length(), 1u);
    s->dispatchEventWith("eventDie");
    EXPECT_EQ(calls, 1);
    // Adds 10 where the other adds 1, so the total tells which listener ran: 11 would mean this
    // one was still attached.
    const pf::Fn other = pf::Fn::make([&calls]() { calls += 10; });
    s->addEventListener("turnDirection", other);
    // This pair was added with the plain addEventListener, so listenerCatch does not know it.
    s->removeEventListener2("turnDirection", other);
    s->dispatchEventWith("turnDirection");
    EXPECT_EQ(calls, 1) << "an unremembered pair is still taken off the sprite";
    s->removeEventListener2("eventDie", heard);
    EXPECT_EQ(s->listenerCatch.asArray()->length(), 0u);
}

TEST_F(GameSpriteTest, cameraTestNeedsAParentAndDistanceIsTheGapBetweenIdleBodies) {
    auto a = sprite();
    auto b = sprite();
    // Without a parent there is no camera to be seen by, so the answer is false and not an error.
    EXPECT_FALSE(a->isInCamera());
    scene->addGameSprite(a);
    scene->flushDepth();
    a->setX(300);
    EXPECT_TRUE(a->isInCamera());
    // The centre is half a body and 1 more beyond the camera's right edge, so no part of the
    // sprite reaches into view.
    a->setX(scene->getCameraRight() + a->halfX + 1);
    EXPECT_FALSE(a->isInCamera());

    a->waitWidth = 40;
    b->waitWidth = 60;
    a->setX(100);
    b->setX(300);
    // The gap runs between body edges: the centres are 200 apart, less half of 40 and half of 60,
    // which leaves 150 from either side.
    EXPECT_DOUBLE_EQ(a->getJuli(*b), 200 - 20 - 30);
    EXPECT_DOUBLE_EQ(b->getJuli(*a), 200 - 30 - 20);
    b->setX(120);
    // With the centres 20 apart, the half widths of 20 and 30 give 20 - 50 = -30, so a negative
    // gap means overlap.
    EXPECT_LT(a->getJuli(*b), 0) << "overlapping bodies";
    EXPECT_DOUBLE_EQ(a->getWeightBl(*a), 1);
}

TEST_F(GameSpriteTest, aSpriteOutsideAnySceneDisposesCleanly) {
    auto s = sprite();
    s->dispose();
    EXPECT_TRUE(s->isDispose());
    EXPECT_FALSE(s->isSetWorld());
    // A second dispose() has to be harmless, as a sprite may be let go by more than one owner.
    s->dispose();
}

TEST_F(GameSpriteTest, theDebugChannelSwitchesDebugDrawingOn) {
    // The debug channel reaches the switch through the registered class.
    pf::ModuleClasses classes("fight test");
    // The class must be registered before the command runs, since the command finds the switch by
    // class. `classes` stays in scope until the end of the test.
    FightHooks::registerClasses(classes);
    DebugLinkHooks::install();
    EXPECT_EQ(Util::execCommand("showdebugarea").toString(), "显示成功");
    DebugLinkHooks::uninstall();
    EXPECT_TRUE(KGameSprite::isDebugArea);
    // A sprite is made and disposed with the switch on, so the debug drawing path is gone through
    // at both ends of its life.
    auto s = sprite();
    s->dispose();
    // The switch is static and would stay on for every later sprite in this process.
    KGameSprite::isDebugArea = false;
}

}  // namespace
