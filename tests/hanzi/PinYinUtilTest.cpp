// toPinyin: options, what passes through, and the memo of results.
#include "hanzi/PinYinUtil.h"

#include <gtest/gtest.h>

#include "TableAccess.h"
#include "hanzi/GbkEncoder.h"
#include "hanzi/Utf8.h"

namespace {

struct Case {
    std::string_view text;
    bool abbreviative, addSpace, filterOther;
    std::string_view expected;
};

void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " a=" + std::to_string(c.abbreviative) +
                     " s=" + std::to_string(c.addSpace) + " f=" + std::to_string(c.filterOther));
        EXPECT_EQ(PinYinUtil::toPinyin(c.text, c.abbreviative, c.addSpace, c.filterOther), c.expected);
    }
}

TEST(PinYinUtil, optionsShapeTheReadings) {
    expectCases({
        {"中国", false, false, false, "zhongguo"},
        {"中国", false, true, false, "zhong guo"},
        {"中国", true, false, false, "ZG"},
        {"中国", true, true, false, "ZG"},
        {"中国", true, true, true, "ZG"},
        // A blank passes through and clears the flag: exactly one blank.
        {"中 国", false, false, false, "zhong guo"},
        {"中 国", false, true, false, "zhong guo"},
        {"中 国", true, false, false, "Z G"},
        // A letter passes through with no blank on either side of it...
        {"中a国", false, true, false, "zhongaguo"},
        // ...unless it is dropped, which leaves the flag as it was.
        {"中a国", false, true, true, "zhong guo"},
        {"中a国", false, false, true, "zhongguo"},
        {"中a国", true, false, true, "ZG"},
        {"a中", false, true, false, "azhong"},
        {"中a", false, true, false, "zhonga"},
    });
}

TEST(PinYinUtil, markersAreReadingsLikeAnySyllable) {
    expectCases({
        {"丆", false, false, false, "none"},
        {"丆", true, false, false, "N"},
        {"中丆国", false, true, false, "zhong none guo"},
        {"中丆国", true, false, false, "ZNG"},
        {"欸", false, false, false, "e^"},
        {"欸", true, false, false, "E"},
        {"欸欸", false, true, false, "e^ e^"},
    });
}

TEST(PinYinUtil, textWithoutReadingsPassesThroughOrIsDropped) {
    const std::string withNul("a\0b", 3);
    expectCases({
        {"", false, false, false, ""},
        {"", true, true, true, ""},
        {"/res/video/abc.kmc", false, false, false, "/res/video/abc.kmc"},
        {"/res/video/abc.kmc", false, true, true, ""},
        {withNul, false, false, false, withNul},
        {withNul, false, false, true, ""},
        // No GBK code: Latin Ā, Hangul; € is a single byte below the table.
        {"Ā한€", false, false, false, "Ā한€"},
        {"Ā한€", false, false, true, ""},
        // Compatibility ideographs lie above the last key.
        {"\uF92C\uF9F1\uFA0C\uFA29", false, false, false, "\uF92C\uF9F1\uFA0C\uFA29"},
        {"\uF92C\uFA29中", false, false, true, "zhong"},
    });
}

TEST(PinYinUtil, supplementaryCharactersPassThroughWhole) {
    expectCases({
        {"𠀀", false, false, false, "𠀀"},
        {"𠀀", false, false, true, ""},
        {"中𠀀国", false, true, false, "zhong𠀀guo"},
        {"中𠀀国", false, true, true, "zhong guo"},
        {"中𠀀国", true, false, false, "Z𠀀G"},
    });
}

TEST(PinYinUtil, malformedUtf8PassesThroughByteForByte) {
    expectCases({
        {"\xFF中\x80", false, false, false, "\xFFzhong\x80"},
        {"\xFF中\x80", false, false, true, "zhong"},
        {"中\xE4\xB8国", false, true, false, "zhong\xE4\xB8guo"},
        {"中\xED\xA0\x80国", false, true, true, "zhong guo"},
        {"\xE4\xB8", false, false, false, "\xE4\xB8"},
    });
}

TEST(PinYinUtil, symbolRowsReadAsTheKeysBelowThem) {
    // No key of its own below 〇 but the last GBK/3 key, 狛 "bo".
    expectCases({
        {"，。·　１ＡあαЖā", false, true, false, "bo bo bo bo bo bo bo bo bo bo"},
        {"〇─┤", false, true, false, "ling ling ling"},
        {"乂", false, false, false, "yi"},
    });
}

