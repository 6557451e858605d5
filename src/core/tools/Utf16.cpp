// UTF-8 to UTF-16 units and back.
#include "core/tools/Utf16.h"

#include <cstdint>

#include "platform/dyn/TextEncoding.h"

namespace {

// Converts between UTF-8 and UTF-16 units and copes with malformed input in both directions.
// Decoding puts this replacement character in place of bad bytes, while encoding leaves out
// surrogates that have no partner.
constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

std::u16string Utf16::fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        std::size_t need = 0;
        std::uint32_t cp = 0;
        // Bounds for the next byte. The lead bytes below narrow them to refuse overlong forms,
        // surrogates and values above 0x10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (std::size_t k = 0; k < need; ++k, ++j) {
            if (j >= n) {
                ok = false;
                break;
            }
            auto c = static_cast<unsigned char>(text[j]);
            if (c < lo || c > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
            // The narrowed range holds for the second byte only.
            lo = 0x80, hi = 0xBF;
        }
        if (!ok) {
            out += kReplacement;
            // Skips the bytes accepted so far but not the one that failed, which is read again as
            // a new start: E4 B8 41 gives one replacement and then "A".
            i = j > i + 1 ? j : i + 1;
            continue;
        }
        if (cp >= 0x10000) {
            // 0x1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i = j;
    }
    return out;
}

std::string Utf16::toUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        if (isHighSurrogate(u)) {
            if (i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
                std::uint32_t cp = 0x10000 + ((static_cast<std::uint32_t>(u) - 0xD800) << 10) +
                                   (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00);
                pf::TextEncoding::appendUtf8(out, cp);
                // The low half is already used and must not be visited again.
                ++i;
            }
            continue;
        }
        if (isLowSurrogate(u)) continue;
        pf::TextEncoding::appendUtf8(out, u);
    }
    return out;
}

// A surrogate alone gives an empty text.
std::string Utf16::fromUnit(char16_t unit) { return toUtf8(std::u16string_view(&unit, 1)); }
