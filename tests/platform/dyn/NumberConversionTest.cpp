// ECMAScript number/text conversions: log lines and keys depend on these
// printing exactly as the source runtime printed them.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Value.h"

namespace pf {
namespace {

// Tables of inputs and expected results pin the conversions between doubles, text and 32-bit
// integers, first through the free functions and then through Value, whose conversions depend on
// its kind. The expected texts and numbers follow ECMAScript, which differs from the C library in
// several edge cases.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberToString, printsAsEcmaScript) {
    struct Case {
        double value;
        const char* text;
    };
    // The rows straddle the notation limits: 1e21 is the first power of ten printed with an
    // exponent, and 1e-6 the last small one printed without. Negative zero loses its sign, and 0.1
    // + 0.2 keeps the digits needed to read back the same double.
    const Case cases[] = {
        {0, "0"},          {-0.0, "0"},         {1, "1"},
        {-1, "-1"},        {1.1, "1.1"},        {100, "100"},
        {0.1 + 0.2, "0.30000000000000004"},    {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},   {1.5e21, "1.5e+21"}, {1e-6, "0.000001"},
        {1e-7, "1e-7"},    {1.25e-7, "1.25e-7"}, {0.5, "0.5"},
        {-0.000123, "-0.000123"},              {kInf, "Infinity"},
        {-kInf, "-Infinity"},                  {std::nan(""), "NaN"},
        {4294967295.0, "4294967295"},          {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberToString(c.value), c.text) << c.text;
}

TEST(StringToNumber, readsAsEcmaScript) {
    struct Case {
        const char* text;
        double value;
    };
    // Blank text is zero, not NaN, leading zeros stay decimal, and values beyond the range of a
    // double become infinity or zero.
    const Case cases[] = {
        {"", 0},          {"   ", 0},        {"42", 42},         {"  42  ", 42},
        {"\t\n 7\r", 7},  {"-3.5", -3.5},    {"+2", 2},          {".5", 0.5},
        {"5.", 5},        {"1e3", 1000},     {"1E-2", 0.01},     {"0x1F", 31},
        {"0XfF", 255},    {"Infinity", kInf}, {"-Infinity", -kInf}, {"1e400", kInf},
        {"1e-400", 0},    {"007", 7},        {"\xC2\xA0" "8\xE3\x80\x80", 8},  // NBSP and ideographic space
    };
    for (const auto& c : cases) EXPECT_EQ(stringToNumber(c.text), c.value) << '"' << c.text << '"';

    // The whole text must match, so a numeric prefix as in "1a" is not enough. A signed hex
    // literal, "inf" and "nan" are refused here although C's strtod takes them.
    const char* notNumbers[] = {"abc", "1a", "0x", "0xG", "-0x10", ".", "e5", "1e", "inf", "nan", "1 2", "+-1", "١"};
    // NaN never equals itself, so these rows need isnan rather than a comparison.
    for (const char* t : notNumbers) EXPECT_TRUE(std::isnan(stringToNumber(t))) << '"' << t << '"';
}

TEST(IntegerConversion, wrapsModulo2To32) {
    struct Case {
        double value;
        std::int32_t i32;
        std::uint32_t u32;
    };
    // The fraction is dropped toward zero before wrapping: -1.9 becomes -1, which unsigned is
    // 4294967295, and 4294967297.5 becomes 4294967297, which leaves 1. Infinity and NaN give 0.
    const Case cases[] = {
        {0, 0, 0},
        {1.9, 1, 1},
        {-1.9, -1, 4294967295u},
        {2147483648.0, -2147483648, 2147483648u},
        {4294967296.0, 0, 0},
        {4294967297.5, 1, 1},
        {-4294967297.0, -1, 4294967295u},
        {kInf, 0, 0},
        {std::nan(""), 0, 0},
        {1e20, 1661992960, 1661992960u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toInt32(c.value), c.i32) << c.value;
        EXPECT_EQ(toUint32(c.value), c.u32) << c.value;
    }
}

TEST(ValueConversion, toStringToNumberToBooleanByKind) {
    EXPECT_EQ(Value().toString(), "undefined");
    EXPECT_EQ(Value(nullptr).toString(), "null");
    EXPECT_EQ(Value(true).toString(), "true");
    EXPECT_EQ(Value(-5).toString(), "-5");
    EXPECT_EQ(Value(2.5).toString(), "2.5");
    // Undefined and null elements print as empty text, and the nested array's own commas merge
    // into the outer list.
    EXPECT_EQ(Value::array({1, Value(), nullptr, "a", Value::array({2, 3})}).toString(), "1,,,a,2,3");
    EXPECT_EQ(Value::object().toString(), "[object Object]");

    EXPECT_TRUE(std::isnan(Value().toNumber()));
    EXPECT_EQ(Value(nullptr).toNumber(), 0);
    EXPECT_EQ(Value(true).toNumber(), 1);
    EXPECT_EQ(Value(" 12 ").toNumber(), 12);
    EXPECT_EQ(Value::array({7}).toNumber(), 7);  // through its text "7"
    // An empty array's text is empty, which reads as 0.
    EXPECT_EQ(Value::array({}).toNumber(), 0);

    for (const Value& falsy : {Value(), Value(nullptr), Value(false), Value(0), Value(0.0), Value(std::nan("")),
                               Value("")})
        EXPECT_FALSE(falsy.toBoolean()) << falsy.toString();
    // Any non-empty text is true, even "0" and "false", and so are empty containers.
    for (const Value& truthy : {Value(true), Value(-1), Value("0"), Value("false"), Value::array(), Value::object()})
        EXPECT_TRUE(truthy.toBoolean()) << truthy.toString();
}

TEST(ValueConversion, cyclicArrayPrintsWithoutRecursing) {
    Value a = Value::array({1});
    // The array now holds itself; the inner occurrence prints as empty text, leaving "1" and a
    // comma.
    a.asArray()->push(a);
    EXPECT_EQ(a.toString(), "1,");
    a.asArray()->items().clear();  // break the cycle
}

TEST(ValueConversion, integersOutsideInt32BecomeNumbers) {
    EXPECT_TRUE(Value(2147483647).isInt());
    EXPECT_EQ(Value(2147483648LL).kind(), Kind::Number);
    // Narrowed to a signed 32-bit integer this would turn into -1, so it has to be kept as a
    // double.
    EXPECT_EQ(Value(4294967295u).kind(), Kind::Number);
    EXPECT_EQ(Value(2147483648LL).toString(), "2147483648");
    EXPECT_TRUE(Value(3.0).isIntegral());
    EXPECT_FALSE(Value(3.5).isIntegral());
}

}  // namespace
}  // namespace pf
