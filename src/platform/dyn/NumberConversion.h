#pragma once
// ECMAScript's conversions between numbers and texts. Log lines, object keys
// and texts shown to the user depend on them printing exactly as the source
// runtime printed ("1.1", "100", "1e+21", "-0" as "0").
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

std::string numberToString(double value);
// ToNumber of a text: white space trimmed, "" is 0, "0x" hex, "Infinity" with
// a sign, decimal literals; anything else NaN.
double stringToNumber(std::string_view text);
std::int32_t toInt32(double value);
std::uint32_t toUint32(double value);

}  // namespace pf
