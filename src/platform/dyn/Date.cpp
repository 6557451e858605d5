// The Date host: its one property, its methods and its text form.
#include "platform/dyn/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/dyn/Value.h"

namespace pf {

namespace {

// ECMAScript's limit on time values: 100 million days either side of 1970.
constexpr double kMaxTime = 8.64e15;

}  // namespace

bool Date::hasProperty(std::string_view name) const { return name == "time"; }

Value Date::getProperty(std::string_view name) const { return name == "time" ? Value(time_) : Value(); }

bool Date::setProperty(std::string_view name, const Value& value) {
    if (name != "time") return false;
    time_ = value.toNumber();
    return true;
}

Value Date::callMethod(std::string_view name, std::span<const Value> args) {
    if (name == "getTime" || name == "valueOf") return Value(time_);
    if (name == "setTime") {
        // A call without arguments makes the date invalid instead of leaving the old time.
        time_ = args.empty() ? NAN : args[0].toNumber();
        return Value(time_);
    }
    return Host::callMethod(name, args);
}

std::string Date::toString() const {
    // This also keeps the cast to time_t below within range, as NaN and infinities have no integer
    // value.
    if (!std::isfinite(time_) || std::fabs(time_) > kMaxTime) return "Invalid Date";
    // Rounds down, not toward zero, so times before 1970 land in the right second: -1 ms becomes
    // second -1, not 0.
    std::time_t seconds = static_cast<std::time_t>(std::floor(time_ / 1000.0));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return "Invalid Date";
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // tm_gmtoff is in seconds east of UTC: 28800 gives 480 minutes and prints as +0800. The sign
    // is split off first, since -210 minutes would otherwise give a negative hour and a negative
    // minute instead of -0330.
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    offset = offset < 0 ? -offset : offset;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02ld%02ld %lld", kDays[local.tm_wday],
                  kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60,
                  offset % 60, static_cast<long long>(local.tm_year) + 1900);
    return buf;
}

Value Date::toJsonValue() const { return Value(toString()); }

bool Date::deepEquals(const Host& other) const {
    auto* d = dynamic_cast<const Date*>(&other);
    // NaN never equals itself, so two invalid dates need their own test to match. Another kind of
    // host fails the cast and compares unequal.
    return d && (d->time_ == time_ || (std::isnan(d->time_) && std::isnan(time_)));
}

}  // namespace pf
