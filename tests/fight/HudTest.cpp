// The fight HUD following the player's sprite through its events, its
// money, drop count and items, and the break-free
// prompt counting taps until the held sprite breaks free.
#include <gtest/gtest.h>

#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/KMosterHP.h"
#include "fight/hud/KSkillIco.h"
#include "fight/hud/RoleInfo.h"
#include "fight/hud/TalkBubbleLogic.h"
#include "fight/hud/ZhengTuo.h"
#include "platform/dyn/Array.h"

namespace {

using pf::Value;

// The HUD and the role info are singletons reached through getInstance, so a combo, a sum of money
// or debug gold left by one test would otherwise carry over into the next.
class HudTest : public SpriteFixture {
protected:
    // Both singletons are disposed before the base fixture tears down, while the sprites'
    // surroundings are still in place.
    void TearDown() override {
        KFightUI::dispose();
        RoleInfo::dispose();
        SpriteFixture::TearDown();
    }
};

TEST_F(HudTest, theHudFollowsThePlayersSpriteAndTheSpriteItTurnsInto) {
    auto hero = sprite("hero");
    hero->hp = 80;
    hero->maxHP = 100;
    KFightUI& hud = KFightUI::getInstance();
    hud.setBp(hero);
    EXPECT_EQ(hud.hp(), 80);

    // Each hit is sent with its {ug, data} record.
    const Value hit = Value::object({{"ug", Value()}, {"data", Value::object()}});
    // Two hits must leave the combo hidden, so the loop stops one short of the third hit that
    // brings it up.
    for (int i = 0; i < 2; ++i) hero->dispatchEventWith(KGameSprite::EVENT_ATTACK, false, hit);
    EXPECT_FALSE(hud.isComboShown());
    hero->dispatchEventWith(KGameSprite::EVENT_ATTACK, false, hit);
    EXPECT_TRUE(hud.isComboShown());
    EXPECT_EQ(hud.comboNum(), 3);
    hero->dispatchEventWith(KGameSprite::EVENT_CANCEL_COMBO, false, Value(true));
    EXPECT_EQ(hud.comboNum(), 0);

    // The test sets hp by hand before it sends the event. The numbers agree either way: 80 with a
    // change of -50 gives 30.
    hero->hp = 30;
    hero->dispatchEventWith(KGameSprite::EVENT_MODIFY_HP, false, Value(-50));
    EXPECT_EQ(hud.hp(), 30);
    hero->dispatchEventWith(KGameSprite::EVENT_MODIFY_BATI, false, Value(0.5));
    EXPECT_EQ(hud.bati().toNumber(), 0.5);

    // A shapeshift: the HUD follows the new sprite and no longer the old one.
    auto beast = sprite("beast");
    beast->hp = 200;
    beast->maxHP = 200;
    // The new sprite travels as the event's value, upcast to pf::Host, and the HUD must take it
    // from there without another setBp.
    hero->dispatchEventWith(KGameSprite::EVENT_TURN_GAME_SPRITE, false, Value(std::static_pointer_cast<pf::Host>(beast)));
    EXPECT_EQ(hud.bp(), beast);
    EXPECT_EQ(hud.hp(), 200);
    // The count stands at 0 since the cancel, so a listener left on the old sprite would show up
    // here as 1.
    hero->dispatchEventWith(KGameSprite::EVENT_ATTACK, false, hit);
    EXPECT_EQ(hud.comboNum(), 0);
    beast->dispatchEventWith(KGameSprite::EVENT_DIE);
    EXPECT_TRUE(hud.isUserDie());
}

TEST_F(HudTest, moneyStartsFromTheRolesGoldOnlyWhenTheSettingAsksAndDropsAndItemsAreCounted) {
    RoleInfo::getInstance().setDebugInfo(Value::object({{"gold", Value(40)}}));
    EXPECT_EQ(KFightUI::getInstance().money(), 0);
    // Starting money is settled when the HUD is built, so the old instance has to go before the
    // setting can have an effect.
    KFightUI::dispose();
    Util::staticObj().set(KFightUI::kShowAllMoney, Value("是"));
    KFightUI& hud = KFightUI::getInstance();
    // The static object is shared, so the setting is removed as soon as the HUD exists. The 40
    // gold is already taken in by then, and adding 5 gives 45.
    Util::staticObj().remove(KFightUI::kShowAllMoney);
    hud.addMoney(5);
    EXPECT_EQ(hud.money(), 45);

    hud.flushPropLen(3);
    EXPECT_EQ(hud.propLen(), 3);
    // Items with the same id share one entry: 1 and 2 of the first id add up to 3, and the other
    // id makes the second entry.
    hud.addItem(Value::object({{"id", Value("yao_hp")}}), 1);
    hud.addItem(Value::object({{"id", Value("yao_hp")}}), 2);
    hud.addItem(Value::object({{"id", Value("jian")}}), 1);
    ASSERT_EQ(hud.items().size(), 2u);
    EXPECT_EQ(hud.items()[0].second, 3);
}

TEST_F(HudTest, theHeldSpriteBreaksFreeAfterMoreTapsThanThePromptAsks) {
    auto hero = sprite("hero");
    auto holder = sprite("holder");
    hero->p_kgs = holder;
    // The second round also shows that a prompt can be opened again after closing and that its
    // count starts from zero.
    for (int clickFinNum : {20, 3}) {
        SCOPED_TRACE(clickFinNum);
        ZhengTuo::getInstance().show(hero, clickFinNum);
        ZhengTuo* prompt = ZhengTuo::instance();
        // Reaching the number is not enough. With 3, the third tap leaves the prompt listening and
        // the fourth ends it.
        for (int i = 0; i < clickFinNum; ++i) prompt->click();
        EXPECT_TRUE(prompt->isListening());
        EXPECT_EQ(prompt->clickNum(), clickFinNum);
        prompt->click();
        EXPECT_FALSE(prompt->isListening());
        // The prompt closes 100 ms later.
        for (int i = 0; i < 5 && ZhengTuo::instance(); ++i) {
            step();
            // Timeouts have their own clock, which takes seconds, so the frame interval in
            // milliseconds is divided by 1000. The loop ends early once the prompt is gone and
            // gives up after five frames.
            KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
        }
        EXPECT_EQ(ZhengTuo::instance(), nullptr);
    }
}

TEST_F(HudTest, anHpBarIsGreenForThePlayersGroupRedOtherwiseAndGoesWithItsPersonsDeath) {
    auto hero = sprite("hero");
    auto foe = sprite("foe");
    // The group is set before the bars are built, and the hero keeps the one the fixture gave it.
    foe->group("1");
    for (auto& s : {hero, foe}) {
        s->hp = 25;
        s->maxHP = 100;
    }
    KMosterHP ours(hero), theirs(foe);
    EXPECT_EQ(ours.color(), KMosterHP::kGreen);
    EXPECT_EQ(theirs.color(), KMosterHP::kRed);
    EXPECT_DOUBLE_EQ(theirs.fraction(), 0.25);
    foe->hp = 0;
    theirs.flush();
    EXPECT_DOUBLE_EQ(theirs.fraction(), 0);
    foe->dispatchEventWith(KGameSprite::EVENT_DIE);
    EXPECT_TRUE(theirs.isRemoved());
    EXPECT_FALSE(ours.isRemoved());
}

TEST_F(HudTest, aSkillIconTakesNoTouchWhileItsCoolDownRunsAndClearingDisposesEveryIcon) {
    auto hero = sprite("hero");
    // Starting the cool-down at the current skill clock means all 1000 ms are still to run. The
    // other icon has neither cd nor startTime and is touchable at once.
    auto ico = KSkillIco::make(Value::object({{"id", Value("s1")}, {"cd", Value(1000)}, {"startTime", Value(KGameSprite::skillClock())}}), hero);
    auto free = KSkillIco::make(Value::object({{"id", Value("s2")}}), hero);
    EXPECT_FALSE(ico->isTouchable());
    EXPECT_TRUE(free->isTouchable());
    // Cool-downs run on the engine clock, which the frames step.
    frame(500);
    // Half of the 1000 ms is left, given in seconds. The tolerance allows for time moving in whole
    // frames.
    EXPECT_NEAR(ico->coolDownLeft(), 0.5, 0.05);
    // The two calls ask for 1034 ms in total, a little past the end of the cool-down.
    frame(534);
    EXPECT_TRUE(ico->isTouchable());
    ASSERT_TRUE(KSkillIco::skillUICatch());
    EXPECT_EQ(KSkillIco::skillUICatch()->size(), 2u);
    // Clearing drops the collection itself as well as its icons. The test still holds both icons,
    // so it can ask them whether they were disposed.
    KSkillIco::clearSkillUICatch();
    EXPECT_FALSE(KSkillIco::skillUICatch());
    EXPECT_TRUE(ico->isDisposed() && free->isDisposed());
}

TEST_F(HudTest, aBubbleStandsOverTheHeadClosesTheOtherUnkeptOneAndHidesAfterItsTime) {
    auto hero = sprite("hero");
    auto friendSprite = sprite("friend");
    hero->waitHeight = 160;
    hero->icoY = -10;
    // Two bubbles belong to the same friend, so keeping one open is decided per bubble and not per
    // sprite.
    TalkBubbleLogic heroSays(hero), friendSays(friendSprite), keptSays(friendSprite);
    heroSays.talkBubble("你好", 200, "hero", false, 1, true, 500);
    EXPECT_TRUE(heroSays.isShowing());
    // The height is built from icoY, a scaled offset of 30 and the scaled waitHeight. Were both
    // scales 1, the bubble would sit at floorY - 10 + 30 - 160, which is 140 above the floor.
    EXPECT_DOUBLE_EQ(heroSays.bubbleY(), hero->floorY() - 10 + 30 * Util::powerScale - 160 * hero->scaleY());
    // The fourth argument marks this bubble as kept, so the later ones leave it showing.
    keptSays.talkBubble("我一直在", NAN, {}, true);
    friendSays.talkBubble("我也好");
    EXPECT_FALSE(heroSays.isShowing());
    EXPECT_TRUE(keptSays.isShowing());
    heroSays.talkBubble("再见", NAN, {}, false, 1, true, 500);
    EXPECT_FALSE(friendSays.isShowing());
    for (int i = 0; i < 16; ++i) {
        step();
        // Sixteen advances reach the 500 ms given to the hero's bubble if a frame interval is at
        // least 31.25 ms.
        KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    EXPECT_FALSE(heroSays.isShowing());
    EXPECT_TRUE(keptSays.isShowing());
}

}  // namespace
