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
