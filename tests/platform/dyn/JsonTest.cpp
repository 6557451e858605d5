// JSON as the source runtime read and wrote it.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace pf {
namespace {

TEST(Json, parseKeepsKeyOrderAndKinds) {
    auto v = Json::parse(R"({"结果":true,"b":[1,2.5,"x",null],"a":{"n":-3},"big":4294967296,"f":1.0})");
    ASSERT_TRUE(v);
    std::vector<std::string> keys;
    for (const auto& [k, _] : *v->asObject()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"结果", "b", "a", "big", "f"}));
    EXPECT_EQ(v->get("结果"), Value(true));
    EXPECT_TRUE(v->get("b").at(0).isInt());
    EXPECT_EQ(v->get("b").at(1).kind(), Kind::Number);
    EXPECT_TRUE(v->get("b").at(3).isNull());
    EXPECT_EQ(v->get("a")["n"], Value(-3));
    EXPECT_EQ(v->get("big").kind(), Kind::Number);
    EXPECT_EQ(v->get("f").kind(), Kind::Number);
}

TEST(Json, duplicateKeysKeepFirstPlaceAndLastValue) {
    auto v = Json::parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(v);
    EXPECT_EQ(Json::stringify(*v).value(), R"({"a":3,"b":2})");
}

TEST(Json, malformedTextFailsWithoutThrowing) {
    const char* bad[] = {"", "{", "[1,]", "{'a':1}", "tru", "{\"a\":1}x", "\"\\u12\"", "01", "[1 2]", "\xff"};
    for (const char* t : bad) {
        std::string error;
        EXPECT_FALSE(Json::parse(t, &error)) << t;
        EXPECT_FALSE(error.empty()) << t;
        EXPECT_TRUE(Json::parseOrNull(t).isNull());
    }
}

TEST(Json, aNulByteIsNotTheEndOfTheText) {
    using namespace std::string_view_literals;
    EXPECT_FALSE(Json::parse("{\"a\":1}\0garbage"sv));
    EXPECT_FALSE(Json::parse("\"a\0b\""sv));
    EXPECT_EQ(Json::parse(R"("a\u0000b")")->toString(), std::string("a\0b", 3));
}

TEST(Json, deepNestingIsRefused) {
    std::string deep(Json::kMaxDepth + 1, '[');
    deep += std::string(Json::kMaxDepth + 1, ']');
    EXPECT_FALSE(Json::parse(deep));
    std::string ok(Json::kMaxDepth, '[');
    ok += std::string(Json::kMaxDepth, ']');
    EXPECT_TRUE(Json::parse(ok));
}

TEST(Json, stringifyWritesNoSpacesAndEcmaNumbers) {
    Value v = Value::object({{"s", "引号\"\\\n\x01"},
                             {"n", 1.5},
                             {"i", 100},
                             {"e", 1e21},
                             {"nan", std::nan("")},
                             {"u", Value()},
                             {"f", Value(Fn::make([] {}))},
                             {"a", Value::array({Value(), 1, Value(Fn::make([] {}))})},
                             {"o", Value::object()}});
    EXPECT_EQ(Json::stringify(v).value(),
              R"({"s":"引号\"\\\n\u0001","n":1.5,"i":100,"e":1e+21,"nan":null,"a":[null,1,null],"o":{}})");
    EXPECT_FALSE(Json::stringify(Value()));
    EXPECT_EQ(Json::stringify(Value("x")).value(), "\"x\"");
}

TEST(Json, cyclesHaveNoJsonForm) {
    Value o = Value::object();
    o.set("self", o);
    EXPECT_FALSE(Json::stringify(o));
    o.remove("self");  // break the cycle
    Value shared = Value::object({{"k", 1}});
    EXPECT_EQ(Json::stringify(Value::array({shared, shared})).value(), R"([{"k":1},{"k":1}])");
}

TEST(Json, roundTripsThroughText) {
    const char* text = R"({"课程id":101,"步骤":[1,"动画名",{"x":-0.25}],"空":{},"列":[]})";
    auto v = Json::parse(text);
    ASSERT_TRUE(v);
    EXPECT_EQ(Json::stringify(*v).value(), text);
}

// The parse reads most texts through a document parser and hands the rest to
// the event reader; both must give the same value, kinds included, and the
// same refusal with the same error text.
TEST(Json, bothReadersAgreeOnValuesKindsAndRefusals) {
    using namespace std::string_view_literals;
    const std::string_view texts[] = {
        "-0", "-0.0", "0", "1.0", "1e2", "2147483647", "2147483648", "-2147483649", "9007199254740993",
        "18446744073709551615", "-9223372036854775808",
        // Past 64 bits: the nearest double, as ECMAScript reads them.
        "18446744073709551616", "-9223372036854775809", "123456789012345678901234567890",
        "1e400", "1.7976931348623159e308", "1e-400", "4.9e-324",
        R"("\ud83d\ude00")", R"("\udc00")", R"("\ud800")", "\"\x01\"", "\"\xc3\"", "\"\xed\xa0\x80\"",
        "\xEF\xBB\xBF{}", "\f1", " [1 , {\"a\" : null}] ", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "[01]",
        "{\"a\":1}\0"sv, "truex", "nul", "\"abc",
    };
    for (const std::string_view text : texts) {
        SCOPED_TRACE(std::string(text));
        std::string error, eventError;
        auto value = Json::parse(text, &error);
        auto byEvents = Json::parseByEvents(text, &eventError);
        ASSERT_EQ(value.has_value(), byEvents.has_value());
        EXPECT_EQ(error, eventError);
        if (!value) continue;
        EXPECT_EQ(value->kind(), byEvents->kind());
        EXPECT_TRUE(deepEquals(*value, *byEvents));
        if (value->isNumber()) {
            EXPECT_EQ(std::signbit(value->toNumber()), std::signbit(byEvents->toNumber()));
        }
    }
    EXPECT_EQ(Json::parse("123456789012345678901234567890")->toNumber(), 1.2345678901234568e29);
    EXPECT_TRUE(Json::parse("-0")->isInt());
}

