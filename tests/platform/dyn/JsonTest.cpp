// JSON as the source runtime read and wrote it.
#include <cmath>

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

}  // namespace
}  // namespace pf
