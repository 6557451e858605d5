// Dates to and from text, and day arithmetic in the fixed zone UTC+8 whatever
// the device's zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ToolsTestFixture.h"
#include "platform/dyn/Date.h"

namespace {

using pf::Value;

constexpr double kHour = 3'600'000;

// Milliseconds of a UTC wall-clock time.
double utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<double>(timegm(&tm)) * 1000 + ms;
}

Value date(double ms) { return Value(std::make_shared<pf::Date>(ms)); }
double timeOf(const Value& d) { return d.asHost<pf::Date>()->time(); }

// Runs the test in a chosen device zone and puts the old one back.
class DeviceZone {
public:
    explicit DeviceZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~DeviceZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

// POSIX zone texts give fixed offsets without the zone database.
constexpr const char* kBeijing = "CST-8";
constexpr const char* kZones[] = {"CST-8", "UTC0", "EST5", "NZST-12"};

class ToolFunctionDatesTest : public ToolsTest {};

TEST_F(ToolFunctionDatesTest, dateTextsEndWhereTheirTypeSays) {
    DeviceZone zone(kBeijing);
    Value d = date(utc(2021, 3, 3, 21, 6, 7, 89));  // 2021-03-04 05:06:07.089 in UTC+8
    const std::pair<const char*, const char*> forms[] = {
        {"毫秒", "2021年03月04日05:06:07.89"}, {"秒", "2021年03月04日05:06:07"}, {"分", "2021年03月04日05:06"},
        {"时", "2021年03月04日05"},           {"天", "2021年03月04日"},
    };
    for (const auto& [type, text] : forms)
        EXPECT_EQ(Tool_Function::onDate_Data_to_String(d, false, true, type), Value(text)) << type;

    EXPECT_EQ(Tool_Function::onDate_Data_to_String(d), Value("2021年03月04日05:06:07"));
    EXPECT_EQ(Tool_Function::onDate_Data_to_String(d, false, false), Value("2021-03-04 05:06:07"));
    EXPECT_EQ(Tool_Function::onDate_Data_to_String(d, false, false, "天"), Value("2021-03-04 "));
    EXPECT_EQ(Tool_Function::onDate_Data_to_String(d, true), Value("2021年03月03日21:06:07"));
    EXPECT_EQ(Tool_Function::onDate_Data_to_String(date(utc(2021, 1, 1, 19, 4, 5, 7)), false, true, "毫秒"),
              Value("2021年01月02日03:04:05.7"));
    EXPECT_TRUE(Tool_Function::onDate_Data_to_String(Value::null()).isNull());
    EXPECT_TRUE(Tool_Function::onDate_Data_to_String(Value(5)).isNull());
}

TEST_F(ToolFunctionDatesTest, textsAreReadInTheDevicesLocalTime) {
    DeviceZone zone(kBeijing);
    const double beijing = -8 * kHour;
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2021年3月4日5时6分", utc(2021, 3, 4, 5, 6) + beijing},
        {"2021年3月4日5时6分7秒", utc(2021, 3, 4, 5, 6, 7) + beijing},
        {"2021年3月4日5时", std::nullopt},
        {"2021/3/4", utc(2021, 3, 4) + beijing},
        {"2021.3.4", utc(2021, 3, 4) + beijing},
        {"20210304", std::nullopt},
        {"2021-03", std::nullopt},
        {"2021-03-04 05:06:07", utc(2021, 3, 4, 5, 6, 7) + beijing},
        {"2021-03-04 05:06", utc(2021, 3, 4, 5, 6) + beijing},
        {"2021-03-04 ", utc(2021, 3, 4) + beijing},
        {"2021年03月04日05:06:07", utc(2021, 3, 4, 5, 6, 7) + beijing},
        {"2021-03-04T05:06:07.000Z", utc(2021, 3, 4, 5, 6, 7) + beijing},
        {"2021-03-04T05:06:07", utc(2021, 3, 4, 5, 6, 7) + beijing},
        {"2021/x/4", utc(2021, 1, 4) - 31 * 24 * kHour + beijing},  // a month that is not a number is 0
        {"2147483647/1/1", std::nullopt},
        {"2021/-2147483648/1", std::nullopt},
        {"2021/1/1 99999999999:00", std::nullopt},  // fields beyond any date are refused
    };
    for (const auto& [text, expected] : cases) {
        Value got = Tool_Function::onDate_String_to_Date(Value(text));
        if (!expected) {
            EXPECT_TRUE(got.isNull()) << text;
            continue;
        }
        ASSERT_TRUE(got.asHost<pf::Date>()) << text;
        EXPECT_EQ(timeOf(got), *expected) << text;
    }
    EXPECT_TRUE(Tool_Function::onDate_String_to_Date(Value::null()).isNull());
}

TEST_F(ToolFunctionDatesTest, bothWrittenFormsReadBack) {
    DeviceZone zone("EST5");
    Value d = date(utc(2021, 3, 4, 5, 6, 7));
    for (bool chinese : {true, false}) {
        Value text = Tool_Function::onDate_Data_to_String(d, false, chinese);
        Value back = Tool_Function::onDate_String_to_Date(text);
        ASSERT_TRUE(back.asHost<pf::Date>()) << text.toString();
        EXPECT_EQ(timeOf(back), timeOf(d)) << text.toString();
    }
}

