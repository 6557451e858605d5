#pragma once
// hanzi::GbkEncoder: the code a UTF-16 unit takes in the GBK code page, as the
// device's GBK text encoder (code page 936) would write it.
//
// The pinyin table is keyed by GBK code, so the reading of a character is
// decided by what the encoder writes for it. The codes are a table taken once
// from glibc's "GBK" converter (tools/hanzi) rather than a run-time iconv
// call: the result is then the same on every device, and a lookup is an array
// index. What the converter rejects (lone surrogates, characters outside the
// code page, the private-use area) has no code here.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace hanzi {

class GbkEncoder {
public:
    GbkEncoder() = delete;

    // The unit's code: the two bytes of a double-byte character with the first
    // byte high, or the one byte of a single-byte character; nothing when the
    // code page has no character for the unit.
    static std::optional<std::uint16_t> encode(char16_t unit) noexcept;

private:
    struct Mapping {
        char16_t unit;
        std::uint16_t code;
    };

    // The CJK unified ideographs U+4E00 to U+9FA5, which GBK holds without a gap.
    static constexpr char16_t firstUnified = 0x4E00;
    static constexpr char16_t lastUnified = 0x9FA5;
    static const std::uint16_t unifiedCodes[lastUnified - firstUnified + 1];
    // Every other unit from U+0080 up, ascending by unit.
    static const Mapping otherCodes[];
    static const std::size_t otherCount;
};

}  // namespace hanzi
