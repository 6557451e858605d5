// The simplified-traditional pair table: its layout, repertoire, doubles and
// the pairs whose place the conversion's answers depend on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "TableAccess.h"
#include "hanzi/GbkEncoder.h"

using hanzi::test::utf8;

namespace {

// Entries 0 to 2531 form the body. The remaining 2553 - 2532 = 21 entries are the tail, which the
// order test spells out in full.
constexpr std::size_t bodyLength = 2532;
// The index of 呵, the one body entry out of sequence: its code point is lower than that of 嗫 just
// before it.
constexpr std::size_t outOfOrder = 259;

// The unit must have a GBK code, since the optional is dereferenced unchecked. The trail test is
// needed because GBK/4 codes lie inside the same numeric ranges: 0xB1A0 is between the level 1
// bounds but has trail A0, so it counts as gbk.
std::string share(char16_t unit) {
    const int code = *hanzi::GbkEncoder::encode(unit);
    if ((code & 0xFF) >= 0xA1 && code >= 0xB0A1 && code <= 0xD7FE) return "level1";
    if ((code & 0xFF) >= 0xA1 && code >= 0xD8A1 && code <= 0xF7FE) return "level2";
    return "gbk";
}

std::u16string sorted(std::u16string s) {
    std::sort(s.begin(), s.end());
    return s;
}

// The map iterates in ascending order, so the result can be compared directly with a sorted
// literal. A character that stands three times fails the check and is left out of the result.
std::u16string doubles(std::u16string_view side) {
    std::map<char16_t, int> count;
    for (char16_t c : side) ++count[c];
    std::u16string out;
    for (auto [c, n] : count) {
        EXPECT_LE(n, 2);
        if (n == 2) out.push_back(c);
    }
    return out;
}

TEST(PairTable, sidesAreParallelIdeographsOfGbk) {
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    ASSERT_EQ(cn.size(), 2553u);
    ASSERT_EQ(tw.size(), 2553u);
    for (std::size_t i = 0; i < cn.size(); ++i) {
        ASSERT_NE(cn[i], tw[i]) << i;
        for (char16_t u : {cn[i], tw[i]}) {
            ASSERT_GE(u, 0x4E00);
            ASSERT_LE(u, 0x9FFF);
            ASSERT_TRUE(hanzi::GbkEncoder::encode(u).has_value());
        }
    }
    // The simplified bounds are the body's two ends, 万 at index 0 and 龟 at 2531.
    EXPECT_EQ(*std::min_element(cn.begin(), cn.end()), u'\u4E07');
    EXPECT_EQ(*std::max_element(cn.begin(), cn.end()), u'\u9F9F');
    EXPECT_EQ(*std::min_element(tw.begin(), tw.end()), u'\u4E1F');
    EXPECT_EQ(*std::max_element(tw.begin(), tw.end()), u'\u9F9C');
}

TEST(PairTable, onlyTheListedCharactersStandTwiceOrOnBothSides) {
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    // With 2553 entries a side, 2543 distinct simplified characters leave 10 repeats and 2542
    // distinct traditional ones leave 11, matching the lengths of the two lists below.
    EXPECT_EQ(std::set<char16_t>(cn.begin(), cn.end()).size(), 2543u);
    EXPECT_EQ(std::set<char16_t>(tw.begin(), tw.end()).size(), 2542u);
    EXPECT_EQ(utf8(doubles(cn)), utf8(sorted(u"别尽干没脏里钟闲闹尝")));
    EXPECT_EQ(utf8(doubles(tw)), utf8(sorted(u"餘謔壟墊強滾濫線鍾飆鯰")));
    std::u16string both;
    for (char16_t c : std::set<char16_t>(cn.begin(), cn.end()))
        if (tw.find(c) != std::u16string_view::npos) both.push_back(c);
    // 谘 is the simplified side of 諮 and, in the tail, the traditional side of 咨. 镟 is the
    // simplified side of 鏇 and the traditional side of 碹.
    EXPECT_EQ(utf8(both), utf8(sorted(u"谘镟")));
}

TEST(PairTable, bodyAscendsBySimplifiedCharacterAndTheTailFollows) {
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    std::u16string body(cn.substr(0, bodyLength));
    // Once the single stray entry is removed, the rest must be sorted with no equal neighbours,
    // which makes the body strictly ascending. An entry inserted before index 259 shifts it, and
    // the constant has to move too.
    body.erase(outOfOrder, 1);
    EXPECT_TRUE(std::is_sorted(body.begin(), body.end()));
    EXPECT_EQ(std::adjacent_find(body.begin(), body.end()), body.end());
    EXPECT_EQ(utf8(cn.substr(bodyLength)), utf8(u"志制咨只里系范松没尝尝闹面准钟别闲干尽脏拼"));
    EXPECT_EQ(utf8(tw.substr(bodyLength)), utf8(u"誌製谘隻裡係範鬆冇嚐嘗鬨麵準鐘彆閒乾儘臟拚"));
    // The tail's traditional characters stand nowhere else.
    for (char16_t t : tw.substr(bodyLength)) EXPECT_EQ(tw.find(t), tw.rfind(t)) << utf8(t);
}

TEST(PairTable, listedPairsStandInTheirPlaces) {
    // Many rows fix both places of a shared partner, such as 餘, which stands at 63 beside 余 and at
    // 2223 beside 馀. Inserting or removing a pair shifts every later index in this list.
    const std::pair<std::size_t, std::u16string_view> placed[] = {
        {0, u"万萬"},    {13, u"丬爿"},   {63, u"余餘"},   {136, u"别別"},  {219, u"呜嗚"},
        {220, u"咏詠"},  {258, u"嗫囁"},  {259, u"呵嗬"},  {260, u"嗳噯"},  {267, u"嚯謔"},
        {289, u"垄壟"},  {290, u"垅壟"},  {296, u"垫墊"},  {305, u"埝墊"},  {377, u"尽盡"},
        {432, u"干幹"},  {454, u"强強"},  {729, u"没沒"},  {803, u"滚滾"},  {810, u"滥濫"},
        {815, u"漤濫"},  {864, u"犟強"},  {995, u"碹镟"},  {996, u"磙滾"},  {1070, u"纟糸"},
        {1102, u"线線"}, {1183, u"缐線"}, {1261, u"脏髒"}, {1453, u"讠訁"}, {1564, u"谑謔"},
        {1571, u"谘諮"}, {1807, u"里裏"}, {1808, u"鉅钜"}, {1836, u"钟鍾"}, {1980, u"锺鍾"},
        {2011, u"镟鏇"}, {2045, u"闲閑"}, {2052, u"闹鬧"}, {2190, u"飙飆"}, {2191, u"飚飆"},
        {2223, u"馀餘"}, {2321, u"鲇鯰"}, {2368, u"鲶鯰"}, {2531, u"龟龜"}, {2552, u"拼拚"},
    };
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    for (const auto& [i, pair] : placed) {
        EXPECT_EQ(cn[i], pair[0]) << i;
        EXPECT_EQ(tw[i], pair[1]) << i;
    }
}

TEST(PairTable, simplifiedSideDrawsOnGb2312AndTraditionalSideMostlyNot) {
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    // Counting over a set takes each repeated character once, so the three shares add up to 1306 +
    // 1024 + 213 = 2543.
    std::map<std::string, int> shares;
    for (char16_t c : std::set<char16_t>(cn.begin(), cn.end())) ++shares[share(c)];
    EXPECT_EQ(shares["level1"], 1306);
    EXPECT_EQ(shares["level2"], 1024);
    EXPECT_EQ(shares["gbk"], 213);
    // The traditional sides that simplified text uses too.
    std::u16string inGb2312;
    for (char16_t t : std::set<char16_t>(tw.begin(), tw.end()))
        if (share(t) != "gbk") inGb2312.push_back(t);
    EXPECT_EQ(utf8(inGb2312), utf8(sorted(u"爿於夥猛後吒呱呼嗬劈阪脊怵糊溜佘屙著矽镟糸槁钜谘乾拚")));
}

TEST(PairTable, someSimplifiedAndTraditionalFormsReadDifferently) {
    const auto cn = ZHCharTransTestAccess::CN(), tw = ZHCharTransTestAccess::TW();
    int differing = 0;
    // The comparison adds 0 or 1 per table entry, not per distinct character, so a pair counts at
    // each place it stands.
    for (std::size_t i = 0; i < cn.size(); ++i)
        differing += PinYinUtil::toPinyin(utf8(cn[i])) != PinYinUtil::toPinyin(utf8(tw[i]));
    EXPECT_EQ(differing, 111);
}

}  // namespace
