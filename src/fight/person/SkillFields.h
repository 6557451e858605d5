#pragma once
// Reading the fields of skill objects: texts, set flags and delay numbers
// as the skill rows give them (strings or numbers, absent or empty).
#include <cmath>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

namespace skillfields {

inline std::string textOf(const pf::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// A field that counts as set: present, not empty, not 0.
inline bool isSet(const pf::Value& v) {
    const std::string t = textOf(v);
    return !t.empty() && t != "0";
}

inline bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The number a field reads as, or NaN (an empty text is no number).
inline double numberOf(const pf::Value& v) {
    if (v.isNumber()) return v.toNumber();
    const std::string t = textOf(v);
    if (t.find_first_not_of(" \t") == std::string::npos) return NAN;
    return pf::Value(t).toNumber();
}

}  // namespace skillfields
