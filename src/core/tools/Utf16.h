#pragma once
// Utf16: the bridge between the UTF-8 texts that pf::Value holds and the
// 16-bit units in which the system counts positions, lengths and widths of
// texts. The helpers that cut, search or measure texts work on units, so a
// character outside the basic plane is two units there, as it was in the
// source runtime.
#include <cstddef>
#include <string>
#include <string_view>

class Utf16 {
public:
    // Malformed UTF-8 becomes U+FFFD, one unit per bad sequence.
    static std::u16string fromUtf8(std::string_view text);
    // A unit of a surrogate pair that lost its partner (a cut fell between
    // the two) is dropped, so the result is always valid UTF-8.
    static std::string toUtf8(std::u16string_view units);
    static std::string fromUnit(char16_t unit);

    static bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
    static bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
};
