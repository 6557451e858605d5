// Callables with identity and a declared parameter count.
#include <unordered_map>

#include <gtest/gtest.h>

#include "platform/dyn/Value.h"

namespace pf {
namespace {

// These tests pin how a callable reports its parameter count, adapts the arguments it is given,
// and compares with other callables. Free functions and lambdas are wrapped by make or variadic,
// members by bind, and calls pass through conversion to the declared parameter types. Equality and
// hash must agree, since callables also serve as keys in a hash map.
TEST(Fn, declaresTheParameterCountOfItsSignature) {
    EXPECT_EQ(Fn::make([] {}).length(), 0);
    EXPECT_EQ(Fn::make([](const Value&) {}).length(), 1);
    EXPECT_EQ(Fn::make([](int, const std::string&) { return 1; }).length(), 2);
    Fn rest = Fn::variadic([](std::span<const Value> a) { return Value(a.size()); }, 1);
    EXPECT_TRUE(rest.isVariadic());
    EXPECT_EQ(rest.length(), 1);
    EXPECT_EQ(rest(1, 2, 3), Value(3));
}

TEST(Fn, padsMissingArgumentsAndDropsExtraOnes) {
    Fn f = Fn::make([](const Value& a, const Value& b) { return Value::array({a, b}); });
    Value r = f(1);
    EXPECT_EQ(r.at(0), Value(1));
    EXPECT_TRUE(r.at(1).isUndefined());
    EXPECT_EQ(f(1, 2, 3).length(), 2u);
}

TEST(Fn, convertsArgumentsByTheSourceModelsRules) {
    Fn f = Fn::make([](int i, double d, const std::string& s, bool b) {
        return s + ":" + std::to_string(i) + ":" + Value(d).toString() + ":" + (b ? "t" : "f");
    });
    // Each argument is converted to its parameter's type: "7.9" truncates to 7, "0x10" reads as
    // 16, 12 becomes text, and the non-empty "x" is true.
    EXPECT_EQ(f("7.9", "0x10", 12, "x"), Value("12:7:16:t"));
}

struct Listener {
    int calls = 0;
    void onEvent(const Value&) { ++calls; }
    int count() const { return calls; }
};

TEST(Fn, bindingsOfOneMemberToOneObjectAreEqual) {
    Listener a, b;
    Fn f1 = Fn::bind(&a, &Listener::onEvent);
    Fn f2 = Fn::bind(&a, &Listener::onEvent);
    Fn other = Fn::bind(&b, &Listener::onEvent);
    EXPECT_EQ(f1, f2);
    EXPECT_EQ(f1.hash(), f2.hash());
    EXPECT_FALSE(f1 == other);
    EXPECT_EQ(f1.length(), 1);
    f2(Value("x"));
    EXPECT_EQ(a.calls, 1);
    // The const view of a selects the overload for const members; the result is 1 because f2 has
    // already raised a.calls.
    EXPECT_EQ(Fn::bind(&std::as_const(a), &Listener::count)(), Value(1));

    std::unordered_map<Fn, int, FnHash> registered;
    registered[f1] = 1;
    EXPECT_EQ(registered.count(f2), 1u);
    EXPECT_EQ(registered.count(other), 0u);
}

TEST(Fn, lambdasHaveIdentityNotEquality) {
    auto body = [] {};
    Fn a = Fn::make(body), b = Fn::make(body);
    Fn copy = a;
    EXPECT_EQ(a, copy);
    // Two wrappings of the same closure stay distinct, while a copy keeps the identity of its
    // source.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(strictEquals(Value(a), Value(copy)));
    EXPECT_TRUE(Fn().call({}).isUndefined());
}

}  // namespace
}  // namespace pf
