#pragma once
// hanzi::Utf8: steps through UTF-8 text one code point at a time for the
// character tables, which look characters up by their UTF-16 unit.
//
// The system's strings are UTF-8, while the tables are keyed by UTF-16 units.
// A code point of the basic plane is exactly one unit, so stepping by code
// points gives the same results; a supplementary character is two units that
// both have no entry, so it passes through (or is dropped) whole. A byte that
// starts no well-formed sequence (stray continuation bytes, overlong forms,
// encoded surrogates, values above U+10FFFF, truncated tails) is one step of
// its own that matches nothing, so bad text comes through byte for byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace hanzi {

class Utf8 {
public:
    struct Step {
        char32_t codePoint;  // the decoded code point; meaningless when !valid
        std::size_t length;  // bytes taken from the text, at least 1
        bool valid;          // false: one byte that starts no well-formed sequence
    };

    Utf8() = delete;

    // The step starting at byte `pos` of `text`; pos must be below text.size().
    static Step next(std::string_view text, std::size_t pos) noexcept;
    // Appends the UTF-8 form of a code point of the basic plane.
    static void appendBasic(std::string& out, char16_t unit);
};

}  // namespace hanzi
