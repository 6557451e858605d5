/*
 * Converts doubles to text, text to doubles, and doubles to 32-bit integers by ECMAScript's rules.
 * Printing takes the shortest round-trip digits in scientific form and lays them out again around
 * the decimal point. Parsing trims white space, settles the empty, hexadecimal and Infinity forms,
 * and checks the decimal grammar before the library parser sees the text. The functions keep no
 * state between calls; text that fails the grammar comes back as NaN rather than as an error.
 */
#include "platform/dyn/NumberConversion.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pf {

std::string numberToString(double value) {
    if (std::isnan(value)) return "NaN";
    if (value == 0) return "0";  // also -0
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    // The shortest digits that read back as the same double, then laid out by
    // ECMAScript's Number::toString rules.
    char buf[64];
    // For 123.45 this writes "1.2345e+02", which gives the digits "12345" and the exponent 2. The
    // sign is left out here and put back when the output is built.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    auto ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    const int k = static_cast<int>(digits.size());
    // n is where the decimal point falls, counted from the first digit: 123.45 has k = 5 and n =
    // 3, so three digits precede the point.
    const int n = exponent + 1;

    std::string out = value < 0 ? "-" : "";
    // 100 has the single digit "1" and n = 3, so two zeros are appended. 1e21 has n = 22 and falls
    // through to the exponent form.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.000001 has n = -5 and gets five zeros before its digit; 1e-7 has n = -6 and is printed
        // as "1e-7".
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

namespace {

// ECMAScript white space and line terminators, as UTF-8 sequences.
std::size_t whiteSpaceAt(std::string_view s, std::size_t i) {
    // Bytes from 0x80 up would compare as negative where char is signed.
    auto u = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = u(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && i + 1 < s.size() && u(i + 1) == 0xA0) return 2;  // U+00A0
    if (i + 2 >= s.size()) return 0;
    // The bytes E2 80 83 give 0x2003, for example.
    unsigned cp = ((c & 0x0Fu) << 12) | ((u(i + 1) & 0x3Fu) << 6) | (u(i + 2) & 0x3Fu);
    if ((c & 0xF0) != 0xE0) return 0;
    if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
        cp == 0x205F || cp == 0x3000 || cp == 0xFEFF)
        return 3;
    return 0;
}

std::string_view trim(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size()) {
        std::size_t w = whiteSpaceAt(s, b);
        if (!w) break;
        b += w;
    }
    s.remove_prefix(b);
    // Trailing: scan forward keeping the end of the last non-space character.
    std::size_t end = 0, i = 0;
    while (i < s.size()) {
        std::size_t w = whiteSpaceAt(s, i);
        if (w) {
            i += w;
        } else {
            // One byte at a time is enough: a UTF-8 continuation byte (0x80 to 0xBF) matches none
            // of the lead bytes tested, so no white space is found inside a character.
            ++i;
            end = i;
        }
    }
    return s.substr(0, end);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// StrDecimalLiteral without its sign: digits, an optional fraction and an
// optional exponent, with at least one digit before the exponent.
bool isDecimalLiteral(std::string_view s) {
    std::size_t i = 0, intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    // Lets ".5" and "5." through but refuses "." and the empty text left by a lone sign.
    if (intDigits + fracDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
        if (!expDigits) return false;
    }
    return i == s.size();
}

}  // namespace

double stringToNumber(std::string_view text) {
    std::string_view s = trim(text);
    if (s.empty()) return 0;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    // A bare "0x" is too short for this branch and ends as NaN in the decimal check, as does a
    // signed form such as "-0x10".
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        double v = 0;
        for (char c : s.substr(2)) {
            int h = hexValue(c);
            if (h < 0) return nan;
            v = v * 16 + h;
        }
        return v;
    }

    bool negative = false;
    std::string_view body = s;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body == "Infinity") return negative ? -std::numeric_limits<double>::infinity()
                                            : std::numeric_limits<double>::infinity();
    // from_chars alone would accept "inf" and "nan", and would stop quietly at the "x" of "12x".
    if (!isDecimalLiteral(body)) return nan;

    double v = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched on overflow and underflow;
        // strtod rounds them to infinity and zero (or a denormal) as ToNumber does.
        std::string copy(body);
        v = std::strtod(copy.c_str(), nullptr);
    } else if (res.ec != std::errc()) {
        return nan;
    }
    // Negating last makes "-0" come back as negative zero.
    return negative ? -v : v;
}

std::int32_t toInt32(double value) { return static_cast<std::int32_t>(toUint32(value)); }

std::uint32_t toUint32(double value) {
    if (!std::isfinite(value) || value == 0) return 0;
    double t = std::trunc(value);
    // Reducing modulo 2^32 first keeps the cast in range. fmod keeps the sign of its first
    // argument, so -1 stays -1 and becomes 4294967295 below, which toInt32 turns back into -1.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

}  // namespace pf
