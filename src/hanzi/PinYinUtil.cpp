// PinYinUtil: the conversion, the reading of one unit and the result memo.
#include "hanzi/PinYinUtil.h"

#include <algorithm>

#include "hanzi/GbkEncoder.h"
#include "hanzi/Utf8.h"

std::string PinYinUtil::toPinyin(std::string_view str, bool abbreviative, bool addSpace,
                                 bool filterOther) {
    // Empty text is answered before the memo is touched, so it never takes an entry or causes the
    // tables to be built.
    if (str.empty()) return {};
    // Each flag owns one bit, so the index runs from 0 to 7 and fits the eight maps. For example,
    // abbreviative with filterOther gives 1 | 4 = 5. The same text under other options is a
    // separate entry.
    const std::size_t options = (abbreviative ? 1u : 0u) | (addSpace ? 2u : 0u) | (filterOther ? 4u : 0u);
    ResultMap& map = pyCatch().byOptions[options];
    // The probe only borrows the bytes of str. A hit therefore costs no string copy of the text,
    // and remember makes the owned key only after a miss.
    const Probe probe{str, std::hash<std::string_view>{}(str)};
    if (auto hit = map.find(probe); hit != map.end()) return hit->second;

    std::string result = convert(str, abbreviative, addSpace, filterOther);
    remember(map, probe, result);
    return result;
}

namespace {

// The conversion of one text, with the reading of one unit from `lookup`.
template <class Lookup>
std::string convertWith(std::string_view str, bool abbreviative, bool addSpace, bool filterOther,
                        Lookup lookup) {
    std::string out;
    // A guess that spares regrowth: a three-byte character has room for six letters. Longer output
    // still works, since the string grows.
    out.reserve(str.size() * 2);
    // Set after a reading is written in full; a blank goes before the next
    // reading only while it is set.
    bool afterReading = false;
    for (std::size_t pos = 0; pos < str.size();) {
        const auto lead = static_cast<unsigned char>(str[pos]);
        if (lead < 0x80) {
            // ASCII, the most of a content name, has no reading.
            if (!filterOther) {
                out.push_back(static_cast<char>(lead));
                // A character that is written parts the readings on its two sides, so no blank is
                // added after it. A dropped one leaves the flag alone, so under filterOther the
                // readings around a dropped comma still get their blank.
                afterReading = false;
            }
            ++pos;
            continue;
        }
        hanzi::Utf8::Step step{};
        // 0xE0 and 0xED are left out because their second byte decides whether the form is
        // overlong or a surrogate, which Utf8::next checks. A tail too short for three bytes goes
        // there too.
        if (lead >= 0xE1 && lead <= 0xEC && pos + 2 < str.size()) {
            // Three bytes from U+1000 to U+CFFF, the ideographs among them:
            // well-formed whenever both continuation bytes are.
            const auto b1 = static_cast<unsigned char>(str[pos + 1]);
            const auto b2 = static_cast<unsigned char>(str[pos + 2]);
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80)
                step = {static_cast<char32_t>(((lead & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)), 3, true};
            else
                step = hanzi::Utf8::next(str, pos);
        } else {
            step = hanzi::Utf8::next(str, pos);
        }
        std::optional<std::string_view> reading;
        // The range test must come before the cast: U+14E2D cut to 16 bits would be looked up as
        // U+4E2D, a different character.
        if (step.valid && step.codePoint <= 0xFFFF) reading = lookup(static_cast<char16_t>(step.codePoint));

        if (!reading) {
            if (!filterOther) {
                out.append(str.substr(pos, step.length));
                afterReading = false;
            }
        } else if (abbreviative) {
            // front() needs a reading of at least one letter. This branch never sets afterReading,
            // which is why addSpace has no effect here.
            const char first = reading->front();
            out.push_back(first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first);
        } else {
            if (afterReading && addSpace) out.push_back(' ');
            out.append(*reading);
            afterReading = true;
        }
        // The length is at least 1 even for a malformed byte, so the loop always moves on and
        // ends.
        pos += step.length;
    }
    return out;
}

}  // namespace

std::string PinYinUtil::convert(std::string_view str, bool abbreviative, bool addSpace,
                                bool filterOther) {
    // The table is fetched once per text, so each character costs an array index and not another
    // pass through the static's guard.
    const Readings& table = readings();
    return convertWith(str, abbreviative, addSpace, filterOther,
                       [&table](char16_t unit) -> std::optional<std::string_view> {
                           const std::uint16_t reading = table.ofUnit[unit];
                           if (reading == noReading) return std::nullopt;
                           return table.texts[reading];
                       });
}

