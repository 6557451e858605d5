// The pinyin table as a whole: its size, bounds, values, run form and the
// figures of each GBK block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "TableAccess.h"
#include "hanzi/GbkEncoder.h"

namespace {

using Key = PinYinUtilTestAccess::Key;

// The loops below run over plain integers and so pass through numbers that are not GBK codes. This
// filters them: 0x817F fails on its trail byte, 0x8180 passes.
bool validCode(int code) {
    const int lead = code >> 8, trail = code & 0xFF;
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// Expects a code that validCode accepts. The order of the tests matters: leads up to A0 go first,
// so the later lines deal only with A1 and above. For example 0xA996 has a low trail under lead A9
// and is symbols, while 0xA140 and 0xAAA1 match no earlier line and fall through to user.
std::string block(int code) {
    const int lead = code >> 8, trail = code & 0xFF;
    const bool low = trail <= 0xA0;
    if (lead <= 0xA0) return "gbk3";
    if (lead >= 0xB0 && lead <= 0xD7 && !low) return "level1";
    if (lead >= 0xD8 && lead <= 0xF7 && !low) return "level2";
    if (lead >= 0xAA && low) return "gbk4";
    if (lead <= 0xA9 && !low) return "symbols";
    if (lead >= 0xA8 && lead <= 0xA9 && low) return "symbols";
    return "user";
}

class SpellTable : public testing::Test {
protected:
    // Both collections are built once for the suite and shared by its tests, so a test must only
    // read them.
    static void SetUpTestSuite() {
        keys = new std::vector<Key>(PinYinUtilTestAccess::keys());
        // The codes that hold a character: the unified ideographs and 〇.
        characters = new std::set<int>;
        // The unchecked dereference relies on every ideograph in this range having a code, which
        // the encoder's own tests establish.
        for (char32_t u = 0x4E00; u <= 0x9FA5; ++u)
            characters->insert(*hanzi::GbkEncoder::encode(static_cast<char16_t>(u)));
        characters->insert(0xA996);
    }
    static void TearDownTestSuite() {
        delete keys;
        delete characters;
    }
    // Lookup by index in the returned map adds an empty reading for a code without a key, so tests
    // that ask whether a key exists use count instead.
    static std::map<int, std::string_view> keyMap() {
        std::map<int, std::string_view> m;
        for (const Key& k : *keys) m[k.code] = k.reading;
        return m;
    }
    static std::vector<Key>* keys;
    static std::set<int>* characters;
};
std::vector<Key>* SpellTable::keys = nullptr;
std::set<int>* SpellTable::characters = nullptr;

TEST_F(SpellTable, holdsItsKeysInOrderWithinTheIdeographBlocks) {
    ASSERT_EQ(keys->size(), 17248u);
    EXPECT_EQ(keys->front().code, 0x8140);
    EXPECT_EQ(keys->front().reading, "kao");
    EXPECT_EQ(keys->back().code, 0xFD9B);
    EXPECT_EQ(keys->back().reading, "yue");
    // Looking up the greatest key not above a code needs strictly ascending keys; a duplicate
    // would leave two candidate readings for one code.
    for (std::size_t i = 1; i < keys->size(); ++i) ASSERT_LT((*keys)[i - 1].code, (*keys)[i].code);
    for (const Key& k : *keys) {
        ASSERT_TRUE(validCode(k.code)) << std::hex << k.code;
        ASSERT_NE(block(k.code), "user") << std::hex << k.code;
        if (block(k.code) == "symbols") {
            EXPECT_EQ(k.code, 0xA996);
        }
    }
}

TEST_F(SpellTable, valuesAreSyllablesOrTheTwoMarkers) {
    std::map<std::string_view, int> count;
    std::set<std::string_view> sixLetters;
    for (const Key& k : *keys) {
        ++count[k.reading];
        // The markers skip the syllable checks: e^ would fail on its caret, while none would pass
        // as four letters without being a syllable.
        if (k.reading == "none" || k.reading == "e^") continue;
        ASSERT_GE(k.reading.size(), 1u);
        ASSERT_LE(k.reading.size(), 6u);
        for (char c : k.reading) ASSERT_TRUE(c >= 'a' && c <= 'z' && c != 'v') << k.reading;
        if (k.reading.size() == 6) sixLetters.insert(k.reading);
    }
    EXPECT_EQ(count["none"], 422);
    EXPECT_EQ(count["e^"], 2);
    EXPECT_EQ(keyMap()[0x9A47], "e^");
    EXPECT_EQ(keyMap()[0xD54F], "e^");
    EXPECT_EQ(sixLetters, (std::set<std::string_view>{"chuang", "shuang", "zhuang"}));
}

TEST_F(SpellTable, keysStandOnlyWhereTheReadingChanges) {
    // A key that repeats the reading before it would change no lookup, so apart from the two named
    // codes each key must start a new reading.
    for (std::size_t i = 1; i < keys->size(); ++i) {
        const Key& k = (*keys)[i];
        if (k.code == 0xC2BF || k.code == 0xC5AE) {
            // GB 2312 files lü and nü apart; written with u, they repeat.
            EXPECT_EQ(k.reading, (*keys)[i - 1].reading);
        } else {
            ASSERT_NE(k.reading, (*keys)[i - 1].reading) << std::hex << k.code;
        }
    }
}

TEST_F(SpellTable, eachBlockHasItsKeysAndRunsOfNone) {
    // A character either has its own key or is keyless and takes the reading of the nearest key
    // below. The none counts are the part of each group that reads none.
    struct Figures {
        int keys = 0, none = 0, keyless = 0, keylessNone = 0;
    };
    std::map<std::string, Figures> figures;
    const auto map = keyMap();
    for (int code : *characters) {
        Figures& f = figures[block(code)];
        // The reading comes from the lookup and not from the key map, so keyless characters are
        // counted by the reading they inherit.
        const bool none = PinYinUtilTestAccess::readingOfCode(static_cast<std::uint16_t>(code)) == "none";
        if (map.count(code)) {
            ++f.keys;
            f.none += none;
        } else {
            ++f.keyless;
            f.keylessNone += none;
        }
    }
    const auto expect = [&](const std::string& b, int keys, int none, int keyless, int keylessNone) {
        SCOPED_TRACE(b);
        EXPECT_EQ(figures[b].keys, keys);
        EXPECT_EQ(figures[b].none, none);
        EXPECT_EQ(figures[b].keyless, keyless);
        EXPECT_EQ(figures[b].keylessNone, keylessNone);
    };
    // The keys add up to 5884 + 7867 + 506 + 2990 + 1 = 17248, the table's size, and 208 + 214 =
    // 422 is the number of none entries. A change to the table has to keep these figures and those
    // totals in step.
    expect("gbk3", 5884, 208, 196, 61);
    expect("gbk4", 7867, 214, 192, 42);
    expect("level1", 506, 0, 3755 - 506, 0);
    expect("level2", 2990, 0, 18, 0);
    expect("symbols", 1, 0, 0, 0);

    int userNone = 0;
    for (int code = 0xA140; code <= 0xFEFE; ++code)
        if (validCode(code) && block(code) == "user" && PinYinUtilTestAccess::readingOfCode(code) == "none")
            ++userNone;
    EXPECT_EQ(userNone, 94);  // ADA1 to ADFE
}

TEST_F(SpellTable, levelOneRowsStartWithAKeyAndLevelTwoKeylessCodesStandAlone) {
    const auto map = keyMap();
    // Just below each row start lie the GBK/4 codes of the same lead. Without its own key, 0xB1A1
    // would inherit zheng from 0xB1A0.
    for (int lead = 0xB0; lead <= 0xD7; ++lead) EXPECT_TRUE(map.count(lead << 8 | 0xA1)) << std::hex << lead;
    // The set is ordered, so the copy stays ascending and the element before a code is the
    // previous level 2 character.
    std::vector<int> level2(characters->begin(), characters->end());
    std::erase_if(level2, [](int c) { return block(c) != "level2"; });
    for (std::size_t i = 0; i < level2.size(); ++i) {
        if (map.count(level2[i])) continue;
        ASSERT_GT(i, 0u);
        // A keyless character must directly follow one with a key, so two keyless ones never stand
        // in a row and each borrows from its immediate neighbour.
        EXPECT_TRUE(map.count(level2[i - 1])) << std::hex << level2[i];
    }
}

TEST_F(SpellTable, theKeyOfACodeLiesWithinTheBlocksDistance) {
    // Distances are differences of raw code numbers, so unused numbers between two codes count as
    // well.
    std::map<std::string, int> farthest;
    // Codes are visited in ascending order, so k only moves forward and one pass serves the whole
    // range. Starting at 0 is valid because the first key equals the first code, 0x8140.
    std::size_t k = 0;
    for (int code = 0x8140; code <= 0xFD9B; ++code) {
        while (k + 1 < keys->size() && (*keys)[k + 1].code <= code) ++k;
        if (!validCode(code)) continue;
        farthest[block(code)] = std::max(farthest[block(code)], code - (*keys)[k].code);
    }
    EXPECT_EQ(farthest["gbk3"], 66);
    EXPECT_EQ(farthest["gbk4"], 160);
    EXPECT_EQ(farthest["level1"], 52);
    EXPECT_EQ(farthest["level2"], 1);
    // The farthest symbol is the last code before the key of 〇. It falls back to 0xA0FE, the last
    // GBK/3 key, 2199 code numbers below.
    EXPECT_EQ(farthest["symbols"], 0xA995 - 0xA0FE);
}

}  // namespace
