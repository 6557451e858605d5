// Tool_Function: dates to and from text, and day arithmetic in UTC+8.
//
// Days and the fields that day differences read are taken in the fixed zone
// UTC+8 whatever the device's zone, so that "today", "yesterday" and the
// hours between two moments agree for every user of the Chinese server.
// Texts of dates (to and from) use the device's local time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/tools/Tool_Function.h"
#include "platform/dyn/Date.h"
#include "platform/dyn/NumberConversion.h"

namespace {

// ECMAScript's limit on time values: 100 million days either side of 1970.
constexpr double kMaxTime = 8.64e15;

struct Fields {
    long long year;
    int month;  // 1 to 12
    int day;
    int hours;
    int minutes;
    int seconds;
    int milliseconds;
};

std::optional<double> timeOf(const pf::Value& v) {
    auto date = v.asHost<pf::Date>();
    if (!date) return std::nullopt;
    double t = date->time();
    if (!std::isfinite(t) || std::fabs(t) > kMaxTime) return std::nullopt;
    return t;
}

enum class Zone { Local, Utc, Fixed };

std::optional<Fields> fieldsOf(double ms, Zone zone) {
    double shifted = zone == Zone::Fixed ? ms + Tool_Function::kZoneOffsetMs : ms;
    double seconds = std::floor(shifted / 1000.0);
    auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    bool ok = zone == Zone::Local ? localtime_r(&t, &tm) != nullptr : gmtime_r(&t, &tm) != nullptr;
    if (!ok) return std::nullopt;
    return Fields{static_cast<long long>(tm.tm_year) + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, static_cast<int>(shifted - seconds * 1000.0)};
}

pf::Value dateValue(double ms) { return pf::Value(std::make_shared<pf::Date>(ms)); }

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Replaces the first occurrence of `what`.
void replaceFirst(std::string& text, std::string_view what, std::string_view with) {
    auto at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

// A part of a date text as a whole number (not a number gives 0).
int part(std::string_view text) { return pf::toInt32(pf::stringToNumber(text)); }

}  // namespace

double Tool_Function::dayNumber(double ms) { return std::floor((ms + kZoneOffsetMs) / kMsPerDay); }

double Tool_Function::nowMs() {
    if (nowSource) return nowSource();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

pf::Value Tool_Function::onDate_Data_to_String(const pf::Value& d, bool needUTC, bool useChinese,
                                               std::string_view lastType) {
    auto t = timeOf(d);
    if (!t) return pf::Value::null();
    auto f = fieldsOf(*t, needUTC ? Zone::Utc : Zone::Local);
    if (!f) return pf::Value::null();

    std::string text = std::to_string(f->year) + "年" + twoDigits(f->month) + "月" + twoDigits(f->day) + "日";
    const std::string clock = twoDigits(f->hours) + ":" + twoDigits(f->minutes) + ":" + twoDigits(f->seconds);
    if (lastType == "毫秒")
        text += clock + "." + std::to_string(f->milliseconds);
    else if (lastType == "秒")
        text += clock;
    else if (lastType == "分")
        text += twoDigits(f->hours) + ":" + twoDigits(f->minutes);
    else if (lastType == "时")
        text += twoDigits(f->hours);

    if (!useChinese) {
        replaceFirst(text, "年", "-");
        replaceFirst(text, "月", "-");
        replaceFirst(text, "日", " ");
    }
    return pf::Value(text);
}

pf::Value Tool_Function::onDate_String_to_Date(const pf::Value& value) {
    if (!value.isString()) return pf::Value::null();
    std::string text(*value.asText());

    // An ISO text: its "T" becomes a blank and the fraction goes. A text
    // without a fraction is read as it stands.
    if (auto tPos = text.find('T'); tPos != std::string::npos) {
        text[tPos] = ' ';
        if (auto dot = text.rfind('.'); dot != std::string::npos) text.resize(dot);
    }

    std::string_view sep;
    std::size_t sepAt = std::string::npos;
    for (std::string_view candidate : {std::string_view("年"), std::string_view("/"), std::string_view("."),
                                       std::string_view("-")}) {
        auto at = text.find(candidate);
        if (at != std::string::npos && at > 0) {
            sep = candidate;
            sepAt = at;
            break;
        }
    }
    if (sepAt == std::string::npos) return pf::Value::null();
    const bool chinese = sep == "年";
    const std::string_view view(text);

    const int year = part(view.substr(0, sepAt));
    const std::size_t monthStart = sepAt + sep.size();
    const std::string_view monthEndMark = chinese ? std::string_view("月") : sep;
    const std::size_t monthEnd = text.find(monthEndMark, monthStart);
    if (monthEnd == std::string::npos) return pf::Value::null();
    const int month = part(view.substr(monthStart, monthEnd - monthStart));

    const std::size_t dayStart = monthEnd + monthEndMark.size();
    const std::string_view dayEndMark = chinese ? std::string_view("日") : std::string_view(" ");
    std::size_t dayEnd = text.find(dayEndMark, dayStart);
    std::size_t restStart;
    if (dayEnd == std::string::npos) {
        dayEnd = text.size();
        restStart = text.size();
    } else {
        restStart = dayEnd + dayEndMark.size();
    }
    const int day = part(view.substr(dayStart, dayEnd - dayStart));
    const std::string_view rest = view.substr(restStart);

    int hours = 0, minutes = 0, seconds = 0;
    if (text.find("时") != std::string::npos) {
        auto hourEnd = rest.find("时");
        if (hourEnd == std::string_view::npos) return pf::Value::null();
        hours = part(rest.substr(0, hourEnd));
        const std::string_view afterHour = rest.substr(hourEnd + std::string_view("时").size());
        auto minuteEnd = afterHour.find("分");
        if (minuteEnd == std::string_view::npos) return pf::Value::null();
        minutes = part(afterHour.substr(0, minuteEnd));
        const std::string_view afterMinute = afterHour.substr(minuteEnd + std::string_view("分").size());
        if (auto secondEnd = afterMinute.find("秒"); secondEnd != std::string_view::npos)
            seconds = part(afterMinute.substr(0, secondEnd));
    } else {
        std::vector<std::string_view> pieces;
        std::size_t from = 0;
        while (true) {
            auto colon = rest.find(':', from);
            pieces.push_back(rest.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
            if (colon == std::string_view::npos) break;
            from = colon + 1;
        }
        if (pieces.size() >= 2) {
            hours = part(pieces[0]);
            minutes = part(pieces[1]);
            if (pieces.size() == 3) seconds = part(pieces[2]);
        }
    }

    // Fields this far out lie beyond every valid date (and would overflow the
    // calendar arithmetic).
    constexpr int kFieldLimit = 1'000'000;
    for (int field : {year, month, day, hours, minutes, seconds})
        if (field > kFieldLimit || field < -kFieldLimit) return pf::Value::null();
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hours;
    tm.tm_min = minutes;
    tm.tm_sec = seconds;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && (tm.tm_year != 69 || tm.tm_mon != 11 || tm.tm_mday != 31))
        return pf::Value::null();
    const double ms = static_cast<double>(t) * 1000.0;
    if (std::fabs(ms) > kMaxTime) return pf::Value::null();
    return dateValue(ms);
}

pf::Value Tool_Function::onDate_int_to_Date(double ms, double sec) {
    double t = ms > 0 ? ms : sec * 1000.0;
    if (!std::isfinite(t)) t = 0;
    return dateValue(t + kZoneOffsetMs);
}

double Tool_Function::onDate_getBetween(const pf::Value& d1, const pf::Value& d2, std::string_view unit) {
    auto t1 = timeOf(d1), t2 = timeOf(d2);
    if (!t1 || !t2) return 0;
    if (unit != "天" && unit != "时" && unit != "分" && unit != "秒") return 0;
    const double days = dayNumber(*t2) - dayNumber(*t1);
    if (unit == "天") return days;
    // The hours, minutes and seconds are read in the same zone as the day
    // numbers, so the difference is right on a device in any zone.
    auto f1 = fieldsOf(*t1, Zone::Fixed), f2 = fieldsOf(*t2, Zone::Fixed);
    if (!f1 || !f2) return 0;
    const double minutes = (days * 24 + f2->hours - f1->hours) * 60 + f2->minutes - f1->minutes;
    if (unit == "分") return minutes;
    if (unit == "时") return std::trunc(minutes / 60);
    return minutes * 60 + f2->seconds - f1->seconds;
}

bool Tool_Function::onDate_isBigger(const pf::Value& d1, const pf::Value& d2) {
    if (d1.isNullish() && d2.isNullish()) return false;
    if (d1.isNullish()) return true;
    if (d2.isNullish()) return false;
    return onDate_getBetween(d1, d2, "秒") > 0;
}

pf::Value Tool_Function::onDate_clone(const pf::Value& d) {
    if (auto date = d.asHost<pf::Date>()) return dateValue(date->time());
    if (d.isNumber()) return dateValue(d.toNumber());
    if (d.isString()) return onDate_String_to_Date(d);
    return pf::Value::null();
}

bool Tool_Function::onDate_isToday(const pf::Value& d) {
    auto t = timeOf(d);
    return t && dayNumber(*t) == dayNumber(nowMs());
}
