// hanzi::Utf8: well-formed UTF-8 decoding, one code point per step.
#include "hanzi/Utf8.h"

namespace hanzi {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8::Step Utf8::next(std::string_view text, std::size_t pos) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const std::size_t left = text.size() - pos;
    const unsigned char lead = bytes[0];
    // A failed step consumes just the lead byte, so a well-formed character right after a broken
    // sequence is still found.
    const Step invalid{lead, 1, false};
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall to the invalid branch, as do
    // stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return invalid;
    }
    if (left < length) return invalid;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i])) return invalid;
        // Each continuation byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
        cp = (cp << 6) | (bytes[i] & 0x3F);
    }
    // The minimum catches overlong forms the lead byte cannot reveal: E0 80 80 decodes to 0, below
    // 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid;
    return {cp, length, true};
}

// The unit must not be a surrogate: it would be written as three bytes that next() rejects.
void Utf8::appendBasic(std::string& out, char16_t unit) {
    const char32_t cp = unit;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace hanzi
