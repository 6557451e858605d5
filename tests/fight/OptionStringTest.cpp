// Option strings read with their cache on the record, the scaled copy of a
// projectile's option record, and the action-label tools of a sprite.
#include <gtest/gtest.h>

#include <numbers>

#include "SpriteFixture.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// Most of these tests call the static readers on plain records; only the label test needs sprites
// from the fixture.
class OptionStringTest : public SpriteFixture {};

// Makes a new record on each call, so a parse cached by one reader is not seen by the next.
Value rec(const char* oi) { return Value::object({{"oi", Value(oi)}}); }

TEST_F(OptionStringTest, levelsPresenceAndValuesOfOptionKeys) {
    // A key without a value is level 0 and a missing key is -1. Since "挡反:-1" is -1 as well, only
    // checkOI tells a missing key from that level. Fractions are cut toward zero (2.9 gives 2,
    // -2.9 gives -2), a value that is no number gives 0, the first of two equal keys wins, and
    // spaces around a key are dropped.
    const struct {
        const char* oi;
        const char* key;
        int level;
        bool present;
        const char* value;  // null: no value
    } table[] = {
        {"无敌;破防:2", "无敌", 0, true, nullptr},
        {"无敌;破防:2", "破防", 2, true, "2"},
        {"无敌;破防:2", "格挡", -1, false, nullptr},
        {"挡反:-1", "挡反", -1, true, "-1"},
        {"击退2:2.9", "击退2", 2, true, "2.9"},
        {"击退2:-2.9", "击退2", -2, true, "-2.9"},
        {"防御:高", "防御", 0, true, "高"},
        {"防御:1;防御:3", "防御", 1, true, "1"},
        {" 冲撞 :5", "冲撞", 5, true, "5"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.oi) + " / " + row.key);
        EXPECT_EQ(KGameSprite::getOILevel(row.key, rec(row.oi)), row.level);
        EXPECT_EQ(KGameSprite::checkOI(row.key, rec(row.oi)), row.present);
        // Null comes back both for a missing key and for one without a value.
        const Value v = KGameSprite::getOIObj(row.key, rec(row.oi));
        if (row.value) EXPECT_EQ(v.toString(), row.value);
        else EXPECT_TRUE(v.isNull());
    }
}

TEST_F(OptionStringTest, aRecordWithoutOptionsAnswersAbsentAndCachesNothing) {
    for (const Value& o : {Value::object(), Value::null()}) {
        EXPECT_TRUE(KGameSprite::getOIObj("无敌", o).isNull());
        EXPECT_EQ(KGameSprite::getOILevel("无敌", o), -1);
        EXPECT_FALSE(KGameSprite::checkOI("无敌", o));
    }
    // A fresh record, to see that merely asking does not write an empty parse onto it.
    const Value o = Value::object();
    KGameSprite::checkOI("无敌", o);
    EXPECT_FALSE(o.has("oiObj"));
    // A "配置:" row that is missing gives no parse and nothing cached.
    const Value missing = rec("配置:没有这一行");
    EXPECT_EQ(KGameSprite::getOILevel("无敌", missing), -1);
    EXPECT_FALSE(missing.has("oiObj"));
}

TEST_F(OptionStringTest, theParseIsCachedOnTheSharedRecord) {
    const Value o = rec("无敌");
    EXPECT_TRUE(KGameSprite::checkOI("无敌", o));
    // The parse made by the first check stays on the record, so later text is not read: "无敌" is
    // still found and "破防" is not. Code that changes "oi" on a record already read cannot count on
    // the change being seen.
    o.set("oi", "破防:3");
    EXPECT_TRUE(KGameSprite::checkOI("无敌", o));
    EXPECT_EQ(KGameSprite::getOILevel("破防", o), -1);
    // This reader splits only at the semicolons and leaves "b:1" whole; the commas come from
    // turning the array into text.
    const Value list = KGameSprite::getUArr(rec("a;b:1;c"));
    EXPECT_EQ(list.toString(), "a,b:1,c");
    EXPECT_EQ(KGameSprite::getUArr(Value::object()).asArray()->length(), 0u);
}

TEST_F(OptionStringTest, hitReactionLabelsAreKnownByTheirBeginning) {
    for (const char* yes : {"挨打2", "击倒落地", "躺", "撞墙", "被抓投", "弹刀", "死亡", "击飞", "击落", "击退"})
        EXPECT_TRUE(KGameSprite::checkIsUnderAttack(yes)) << yes;
    // The beginning decides: "空中挨打" contains a reaction's name but does not start with it.
    for (const char* no : {"空中挨打", "待机", "", "攻击"}) EXPECT_FALSE(KGameSprite::checkIsUnderAttack(no)) << no;
}

