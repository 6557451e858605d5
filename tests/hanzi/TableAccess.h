#pragma once
// Test access to the constant tables of src/hanzi, which stay private to
// their classes: the pinyin keys, the GBK codes and the pair strings, read
// only, plus the memo's size so tests can see what it keeps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hanzi/GbkEncoder.h"
#include "hanzi/PinYinUtil.h"
#include "hanzi/ZHCharTrans.h"

class PinYinUtilTestAccess {
public:
    struct Key {
        std::uint16_t code;
        std::string_view reading;
    };
    static std::vector<Key> keys();
    // The value of the greatest key not above code (nothing below the first key).
    static std::optional<std::string_view> readingOfCode(std::uint16_t code);
    // The reading the conversion takes for a unit, from its dense table.
    static std::optional<std::string_view> readingOfUnit(char16_t unit) { return PinYinUtil::pinyin(unit); }
    // A whole conversion without the memo, by the dense table and by the
    // binary search the table is made from.
    static std::string convert(std::string_view text, bool abbreviative, bool addSpace, bool filterOther) {
        return PinYinUtil::convert(text, abbreviative, addSpace, filterOther);
    }
    static std::string convertBySearch(std::string_view text, bool abbreviative, bool addSpace,
                                       bool filterOther) {
        return PinYinUtil::convertBySearch(text, abbreviative, addSpace, filterOther);
    }
    static std::size_t cachedEntries();
    static void clearCache();
    static std::size_t maxCachedEntries() { return PinYinUtil::Cache::maxEntries; }
    static std::size_t maxCachedBytes() { return PinYinUtil::Cache::maxBytes; }
};

class ZHCharTransTestAccess {
public:
    static std::u16string_view CN() { return {ZHCharTrans::CN, ZHCharTrans::pairCount}; }
    static std::u16string_view TW() { return {ZHCharTrans::TW, ZHCharTrans::pairCount}; }
};

namespace hanzi::test {

// UTF-8 of one unit of the basic plane.
std::string utf8(char16_t unit);
std::string utf8(std::u16string_view units);
// The unit whose GBK code is code, found through the encoder; 0 when none.
char16_t unitOfCode(std::uint16_t code);

}  // namespace hanzi::test
