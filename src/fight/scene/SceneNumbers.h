#pragma once
// How the scene reads numbers from content records (symbol keys, layer
// entries, display options): a value that reads as a number is that
// number (numeric texts, numbers, false and null as 0); one that is
// missing or does not read as a number takes the caller's default, so a
// broken record gives the documented layout, never a NaN that spreads.
#include <cmath>
#include <limits>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace fight_detail {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline double readNum(const pf::Value& v, double def) {
    if (v.isUndefined()) return def;
    const double n = v.toNumber();
    return std::isnan(n) ? def : n;
}

// A record's key read as a number, else def.
inline double readNum(const pf::Value& record, std::string_view key, double def) {
    return record.isObject() ? readNum(record.get(key), def) : def;
}

// One number a tween animates ("num").
class TweenNumber : public pf::Host {
public:
    explicit TweenNumber(double v = 0) : num(v) {}
    double num;
    std::string_view className() const override { return "Object"; }
    bool hasProperty(std::string_view n) const override { return n == "num"; }
    pf::Value getProperty(std::string_view n) const override { return n == "num" ? pf::Value(num) : pf::Value(); }
    bool setProperty(std::string_view n, const pf::Value& v) override {
        if (n != "num") return false;
        num = v.toNumber();
        return true;
    }
};

}  // namespace fight_detail