// The dense table of readings gives, for every unit of the basic plane, what
// the greatest key not above the unit's GBK code gives.
TEST(PinYinUtil, everyUnitReadsAsTheGreatestKeyNotAboveItsCode) {
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        const auto unit = static_cast<char16_t>(u);
        std::optional<std::string_view> expected;
        const std::optional<std::uint16_t> code = hanzi::GbkEncoder::encode(unit);
        if (u >= 128 && code && *code >= 0x8140 && *code <= 0xFD9B)
            expected = PinYinUtilTestAccess::readingOfCode(*code);
        ASSERT_EQ(PinYinUtilTestAccess::readingOfUnit(unit), expected) << std::hex << u;
    }
}

// A text of every character of the basic plane, between ASCII and the
// symbols, converts the same through the dense table as through the search.
TEST(PinYinUtil, conversionByTheDenseTableMatchesTheSearch) {
    std::string text;
    for (std::uint32_t u = 1; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        hanzi::Utf8::appendBasic(text, static_cast<char16_t>(u));
        if (u % 7 == 0) text += "a ";
    }
    text += "\xFF𠀀";
    for (int options = 0; options < 8; ++options) {
        const bool abbreviative = options & 1, addSpace = options & 2, filterOther = options & 4;
        EXPECT_EQ(PinYinUtilTestAccess::convert(text, abbreviative, addSpace, filterOther),
                  PinYinUtilTestAccess::convertBySearch(text, abbreviative, addSpace, filterOther))
            << options;
    }
}

class PinYinCache : public testing::Test {
protected:
    void SetUp() override { PinYinUtilTestAccess::clearCache(); }
    void TearDown() override { PinYinUtilTestAccess::clearCache(); }
};

TEST_F(PinYinCache, keepsOneResultPerTextAndOptions) {
    EXPECT_EQ(PinYinUtil::toPinyin("中国"), "zhongguo");
    EXPECT_EQ(PinYinUtilTestAccess::cachedEntries(), 1u);
    EXPECT_EQ(PinYinUtil::toPinyin("中国"), "zhongguo");
    EXPECT_EQ(PinYinUtilTestAccess::cachedEntries(), 1u);
    // The same text under other options is converted anew and kept apart.
    EXPECT_EQ(PinYinUtil::toPinyin("中国", false, true), "zhong guo");
    EXPECT_EQ(PinYinUtil::toPinyin("中国", true), "ZG");
    EXPECT_EQ(PinYinUtil::toPinyin("中国", true, true), "ZG");
    EXPECT_EQ(PinYinUtilTestAccess::cachedEntries(), 4u);
    EXPECT_EQ(PinYinUtil::toPinyin("中国", false, true), "zhong guo");
    EXPECT_EQ(PinYinUtil::toPinyin("中国"), "zhongguo");
    EXPECT_EQ(PinYinUtilTestAccess::cachedEntries(), 4u);
}

TEST_F(PinYinCache, keepsNothingForTheEmptyText) {
    EXPECT_EQ(PinYinUtil::toPinyin(""), "");
    EXPECT_EQ(PinYinUtil::toPinyin(std::string_view{}), "");
    EXPECT_EQ(PinYinUtilTestAccess::cachedEntries(), 0u);
}

TEST_F(PinYinCache, staysBoundedAndRightPastItsCap) {
    const std::size_t cap = PinYinUtilTestAccess::maxCachedEntries();
    for (std::size_t i = 0; i < cap + 100; ++i) {
        const std::string name = "中" + std::to_string(i);
        ASSERT_EQ(PinYinUtil::toPinyin(name), "zhong" + std::to_string(i));
        ASSERT_LE(PinYinUtilTestAccess::cachedEntries(), cap);
    }
    EXPECT_EQ(PinYinUtil::toPinyin("中国"), "zhongguo");
}

TEST_F(PinYinCache, doesNotKeepAResultLargerThanItsByteCap) {
    std::string big;
    while (big.size() <= PinYinUtilTestAccess::maxCachedBytes()) big += "国";
    const std::string result = PinYinUtil::toPinyin(big, true);
    EXPECT_EQ(result, std::string(big.size() / 3, 'G'));
    EXPECT_EQ(PinYinUtilTestAccess::cachedEntries(), 0u);
}

}  // namespace