TEST_F(OptionStringTest, theScaledOptionCopyIsFiledUnderItsScale) {
    // Lengths are scaled, angles only turned from degrees to radians: px 10 becomes 5, mr 90
    // becomes π/2 at any scale. The fields py and p_o are filled with defaults, and ar 0.4
    // switches autoRotation on with arNum 0.4 × 0.5 = 0.2.
    const Value op = Value::object({{"px", 10}, {"mr", 90}, {"ar", 0.4}});
    const Value half = KGameSprite::getFormatOP(op, 0.5);
    EXPECT_DOUBLE_EQ(half.get("px").toNumber(), 5);
    EXPECT_DOUBLE_EQ(half.get("mr").toNumber(), std::numbers::pi / 2);
    EXPECT_EQ(half.get("py").toNumber(), 0);
    EXPECT_EQ(half.get("p_o").get("gravity").toNumber(), 0);
    EXPECT_EQ(half.get("p_o").get("force").toNumber(), 100);
    EXPECT_TRUE(half.get("autoRotation").toBoolean());
    EXPECT_DOUBLE_EQ(half.get("arNum").toNumber(), 0.2);
    // A second call with the same scale returns the very same copy, so a change made to it is seen
    // by everyone using that record at that scale.
    EXPECT_EQ(KGameSprite::getFormatOP(op, 0.5).identity(), half.identity());

    // The first copy now sits on op under the key "0.5", and building this one must skip it. At
    // scale 1 ar only switches autoRotation on; no arNum is written.
    const Value whole = KGameSprite::getFormatOP(op, 1);
    EXPECT_NE(whole.identity(), half.identity());
    EXPECT_TRUE(whole.get("autoRotation").toBoolean());
    EXPECT_FALSE(whole.has("arNum"));
    EXPECT_FALSE(whole.has("0.5")) << "the copy of another scale is no option";

    const Value rich = Value::object({{"gravity", 4},
                                      {"alpha", 0.5},
                                      {"loop", true},
                                      {"fr", 180},
                                      {"name", "箭"},
                                      {"p_o", Value::object({{"gravity", 2}, {"x", "3"}, {"t", true}, {"s", "快"}})},
                                      {"op", "穿透;伤害:2"}});
    // At scale 2 gravity goes from 4 to 8, while alpha and the flag stay as they are. Inside p_o a
    // text that reads as a number is scaled too ("3" gives 6), and other text is dropped. The text
    // in op is parsed into a record whose values are not scaled.
    const Value c = KGameSprite::getFormatOP(rich, 2);
    EXPECT_EQ(c.get("gravity").toNumber(), 8);
    EXPECT_EQ(c.get("alpha").toNumber(), 0.5);
    EXPECT_TRUE(c.get("loop").toBoolean());
    EXPECT_DOUBLE_EQ(c.get("fr").toNumber(), std::numbers::pi);
    EXPECT_EQ(c.get("name").asObject()->size(), 0u) << "a text that is no number gives an empty record";
    EXPECT_EQ(c.get("p_o").get("gravity").toNumber(), 4);
    EXPECT_EQ(c.get("p_o").get("x").toNumber(), 6);
    EXPECT_TRUE(c.get("p_o").get("t").toBoolean());
    EXPECT_FALSE(c.get("p_o").has("s"));
    EXPECT_EQ(c.get("op").get("伤害").toString(), "2");
    EXPECT_TRUE(rich.get("op").isObject()) << "the source record keeps the parse too";
}

TEST_F(OptionStringTest, labelFamiliesDisablingAndPuttingTheWeaponAway) {
    auto s = sprite();
    EXPECT_TRUE(s->getIsExistLabel("攻击"));
    s->addDisableLabel("攻击");
    // Disabling twice keeps one entry, so a single removal is enough to allow the label again.
    s->addDisableLabel("攻击");
    EXPECT_EQ(s->disabledLabels().size(), 1u);
    EXPECT_FALSE(s->getIsExistLabel("攻击"));
    s->removeDisableLabel("攻击");
    EXPECT_TRUE(s->getIsExistLabel("攻击"));

    // From here plain names are looked up inside the "战斗_" family: "待机" is found there, "挨打" is
    // not. recoverLabel ends this.
    s->turnFrontLabel("战斗");
    EXPECT_TRUE(s->getIsExistLabel("待机"));
    EXPECT_TRUE(s->getIsExistLabel("战斗_攻击"));
    EXPECT_FALSE(s->getIsExistLabel("挨打")) << "a label only outside the family can no longer play";
    s->gotoAndPlayLabel("战斗_攻击");
    EXPECT_EQ(s->currentFrame(), 13);
    s->recoverLabel();
    EXPECT_TRUE(s->getIsExistLabel("挨打"));

    auto r = sprite();
    // The softer form: a label with a counterpart in the family plays that one ("攻击" starts at
    // frame 13, like "战斗_攻击"), and one without keeps its own frames, as "挨打" does at frame 8.
    r->autoReplaceFrontLabel("战斗_");
    r->gotoAndPlayLabel("攻击");
    EXPECT_EQ(r->currentFrame(), 13);
    r->gotoAndPlayLabel("挨打");
    EXPECT_EQ(r->currentFrame(), 8);

    auto w = sprite();
    w->gotoAndPlayLabel("挨打");
    w->shoujian();
    EXPECT_EQ(w->getCurrLabel(), "挨打") << "none of the three labels: nothing";
}

}  // namespace