TEST_F(ToolFunctionDatesTest, differencesCountWholeUnitsAcrossMidnightInUtcPlus8) {
    struct Case {
        double from, to;
        double days, hours, minutes, seconds;
    };
    const Case cases[] = {
        // 23:59 and 00:01 in UTC+8, either side of 16:00 UTC.
        {utc(2021, 3, 4, 15, 59), utc(2021, 3, 4, 16, 1), 1, 0, 2, 120},
        {utc(2021, 3, 4, 15, 0), utc(2021, 3, 4, 15, 59, 59), 0, 0, 59, 3599},
        {utc(2021, 3, 4, 16, 0), utc(2021, 3, 5, 15, 59, 59, 999), 0, 23, 1439, 86399},
        {utc(2021, 3, 4, 15, 59, 59, 999), utc(2021, 3, 4, 16, 0), 1, 0, 1, 1},
        {utc(2021, 3, 4, 16, 1), utc(2021, 3, 4, 15, 59), -1, 0, -2, -120},
        // Milliseconds never count.
        {utc(2021, 3, 4, 10, 0, 0, 900), utc(2021, 3, 4, 10, 0, 1, 100), 0, 0, 0, 1},
    };
    for (const char* tz : kZones) {
        DeviceZone zone(tz);
        for (const auto& c : cases) {
            Value a = date(c.from), b = date(c.to);
            EXPECT_EQ(Tool_Function::onDate_getBetween(a, b, "天"), c.days) << tz << " " << c.from;
            EXPECT_EQ(Tool_Function::onDate_getBetween(a, b, "时"), c.hours) << tz << " " << c.from;
            EXPECT_EQ(Tool_Function::onDate_getBetween(a, b, "分"), c.minutes) << tz << " " << c.from;
            EXPECT_EQ(Tool_Function::onDate_getBetween(a, b, "秒"), c.seconds) << tz << " " << c.from;
        }
    }
    Value d = date(utc(2021, 3, 4));
    EXPECT_EQ(Tool_Function::onDate_getBetween(d, date(utc(2021, 3, 9)), "周"), 0);
    EXPECT_EQ(Tool_Function::onDate_getBetween(d, Value::null(), "天"), 0);
    EXPECT_EQ(Tool_Function::onDate_getBetween(d, date(utc(2021, 3, 4, 5))), 5);  // hours by default
}

TEST_F(ToolFunctionDatesTest, laterMeansAtLeastOneWholeSecondOfTheClock) {
    Value a = date(utc(2021, 3, 4, 10, 0, 0, 50)), b = date(utc(2021, 3, 4, 10, 0, 0, 950));
    Value c = date(utc(2021, 3, 4, 10, 0, 1, 50));
    EXPECT_FALSE(Tool_Function::onDate_isBigger(Value::null(), Value::null()));
    EXPECT_TRUE(Tool_Function::onDate_isBigger(Value::null(), a));
    EXPECT_FALSE(Tool_Function::onDate_isBigger(a, Value::null()));
    EXPECT_FALSE(Tool_Function::onDate_isBigger(a, b));
    EXPECT_TRUE(Tool_Function::onDate_isBigger(b, c));
    EXPECT_FALSE(Tool_Function::onDate_isBigger(c, b));
}

TEST_F(ToolFunctionDatesTest, todayIsTheCurrentDayInUtcPlus8InEveryDeviceZone) {
    Tool_Function::nowSource = [] { return utc(2021, 3, 4, 15, 30); };  // 23:30 of the 4th in UTC+8
    const std::pair<double, bool> cases[] = {
        {utc(2021, 3, 3, 16, 0), true},   // 00:00 of the 4th in UTC+8
        {utc(2021, 3, 4, 15, 59, 59), true},
        {utc(2021, 3, 4, 16, 0), false},  // already the 5th
        {utc(2021, 3, 3, 15, 59, 59), false},
    };
    for (const char* tz : kZones) {
        DeviceZone zone(tz);
        for (const auto& [t, today] : cases) EXPECT_EQ(Tool_Function::onDate_isToday(date(t)), today) << tz << " " << t;
    }
    EXPECT_FALSE(Tool_Function::onDate_isToday(Value::null()));
}

TEST_F(ToolFunctionDatesTest, datesFromNumbersAreMovedToTheWallClockOfUtcPlus8) {
    EXPECT_EQ(timeOf(Tool_Function::onDate_int_to_Date(0, 1614873600)), 1614873600000.0 + 8 * kHour);
    EXPECT_EQ(timeOf(Tool_Function::onDate_int_to_Date(5000, 99)), 5000 + 8 * kHour);
    EXPECT_EQ(Tool_Function::onDate_Data_to_String(Tool_Function::onDate_int_to_Date(utc(2021, 3, 4, 15, 59), 0), true),
              Value("2021年03月04日23:59:00"));
}

TEST_F(ToolFunctionDatesTest, clonesAreNewDates) {
    DeviceZone zone(kBeijing);
    Value d = date(1234);
    Value copy = Tool_Function::onDate_clone(d);
    EXPECT_NE(copy.identity(), d.identity());
    EXPECT_EQ(timeOf(copy), 1234);
    EXPECT_EQ(timeOf(Tool_Function::onDate_clone(Value(99))), 99);
    EXPECT_EQ(timeOf(Tool_Function::onDate_clone(Value("2021/3/4"))), utc(2021, 3, 4) - 8 * kHour);
    EXPECT_TRUE(Tool_Function::onDate_clone(Value::null()).isNull());
}

}  // namespace
