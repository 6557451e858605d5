// Simplified <-> traditional conversion of text, unit by unit.
#include "hanzi/ZHCharTrans.h"

#include <gtest/gtest.h>

#include <set>

#include "TableAccess.h"

using hanzi::test::utf8;

namespace {

// Runs short texts through both directions of the conversion and compares them with fixed results,
// then walks the whole pair table to find which characters survive a second pass or a round trip.
// The table walks read the pairs through ZHCharTransTestAccess and convert one character at a
// time, so a changed pair shows up as the exact character it affects. Since a character may stand
// in several pairs, the results depend on the order of the table.
struct Pair {
    std::string_view from, to;
};

TEST(ZHCharTrans, textWithoutTableCharactersComesBackEqual) {
    // The last two samples lie outside the table's reach: a character above the basic plane, and
    // malformed bytes that must come back byte for byte.
    for (std::string_view text : {"", "Hello, world 123!\n\t", "我", "中", "我中。，", "𠀀", "\xFF\x80\xE4\xB8"}) {
        EXPECT_EQ(ZHCharTrans::CNToTW(text), text);
        EXPECT_EQ(ZHCharTrans::TWToCN(text), text);
    }
}

TEST(ZHCharTrans, convertsMixedTextUnitByUnit) {
    EXPECT_EQ(ZHCharTrans::CNToTW("我爱中国"), "我愛中國");
    EXPECT_EQ(ZHCharTrans::TWToCN("我愛中國"), "我爱中国");
    EXPECT_EQ(ZHCharTrans::CNToTW("a爱𠀀国\xFF"), "a愛𠀀國\xFF");
    EXPECT_EQ(ZHCharTrans::CNToTW("发复历谷云几后"), "發複曆穀雲幾後");
}

// Characters written in nearly every traditional text take their standard
// simplified form, and back.
TEST(ZHCharTrans, convertsTheCommonCharacters) {
    const Pair common[] = {
        {"當會對體聽爲氣歡", "当会对体听为气欢"},
        {"塊號傷彈葉糧", "块号伤弹叶粮"},
        {"他們說當時的會議對經濟發展很重要。", "他们说当时的会议对经济发展很重要。"},
    };
    for (const Pair& p : common) {
        EXPECT_EQ(ZHCharTrans::TWToCN(p.from), p.to) << p.from;
        EXPECT_EQ(ZHCharTrans::CNToTW(p.to), p.from) << p.to;
    }
}

// Each direction looks for its own first match, so the two need not mirror each other: 鐘 and 鍾
// both become 钟, but 钟 becomes only 鍾.
TEST(ZHCharTrans, firstPairOfACharacterAnswers) {
    const Pair toTraditional[] = {
        {"志制只系范松面准拼咨", "誌製隻係範鬆麵準拚谘"},
        {"干", "幹"}, {"里", "裏"}, {"钟", "鍾"}, {"尝", "嚐"}, {"谑", "謔"}, {"唿", "呼"}, {"呵", "嗬"},
    };
    for (const Pair& p : toTraditional) EXPECT_EQ(ZHCharTrans::CNToTW(p.from), p.to) << p.from;
    const Pair toSimplified[] = {
        {"誌製隻係範鬆麵準拚谘", "志制只系范松面准拼咨"},
        {"幹乾", "干干"}, {"裏裡", "里里"}, {"鐘鍾", "钟钟"}, {"嚐嘗", "尝尝"}, {"謔", "嚯"},
        {"呼猛糊", "唿勐煳"}, {"嗬", "呵"},
    };
    for (const Pair& p : toSimplified) EXPECT_EQ(ZHCharTrans::TWToCN(p.from), p.to) << p.from;
}

TEST(ZHCharTrans, formsOnNeitherSideStay) {
    for (std::string_view text : {"歷", "髮", "台", "臺", "復", "覆"}) {
        EXPECT_EQ(ZHCharTrans::CNToTW(text), text);
        EXPECT_EQ(ZHCharTrans::TWToCN(text), text);
    }
}

// A result can itself be a character of the source side. 碹 becomes 镟, and only a second call turns
// that into 鏇, so one call must not run on to the end of the chain.
TEST(ZHCharTrans, aReplacementIsNotConvertedAgain) {
    EXPECT_EQ(ZHCharTrans::CNToTW("碹"), "镟");
    EXPECT_EQ(ZHCharTrans::CNToTW(ZHCharTrans::CNToTW("碹")), "鏇");
    EXPECT_EQ(ZHCharTrans::CNToTW(ZHCharTrans::CNToTW("咨")), "諮");
    EXPECT_EQ(ZHCharTrans::TWToCN(ZHCharTrans::TWToCN("鏇")), "碹");
    EXPECT_EQ(ZHCharTrans::TWToCN(ZHCharTrans::TWToCN("諮")), "咨");
    // For every other character a second pass changes nothing.
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    // The set drops repeats, so a character with several pairs is tried once.
    for (char16_t c : std::set<char16_t>(cn.begin(), cn.end())) {
        if (c == u'咨' || c == u'碹') continue;
        const std::string once = ZHCharTrans::CNToTW(utf8(c));
        EXPECT_EQ(ZHCharTrans::CNToTW(once), once) << utf8(c);
    }
    for (char16_t t : std::set<char16_t>(tw.begin(), tw.end())) {
        if (t == u'諮' || t == u'鏇') continue;
        const std::string once = ZHCharTrans::TWToCN(utf8(t));
        EXPECT_EQ(ZHCharTrans::TWToCN(once), once) << utf8(t);
    }
}

TEST(ZHCharTrans, oneWayAndBackLosesOnlyTheSecondPartners) {
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    // The second partners of the doubled traditional forms come back as the first.
    const std::u16string expectedLost = u"垅埝漤犟磙缐谑锺飚馀鲶";
    std::set<char16_t> lost;
    for (char16_t c : std::set<char16_t>(cn.begin(), cn.end()))
        if (ZHCharTrans::TWToCN(ZHCharTrans::CNToTW(utf8(c))) != utf8(c)) lost.insert(c);
    // Comparing whole sets fails both when a new character is lost and when a listed one starts to
    // survive.
    EXPECT_EQ(lost, std::set<char16_t>(expectedLost.begin(), expectedLost.end()));
    EXPECT_EQ(ZHCharTrans::TWToCN(ZHCharTrans::CNToTW("犟")), "强");

    // The tail partners of the doubled simplified forms likewise.
    const std::u16string expectedLostTraditional = u"裡冇嘗鬨鐘彆閒乾儘臟";
    std::set<char16_t> lostTraditional;
    // For example 乾 becomes 干, whose first partner is 幹, so 乾 is counted as lost.
    for (char16_t t : std::set<char16_t>(tw.begin(), tw.end()))
        if (ZHCharTrans::CNToTW(ZHCharTrans::TWToCN(utf8(t))) != utf8(t)) lostTraditional.insert(t);
    EXPECT_EQ(lostTraditional, std::set<char16_t>(expectedLostTraditional.begin(), expectedLostTraditional.end()));
    EXPECT_EQ(ZHCharTrans::CNToTW(ZHCharTrans::TWToCN("乾")), "幹");
}

}  // namespace
