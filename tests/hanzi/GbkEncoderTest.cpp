// The GBK codes of UTF-16 units, as the pinyin conversion keys them.
#include "hanzi/GbkEncoder.h"

#include <gtest/gtest.h>

#include <set>

using hanzi::GbkEncoder;

namespace {

// A one-byte code is stored as its own value; a two-byte code holds the lead byte above the trail
// byte, so 中 with bytes D6 and D0 is 0xD6D0.
struct CodeCase {
    char16_t unit;
    std::uint16_t code;
};

TEST(GbkEncoder, encodesUnitsAsTheGbkCodePageDoes) {
    const CodeCase cases[] = {
        {u'\0', 0x00},    {u'A', 0x41},     {u'\x7f', 0x7F},  {u'€', 0x80},    {u'中', 0xD6D0},
        {u'国', 0xB9FA},  {u'丂', 0x8140},  {u'丆', 0x8143},  {u'〇', 0xA996},  {u'，', 0xA3AC},
        {u'。', 0xA1A3},  {u'·', 0xA1A4},   {u'\u3000', 0xA1A1}, {u'ā', 0xA8A1}, {u'α', 0xA6C1},
        {u'龥', 0xFD9B},  {u'\uF92C', 0xFD9C}, {u'\uFA0C', 0xFE40}, {u'\u2500', 0xA9A4},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        // Dereferencing an empty optional is undefined, so a missing code has to end the test
        // here.
        ASSERT_TRUE(GbkEncoder::encode(c.unit).has_value());
        EXPECT_EQ(*GbkEncoder::encode(c.unit), c.code);
    }
}

TEST(GbkEncoder, hasNoCodeForUnitsOutsideTheCodePage) {
    // The list takes both ends of the high and low surrogates and of the private use area, and
    // 9FA6, the unit just after the last ideograph walked in the next test.
    for (char16_t unit : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF', u'\xE000', u'\xF8FF', u'\x0100',
                          u'\xFFFF', u'\x9FA6', u'\xD55C'}) {
        SCOPED_TRACE(static_cast<int>(unit));
        EXPECT_FALSE(GbkEncoder::encode(unit).has_value());
    }
}

TEST(GbkEncoder, placesEveryUnifiedIdeographInTheIdeographBlocksInOrder) {
    std::set<std::uint16_t> seen;
    // Neighbouring ideographs can fall into different blocks, so ascending order is tracked for
    // each block separately.
    std::uint16_t lastGbk3 = 0, lastGbk4 = 0;
    for (char32_t u = 0x4E00; u <= 0x9FA5; ++u) {
        const auto code = GbkEncoder::encode(static_cast<char16_t>(u));
        ASSERT_TRUE(code.has_value()) << std::hex << static_cast<int>(u);
        const int lead = *code >> 8, trail = *code & 0xFF;
        // The lead byte sets GBK/3 apart, and the trail byte splits the rest: 0xB9FA has trail FA
        // and is GB 2312, while 0xFD9B has trail 9B and is the last code allowed in GBK/4.
        const bool gbk3 = lead >= 0x81 && lead <= 0xA0;
        const bool gb2312 = lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1;
        const bool gbk4 = lead >= 0xAA && trail <= 0xA0 && *code <= 0xFD9B;
        ASSERT_TRUE(gbk3 || gb2312 || gbk4) << std::hex << static_cast<int>(u) << " " << *code;
        // GBK/3 and GBK/4 file their characters in Unicode order.
        if (gbk3) {
            EXPECT_GT(*code, lastGbk3);
            lastGbk3 = *code;
        }
        if (gbk4) {
            EXPECT_GT(*code, lastGbk4);
            lastGbk4 = *code;
        }
        EXPECT_TRUE(seen.insert(*code).second);
    }
    // From 4E00 to 9FA5 inclusive there are 40869 - 19968 + 1 = 20902 units, so this count means
    // no two share a code.
    EXPECT_EQ(seen.size(), 20902u);
}

}  // namespace