std::string PinYinUtil::convertBySearch(std::string_view str, bool abbreviative, bool addSpace,
                                        bool filterOther) {
    // Here every unit pays for the encoder call and the binary search. The output matches convert
    // because the dense table is filled from the same searchReading.
    return convertWith(str, abbreviative, addSpace, filterOther,
                       [](char16_t unit) -> std::optional<std::string_view> {
                           const std::optional<std::uint16_t> reading = searchReading(unit);
                           if (!reading) return std::nullopt;
                           return spellReadings[*reading];
                       });
}

PinYinUtil::Cache& PinYinUtil::pyCatch() {
    static Cache cache;
    return cache;
}

// The map must be one of the cache's own, as the counters cover all eight together. The probe must
// be absent from it: emplace would ignore a duplicate, yet the counters would still grow.
void PinYinUtil::remember(ResultMap& map, const Probe& probe, const std::string& result) {
    Cache& cache = pyCatch();
    const std::size_t size = probe.text.size() + result.size();
    // Tested before the caps, so a result above 4 MiB does not empty the memo for an entry that
    // could not fit anyway.
    if (size > Cache::maxBytes) return;
    if (cache.entries + 1 > Cache::maxEntries || cache.bytes + size > Cache::maxBytes) {
        // All eight maps go at once because the counters are sums over them. Clearing keeps the
        // map objects, so the caller's reference stays valid for the emplace below.
        for (ResultMap& m : cache.byOptions) m.clear();
        cache.entries = 0;
        cache.bytes = 0;
    }
    // The text is copied here because the probe's view may not outlive the caller's string.
    map.emplace(CachedText{std::string(probe.text), probe.hash}, result);
    ++cache.entries;
    cache.bytes += size;
}

std::optional<std::string_view> PinYinUtil::pinyin(char16_t unit) {
    const Readings& table = readings();
    const std::uint16_t reading = table.ofUnit[unit];
    if (reading == noReading) return std::nullopt;
    return table.texts[reading];
}

std::optional<std::uint16_t> PinYinUtil::searchReading(char16_t unit) {
    if (unit < firstReadableUnit) return std::nullopt;
    const std::optional<std::uint16_t> code = unicodeToAnsi(unit);
    // Both bounds matter: a code below the first key would make the step back leave the array, and
    // one above the last key would wrongly inherit that key's reading.
    if (!code || *code < firstCode || *code > lastCode) return std::nullopt;
    // The greatest key not above the code; firstCode is a key, so one exists.
    const SpellKey* key = std::upper_bound(spell, spell + spellSize, *code,
                                           [](std::uint16_t c, const SpellKey& k) { return c < k.code; });
    // upper_bound stops at the first key above the code, so the one before it holds the run. Were
    // two neighbouring keys 0x8140 and 0x8145, code 0x8143 would stop at the second and step back
    // to the first.
    return (key - 1)->reading;
}

const PinYinUtil::Readings& PinYinUtil::readings() {
    // Filled in place, like the memo, so no static start-up order matters.
    static Readings table;
    // The initializer of this static runs the fill exactly once. It may call searchReading because
    // that reads only the constant keys and never calls readings() itself.
    static const bool filled = [] {
        // Many keys share a reading, so a slot may be written repeatedly with the same text. at()
        // throws if an index does not fit the 512 slots.
        for (const SpellKey& key : spell) table.texts.at(key.reading) = spellReadings[key.reading];
        // Must precede the loop: 0 is a valid reading index, so an unfilled slot would otherwise
        // pass for the first reading.
        table.ofUnit.fill(noReading);
        // The counter is wider than a unit, since a char16_t would wrap after 0xFFFF and the loop
        // would never end.
        for (std::uint32_t unit = firstReadableUnit; unit <= 0xFFFF; ++unit) {
            if (const std::optional<std::uint16_t> reading = searchReading(static_cast<char16_t>(unit)))
                table.ofUnit[unit] = *reading;
        }
        return true;
    }();
    static_cast<void>(filled);
    return table;
}

std::optional<std::uint16_t> PinYinUtil::unicodeToAnsi(char16_t unit) {
    return hanzi::GbkEncoder::encode(unit);
}
