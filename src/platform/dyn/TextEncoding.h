#pragma once
// Turning bytes from outside into the UTF-8 texts that pf::Value holds, and
// back, for UTF-8 and the Chinese code pages the system reads and writes.
// Texts are always made valid UTF-8 on the way in, so that nothing later (the
// JSON writer, the text renderer) meets a malformed sequence.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class TextEncoding {
public:
    static bool isValidUtf8(std::span<const std::uint8_t> bytes);
    // The bytes as UTF-8 text; each malformed sequence (stray continuation
    // bytes, overlong forms, surrogates, truncated characters) becomes U+FFFD.
    static std::string utf8FromBytes(std::span<const std::uint8_t> bytes);

    // Bytes in `charset` to UTF-8. "gb2312", "cn-gb", "gbk", "cp936" and
    // "x-gbk" mean GBK; "utf-8" and "utf8" UTF-8; any other name is handed to
    // the system converter, and a name it does not know reads as UTF-8.
    // Names compare without regard to case.
    static std::string decode(std::span<const std::uint8_t> bytes, std::string_view charset);
    // UTF-8 text to bytes in `charset`; characters the code page lacks become "?".
    static std::vector<std::uint8_t> encode(std::string_view text, std::string_view charset);
    // Appends the UTF-8 form of one code point (at most 0x10FFFF); callers
    // that take code points from outside refuse surrogates first.
    static void appendUtf8(std::string& out, std::uint32_t codePoint);
};

}  // namespace pf
