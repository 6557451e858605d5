// PinYinUtil: the conversion, the reading of one unit and the result memo.
#include "hanzi/PinYinUtil.h"

#include <algorithm>

#include "hanzi/GbkEncoder.h"
#include "hanzi/Utf8.h"

std::string PinYinUtil::toPinyin(std::string_view str, bool abbreviative, bool addSpace,
                                 bool filterOther) {
    if (str.empty()) return {};
    const std::size_t options = (abbreviative ? 1u : 0u) | (addSpace ? 2u : 0u) | (filterOther ? 4u : 0u);
    ResultMap& map = pyCatch().byOptions[options];
    if (auto hit = map.find(str); hit != map.end()) return hit->second;

    std::string result = convert(str, abbreviative, addSpace, filterOther);
    remember(map, str, result);
    return result;
}

std::string PinYinUtil::convert(std::string_view str, bool abbreviative, bool addSpace,
                                bool filterOther) {
    std::string out;
    out.reserve(str.size() * 2);
    // Set after a reading is written in full; a blank goes before the next
    // reading only while it is set.
    bool afterReading = false;
    for (std::size_t pos = 0; pos < str.size();) {
        const hanzi::Utf8::Step step = hanzi::Utf8::next(str, pos);
        std::optional<std::string_view> reading;
        if (step.valid && step.codePoint <= 0xFFFF) reading = pinyin(static_cast<char16_t>(step.codePoint));

        if (!reading) {
            if (!filterOther) {
                out.append(str.substr(pos, step.length));
                afterReading = false;
            }
        } else if (abbreviative) {
            const char first = reading->front();
            out.push_back(first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first);
        } else {
            if (afterReading && addSpace) out.push_back(' ');
            out.append(*reading);
            afterReading = true;
        }
        pos += step.length;
    }
    return out;
}

PinYinUtil::Cache& PinYinUtil::pyCatch() {
    static Cache cache;
    return cache;
}

void PinYinUtil::remember(ResultMap& map, std::string_view str, const std::string& result) {
    Cache& cache = pyCatch();
    const std::size_t size = str.size() + result.size();
    if (size > Cache::maxBytes) return;
    if (cache.entries + 1 > Cache::maxEntries || cache.bytes + size > Cache::maxBytes) {
        for (ResultMap& m : cache.byOptions) m.clear();
        cache.entries = 0;
        cache.bytes = 0;
    }
    map.emplace(std::string(str), result);
    ++cache.entries;
    cache.bytes += size;
}

std::optional<std::string_view> PinYinUtil::pinyin(char16_t unit) {
    if (unit < firstReadableUnit) return std::nullopt;
    const std::optional<std::uint16_t> code = unicodeToAnsi(unit);
    if (!code || *code < firstCode || *code > lastCode) return std::nullopt;
    // The greatest key not above the code; firstCode is a key, so one exists.
    const SpellKey* key = std::upper_bound(spell, spell + spellSize, *code,
                                           [](std::uint16_t c, const SpellKey& k) { return c < k.code; });
    return spellReadings[(key - 1)->reading];
}

std::optional<std::uint16_t> PinYinUtil::unicodeToAnsi(char16_t unit) {
    return hanzi::GbkEncoder::encode(unit);
}
