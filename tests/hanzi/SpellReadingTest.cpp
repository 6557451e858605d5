// Readings of single characters: the rows, exceptions and run boundaries
// whose readings content names depend on.
#include "hanzi/PinYinUtil.h"

#include <gtest/gtest.h>

#include "TableAccess.h"

using hanzi::test::unitOfCode;
using hanzi::test::utf8;

namespace {

// Rows name characters by GBK code because the spelling table is keyed that way, which makes
// neighbouring codes and block edges visible in the data.
struct CodeReading {
    std::uint16_t code;
    std::string_view reading;
};

// The reading toPinyin gives the character that the GBK encoder writes as code.
std::string readingOf(std::uint16_t code) {
    const char16_t unit = unitOfCode(code);
    // ASSERT cannot be used in a function that returns a value, so a code without a character is
    // reported here and the function still goes on to the conversion.
    EXPECT_NE(unit, 0) << std::hex << code;
    return PinYinUtil::toPinyin(utf8(unit));
}

void expectReadings(std::initializer_list<CodeReading> rows) {
    for (const CodeReading& row : rows) {
        // Without this trace a failure would show only the two readings and not which code they
        // belong to.
        SCOPED_TRACE(testing::Message() << std::hex << std::uppercase << row.code);
        EXPECT_EQ(readingOf(row.code), row.reading);
    }
}

TEST(SpellReading, tellingRowsReadAsFiled) {
    // Adjacent codes pin where a reading changes and where it carries on: 0xB3A4 is zhang and
    // 0xB3A5 chang, while 0x8155 and 0x8156 are both yi. Pairs such as 0xB1A0 and 0xB1A1 straddle
    // the step from a GBK/4 trail to a level 1 trail.
    expectReadings({
        {0x8140, "kao"},   {0x8143, "none"}, {0x8155, "yi"},    {0x8156, "yi"},   {0x905B, "none"},
        {0x905C, "none"},  {0x91F1, "xi"},   {0x91F2, "xi"},    {0x98B7, "le"},   {0x9A47, "e^"},
        {0x9AA4, "ke"},    {0x9DFE, "yin"},  {0x9E40, "yin"},   {0xA0FE, "bo"},   {0xA996, "ling"},
        {0xABA0, "wu"},    {0xAC40, "wu"},   {0xAD99, "qian"},  {0xAE78, "tian"}, {0xAE83, "none"},
        {0xB0A1, "a"},     {0xB0FE, "bo"},   {0xB1A0, "zheng"}, {0xB1A1, "bo"},   {0xB3A4, "zhang"},
        {0xB3A5, "chang"}, {0xB5C2, "de"},   {0xB5C4, "de"},    {0xB8F8, "ji"},   {0xB9FA, "guo"},
        {0xBD6F, "gei"},   {0xC2B6, "lu"},   {0xC2BF, "lu"},    {0xC2C0, "lu"},   {0xC37D, "mo"},
        {0xC5AB, "nu"},    {0xC5AE, "nu"},   {0xCBAD, "shei"},  {0xCBAE, "shui"}, {0xCFFE, "xiao"},
        {0xD0A1, "xiao"},  {0xD54F, "e^"},   {0xD56C, "shui"},  {0xD5E2, "zhei"}, {0xD5E3, "zhe"},
        {0xD6D0, "zhong"}, {0xD8A1, "chu"},  {0xDAC0, "ei"},    {0xDAD9, "jian"}, {0xDADA, "jian"},
        {0xDF40, "zhe"},   {0xDFBC, "m"},    {0xE0C5, "ng"},    {0xE0DE, "o"},    {0xE5A0, "qiao"},
        {0xE5FE, "bi"},    {0xE640, "qiao"}, {0xF7FE, "zha"},   {0xFD9B, "yue"},
    });
}

TEST(SpellReading, levelOneExceptionsReadTheirOwnReading) {
    // All these codes belong to level 1, with leads B0 to D7 and trails from A1. One reading is
    // fixed per character whatever its context, so 0xB8F8, 给, is ji here and again in the next
    // test.
    expectReadings({
        {0xB0D2, "pa"},   {0xB0D8, "bo"},   {0xB0FE, "bo"},    {0xB1A1, "bo"},   {0xB1D9, "pi"},
        {0xB1DB, "bei"},  {0xB2D8, "zang"}, {0xB2FC, "zhan"},  {0xB3A4, "zhang"}, {0xB5D4, "zhai"},
        {0xB8E4, "hao"},  {0xB8F2, "ha"},   {0xB8F8, "ji"},    {0xB9F1, "ju"},   {0xBBB9, "hai"},
        {0xBFA9, "ge"},   {0xBFC7, "qiao"}, {0xBFD4, "hang"},  {0xC0D3, "luo"},  {0xC1A9, "liang"},
        {0xC1CB, "le"},   {0xC2B5, "liu"},  {0xC4C7, "nei"},   {0xC4D8, "ni"},   {0xC5B6, "e"},
        {0xC5D9, "bao"},  {0xC6D3, "po"},   {0xC8B2, "gui"},   {0xC9B2, "cha"},  {0xCAB2, "shen"},
        {0xCBAD, "shei"}, {0xCDCA, "tun"},  {0xCEB5, "yu"},    {0xCFB3, "xian"}, {0xCFC3, "sha"},
        {0xCFC5, "he"},   {0xCFF7, "xue"},  {0xD0F3, "chu"},   {0xD4BF, "yao"},  {0xD4F8, "ceng"},
        {0xD4FE, "ya"},   {0xD5A6, "za"},   {0xD5E2, "zhei"},  {0xD6A1, "zhen"}, {0xD7C5, "zhe"},
    });
}

TEST(SpellReading, namedCharactersReadAsTheirRuns) {
    // Without the space option the syllables run together, so each expected string is the readings
    // joined in order. Two forms of one character may differ: 殼 gives ke and 壳 gives qiao, hence
    // keqiao.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"刂", "dao"}, {"亻", "ren"}, {"氵", "shui"}, {"辶", "chuo"}, {"戱戲", "xixi"}, {"歲歳", "suisui"},
        {"発發", "fafa"}, {"誣誤", "wuwu"}, {"邉邊", "bianbian"}, {"樂", "le"}, {"的", "de"},
        {"給给", "geiji"}, {"殼壳", "keqiao"}, {"這这", "zhezhei"}, {"誰谁", "shuishei"}, {"脈脉", "momai"},
        {"诶欸誒", "eie^e^"}, {"呒嗯噢哟", "mngoyo"}, {"鍬妣鍫", "qiaobiqiao"},
    };
    for (const auto& [text, reading] : rows) EXPECT_EQ(PinYinUtil::toPinyin(text), reading) << text;
}

