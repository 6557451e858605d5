// CorviScriptOne: function text, calls by name with a context, and one-off
// expressions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "script/CorviScriptOne.h"

namespace {

// Each test drives a bare CorviScriptOne, with no component or display object around it. SetUp
// points CoreHooks::trace at `lines`, so a refusal can be checked twice: by the false or null it
// returns and by the message it traces. logged() compares whole lines, so an expected message has
// to match to the last character.
class CorviScriptOneTest : public ::testing::Test {
protected:
    void SetUp() override { CoreHooks::trace = [this](const std::string& line) { lines.push_back(line); }; }
    // The hook captures `this`, so it is cleared before the fixture dies; a later trace would
    // otherwise write into a destroyed vector.
    void TearDown() override { CoreHooks::trace = nullptr; }
    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    CorviScriptOne one;
    std::vector<std::string> lines;
};

TEST_F(CorviScriptOneTest, functionTextIsCompiledAndCalledByName) {
    EXPECT_TRUE(one.addFunction("function f(x){return x*2;}"));
    const pf::Value args[] = {pf::Value(21)};
    EXPECT_EQ(one.runFunction("f", pf::Value::null(), args).toNumber(), 42);
}

TEST_F(CorviScriptOneTest, wrongTextAndUnknownNamesGiveFalseOrNull) {
    EXPECT_FALSE(one.addFunction("x = 1;"));
    EXPECT_TRUE(logged("ERROR！addFunction应该传入function"));
    EXPECT_TRUE(one.runFunction("never", pf::Value::null()).isNull());
    EXPECT_TRUE(logged("没有找到Function：never"));
    // A parse error is not thrown to the caller: it comes back as false, with the parser's message
    // in the trace.
    EXPECT_FALSE(one.addFunction("function f( {"));
    EXPECT_TRUE(logged("Parser [causeSyntaxError] on line 1 ')' not found in function declaration ({) function f( {"));
}

TEST_F(CorviScriptOneTest, aContextIsVisibleDuringTheCallOnly) {
    one.addFunction("function g(){ return k + 1; }");
    // `k` is no parameter and no local of g, so it can only come from the context: 5 + 1 = 6.
    // Afterwards the name is null again.
    EXPECT_EQ(one.runFunction("g", pf::Value::object({{"k", 5}})).toNumber(), 6);
    EXPECT_TRUE(one.vm.getGlobal("k").isNull());
}

TEST_F(CorviScriptOneTest, runtimeGlobalsAreThere) {
    one.addFunction("function h(){ trace(\"t\", Math.floor(1.5)); return JSON.stringify({a: [1, 2]}); }");
    EXPECT_EQ(one.runFunction("h", pf::Value::null()).toString(), "{\"a\":[1,2]}");
    EXPECT_TRUE(logged("t 1"));
}

TEST_F(CorviScriptOneTest, doScriptOnceEvaluatesAnExpression) {
    EXPECT_TRUE(one.doScriptOnce(pf::Value("x > 3"), pf::Value::null(), pf::Value::object({{"x", 5}})));
    EXPECT_TRUE(one.vm.getGlobal("x").isNull());
    CorviScriptOne other;
    EXPECT_FALSE(other.doScriptOnce(pf::Value("x > 3"), pf::Value::null(), pf::Value::object({{"x", 1}})));
    // Text with its own statements and return is accepted like a bare expression: b is 2, so it
    // returns 1, which counts as true.
    EXPECT_TRUE(other.doScriptOnce(pf::Value("if (b == 2) { return 1; } return 0;"), pf::Value::null(),
                                   pf::Value::object({{"b", 2}})));
    EXPECT_FALSE(one.doScriptOnce(pf::Value("function f(){}")));
    EXPECT_TRUE(logged("ERROR！doScriptOnce不应该传入function"));
}

}  // namespace
