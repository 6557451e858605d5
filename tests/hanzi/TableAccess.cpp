// Test access to the hanzi tables.
#include "TableAccess.h"

#include <algorithm>
#include <array>

#include "hanzi/Utf8.h"

// Gives tests the pinyin keys, the lookup by code and the memo's counters, and turns a GBK code
// back into a character by running the encoder over the basic plane. A key holds only an index, so
// the key list and the code lookup both take the text from spellReadings.
std::vector<PinYinUtilTestAccess::Key> PinYinUtilTestAccess::keys() {
    std::vector<Key> out;
    out.reserve(PinYinUtil::spellSize);
    for (const PinYinUtil::SpellKey& k : PinYinUtil::spell)
        out.push_back({k.code, PinYinUtil::spellReadings[k.reading]});
    return out;
}

std::optional<std::string_view> PinYinUtilTestAccess::readingOfCode(std::uint16_t code) {
    const auto* end = PinYinUtil::spell + PinYinUtil::spellSize;
    // This finds the first key above code, so the one before it covers code; spell must ascend by
    // code. With keys 10 and 20, code 15 stops at 20 and takes 10's reading.
    const auto* key = std::upper_bound(PinYinUtil::spell, end, code,
                                       [](std::uint16_t c, const PinYinUtil::SpellKey& k) { return c < k.code; });
    if (key == PinYinUtil::spell) return std::nullopt;
    return PinYinUtil::spellReadings[(key - 1)->reading];
}

std::size_t PinYinUtilTestAccess::cachedEntries() { return PinYinUtil::pyCatch().entries; }

void PinYinUtilTestAccess::clearCache() {
    PinYinUtil::Cache& cache = PinYinUtil::pyCatch();
    // The counters stand apart from the maps, so all are reset together.
    for (auto& map : cache.byOptions) map.clear();
    cache.entries = 0;
    cache.bytes = 0;
}

namespace hanzi::test {

std::string utf8(char16_t unit) {
    std::string out;
    Utf8::appendBasic(out, unit);
    return out;
}

std::string utf8(std::u16string_view units) {
    std::string out;
    for (char16_t u : units) Utf8::appendBasic(out, u);
    return out;
}

char16_t unitOfCode(std::uint16_t code) {
    static const std::vector<char16_t> byCode = [] {
        std::vector<char16_t> table(0x10000, 0);
        // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
        // loop. The lowest unit keeps a code that several share.
        for (char32_t u = 0x80; u <= 0xFFFF; ++u) {
            if (auto c = GbkEncoder::encode(static_cast<char16_t>(u)); c && table[*c] == 0)
                table[*c] = static_cast<char16_t>(u);
        }
        return table;
    }();
    return byCode[code];
}

}  // namespace hanzi::test