TEST(SpellReading, formsWithoutAMandarinReadingReadNone) {
    // The loop takes one UTF-16 unit at a time, so each form must lie in the basic plane; a
    // supplementary character would be split into halves. The word none is itself the stored
    // reading, not a sign of an empty result.
    const std::u16string_view forms = u"丆丷乛亽耂凧匁峠塀杢枠栃榊畠笹辻鯱麿畓贌踎迌瓧瓰瓸甅怺怽";
    for (char16_t unit : forms) EXPECT_EQ(PinYinUtil::toPinyin(utf8(unit)), "none") << utf8(unit);
    // No rule of kind decides it: other forms made in Japan read as Chinese.
    EXPECT_EQ(PinYinUtil::toPinyin("畑瓩"), "tianqian");
}

// Codes that no character reaches through the encoder still read by the
// table: the user-defined rows and the unassigned end of level 1.
TEST(SpellReading, codesWithoutCharactersContinueTheRunBelow) {
    using Access = PinYinUtilTestAccess;
    // No key stands between 0xA0FE, read bo, and 0xA996, read ling, so every code in the gap takes
    // bo. The skipped trail bytes are ones that GBK does not use.
    for (std::uint16_t code = 0xA1A1; code <= 0xA995; ++code) {
        if ((code & 0xFF) < 0x40 || (code & 0xFF) == 0x7F || (code & 0xFF) == 0xFF) continue;
        ASSERT_EQ(Access::readingOfCode(code), "bo") << std::hex << code;
    }
    for (std::uint16_t code = 0xA997; code <= 0xA9FE; ++code) ASSERT_EQ(Access::readingOfCode(code), "ling");
    // These five codes follow the last level 1 character and have no key of their own, so they
    // keep the zuo before them.
    for (std::uint16_t code = 0xD7FA; code <= 0xD7FE; ++code) EXPECT_EQ(Access::readingOfCode(code), "zuo");
    // The trails A1 to FE of these leads hold no keys, so all 94 codes take the last reading at or
    // below trail A0. For lead AB that is wu, the reading listed for 0xABA0 above; changing that
    // key would change the whole row.
    const std::pair<int, std::string_view> userRows[] = {
        {0xAA, "bian"}, {0xAB, "wu"},   {0xAC, "chang"}, {0xAD, "none"}, {0xAE, "chou"}, {0xAF, "qiao"},
        {0xF8, "xiu"},  {0xF9, "yuan"}, {0xFA, "qi"},    {0xFB, "mian"}, {0xFC, "jing"},
    };
    for (const auto& [lead, reading] : userRows) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            ASSERT_EQ(Access::readingOfCode(static_cast<std::uint16_t>(lead << 8 | trail)), reading)
                << std::hex << lead << trail;
    }
    EXPECT_EQ(Access::readingOfCode(0x8140), "kao");
    // The first key is 0x8140. One code lower there is no key to fall back on, so the answer is an
    // empty optional and not a default reading.
    EXPECT_FALSE(Access::readingOfCode(0x813F).has_value());
}

}  // namespace