TEST(Json, largeObjectsKeepOrderAndDuplicateRule) {
    std::string text = "{";
    for (int i = 0; i < 300; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k7\":\"last\"}";
    auto v = Json::parse(text);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->length(), 300u);
    EXPECT_EQ(v->get("k7"), Value("last"));
    EXPECT_EQ(v->asObject()->props().at(7).first, "k7");
    EXPECT_EQ(v->get("k299"), Value(299));
}

// Texts read to the same values whatever their length and form: empty,
// short enough to live in the value, just past that, long, escaped, unicode
// (escaped and raw, a pair of surrogates among them); a text an array repeats
// reads the same at every place and outlives the rest of what was read.
TEST(Json, textsReadToTheirValuesAtEveryLength) {
    struct Case {
        const char* json;
        std::string text;
    };
    const Case cases[] = {
        {R"("")", ""},
        {R"("a")", "a"},
        {R"("fifteen bytes!!")", "fifteen bytes!!"},
        {R"("sixteen bytes!!!")", "sixteen bytes!!!"},
        {R"("thirty-two bytes of text, shared")", "thirty-two bytes of text, shared"},
        {R"("thirty-three bytes of text, shared")", "thirty-three bytes of text, shared"},
        {R"("tab\there \"quoted\" back\\slash\n")", "tab\there \"quoted\" back\\slash\n"},
        {R"("\u4e2d\u6587")", "中文"},
        {R"("课程名称五")", "课程名称五"},
        {R"("课程名称五个")", "课程名称五个"},
        {R"("\ud83d\ude00 x")", "\xF0\x9F\x98\x80 x"},
        {R"("\u0000 nul inside")", std::string("\0 nul inside", 12)},
    };
    std::string array = "[";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto v = Json::parse(c.json);
        ASSERT_TRUE(v && v->isString());
        EXPECT_EQ(v->toString(), c.text);
        EXPECT_TRUE(strictEquals(*v, *Json::parseByEvents(c.json)));
        EXPECT_EQ(Json::parse(*Json::stringify(*v))->toString(), c.text);
        // Each text three times, as a key and as a member.
        for (int i = 0; i < 3; ++i) array += std::string(array.size() > 1 ? "," : "") + "{" + c.json + ":" + c.json + "}";
    }
    array += "]";
    Value kept;
    {
        auto read = Json::parse(array);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->length(), 3 * std::size(cases));
        for (std::size_t i = 0; i < read->length(); ++i) {
            const Case& c = cases[i / 3];
            const Object& o = *read->at(i).objectPtr();
            ASSERT_EQ(o.size(), 1u);
            EXPECT_EQ(o.props().at(0).first, c.text);
            EXPECT_EQ(o.props().at(0).second.toString(), c.text);
        }
        EXPECT_TRUE(deepEquals(*read, *Json::parseByEvents(array)));
        kept = read->at(3 * 5 + 1).get(std::string_view(cases[5].text));
    }
    EXPECT_EQ(kept.toString(), cases[5].text);
}

// A table of the shape the system reads (rows of the same keys, short and
// long texts, ints, reals, Booleans, nulls, nested rows) and objects that
// repeat keys read to the same values, kinds and key order through both
// readers; the table reads back as it was written.
TEST(Json, tablesAndRepeatedKeysReadAsTheEventReaderReadsThem) {
    Value rows = Value::object();
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        Value row = Value::object({
            {"id", i},
            {"名称", "课程" + n},
            {"scale", 1.0625 + i * 0.125},
            {"描述", "这是第" + n + "课的说明文字，用来占据一些空间。"},
            {"步骤", Value::array({i, "anim_" + n, 2.5, Value(nullptr), Value::array()})},
            {"enabled", i % 3 == 0},
            {"pos", Value::object({{"x", i * 3}, {"y", -i}, {"w", 120.5}})},
            {"", ""},
        });
        rows.set(std::string_view(std::to_string(10000 + i)), Value::array({row}));
    }
    const Value table = Value::object({{"Sheet1", rows}});
    const std::string tableText = *Json::stringify(table);
    const std::string_view texts[] = {
        tableText,
        R"({"ab":1,"axb":2,"ab":3,"ayb":4,"ab":"last"})",
        R"({"a":1,"a":2,"b":{"a":[1],"a":[2,3]}})",
        R"({"":1,"x":2,"":3})",
    };
    for (const std::string_view text : texts) {
        SCOPED_TRACE(std::string(text.substr(0, 60)));
        auto byDocument = Json::parse(text);
        auto byEvents = Json::parseByEvents(text);
        ASSERT_TRUE(byDocument && byEvents);
        EXPECT_TRUE(deepEquals(*byDocument, *byEvents));
    }
    EXPECT_TRUE(deepEquals(*Json::parse(tableText), table));
    EXPECT_EQ(Json::stringify(*Json::parse(texts[1])), R"({"ab":"last","axb":2,"ayb":4})");
}

}  // namespace
}  // namespace pf
