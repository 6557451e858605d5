/*
 * Checks the class script engine from single tokens up to whole runs. The lexer tests build a Lex
 * directly, while the others go through the Script facade: source text is loaded as a class, an
 * instance is made by name, and a method is called whose result or error is compared. The engine,
 * the trace hook, the host's limits, clock and allow list, and the class registry are shared by
 * the whole process, so the fixtures set them up before each test and put back what a test
 * changed. Limits are set before the call they are meant to bound.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/ScriptError.h"
#include "script/DY.h"
#include "script/Lex.h"
#include "script/Script.h"
#include "script/ScriptHost.h"

namespace {

using parser::Script;
using pf::Value;

// Captures the script log for the test's duration.
class ClassScriptTest : public ::testing::Test {
protected:
    // The hook goes in before the engine is initialised, so lines traced during initialisation are
    // captured as well. Tests reuse class names such as T, R and Q, which is why each one starts
    // with reset caches and a new init.
    void SetUp() override {
        CoreHooks::trace = [this](const std::string& line) { log.push_back(line); };
        Script::resetCaches();
        Script::init(Value());
    }
    // The trace lambda holds this fixture's address, so it has to be gone before the fixture is
    // destroyed. The allow list and the limits live in a singleton, and a small budget left there
    // would end scripts in later tests.
    void TearDown() override {
        CoreHooks::trace = nullptr;
        ScriptHost::instance().clearAllowList();
        ScriptHost::instance().setLimits(ScriptLimits{});
    }
    // Matches a part of a line, so a test can name the message without the context the engine may
    // put around it.
    bool logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Loads a class and returns what its method run() returns.
    Value run(const std::string& source, const std::string& cls = "T") {
        // Loading a class under a name already in use takes the place of the earlier one. Tables
        // of cases depend on this: they load a new T for each row, while helper classes such as P
        // stay loaded beside it.
        Script::LoadFromString(source);
        auto ins = Script::New(cls);
        return ins->callMethod("run", {});
    }
    std::vector<std::string> log;
};

// Pins the numeric token types as well as the splitting, since the parser works from these tokens.
// There is no compound "&=" and no "===": both fall apart into two tokens. The hex prefix is lower
// case only, so "0X1F" becomes the number 0 and a name, and "1_000" has the same type as a name.
// "$" and "?" leave no token, a minus sign is separate from its number, and an unclosed block
// comment swallows the rest of the text.
TEST(ClassLex, tokensOfTheEdgeCases) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, std::string>> tokens;
    } cases[] = {
        {"x+=1;", {{1, "x"}, {3, "+="}, {2, "1"}, {27, ";"}}},
        {"a&=b", {{1, "a"}, {4, "&"}, {3, "="}, {1, "b"}}},
        {"0X1F", {{2, "0"}, {1, "X1F"}}},
        {"1_000 -5", {{1, "1_000"}, {4, "-"}, {2, "5"}}},
        {"a===b", {{1, "a"}, {6, "=="}, {3, "="}, {1, "b"}}},
        {"$a ? b", {{1, "a"}, {1, "b"}}},
        {"x // end", {{1, "x"}}},
        {"a /* open", {{1, "a"}}},
        {"拼音1 each", {{1, "拼音1"}, {55, "each"}}},
    };
    for (const Case& c : cases) {
        parser::Lex lex(c.text);
        // The inner loop indexes the words by the expected count, so a different count has to stop
        // the test here instead of reading past the end.
        ASSERT_EQ(lex.words.size(), c.tokens.size()) << c.text;
        for (std::size_t i = 0; i < c.tokens.size(); ++i) {
            EXPECT_EQ(lex.words[i].type, c.tokens[i].first) << c.text << " #" << i;
            EXPECT_EQ(lex.words[i].word, c.tokens[i].second) << c.text << " #" << i;
        }
    }
}

// Both "0x" and "#" start a hex constant, for example #FF0000 = 255 * 65536 = 16711680. Eight
// digits are read as unsigned, so 0xFFFFFFFF is 4294967295 and not -1, while the nine-digit
// 0x100000000 gives 0.
TEST(ClassLex, hexConstantsLinesAndUndot) {
    struct Hex {
        const char* text;
        double value;
    } hex[] = {{"0x1F", 31}, {"#1F", 31}, {"#FF0000", 16711680}, {"0xFFFFFFFF", 4294967295.0}, {"0x100000000", 0}};
    for (const Hex& h : hex) EXPECT_EQ(parser::Lex(h.text).words.at(0).value.toNumber(), h.value) << h.text;

    parser::Lex lines("a\n'x\ny'\nb");
    ASSERT_EQ(lines.words.size(), 3u);
    EXPECT_EQ(lines.words[2].line, 2);  // the break inside the literal is not counted
    EXPECT_EQ(lines.words[0].getLine(), "a");

    // A dotted name is three tokens by default. With the second argument true it stays one word,
    // and its pieces are found in parts.
    EXPECT_EQ(parser::Lex("a.b").words.size(), 3u);
    parser::Lex undot("a.b", true);
    ASSERT_EQ(undot.words.size(), 1u);
    EXPECT_EQ(undot.words[0].parts, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(parser::Lex("").hasWords());
}

// Each body breaks one rule of the grammar, and the message has to name the token at which parsing
// stopped. Assignment is no expression, so both x = y = 1 and a condition x = 1 stop at the second
// or only "=". An array literal ends its expression, so a "+" after it is refused, and break or
// continue needs a loop around it: an if alone is not enough.
TEST_F(ClassScriptTest, parseErrorsNameTheLineAndWord) {
    struct Case {
        const char* body;
        const char* word;
    } cases[] = {
        {"function run(){ x = y = 1; }", "="},
        {"function run(){ if (x = 1) { } }", "="},
        {"function run(){ for (;;) { } }", ";"},
        {"function run(){ f().g; }", "."},
        {"function run(){ x = {\"a\":1}; }", "a"},
        {"function run(){ return }", "}"},
        {"function run(){ break; }", "break"},
        {"function run(){ if (a) { continue; } }", "continue"},
        {"function run(){ x = [1, 2] + 3; }", "+"},
    };
    for (const Case& c : cases) {
        std::string source = std::string("class T {\n") + c.body + "\n}";
        try {
            Script::LoadFromString(source);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.body;
        } catch (const pf::ScriptError& e) {
            std::string text = e.what();
            EXPECT_NE(text.find("T语法错误>行号:1,"), std::string::npos) << text;
            EXPECT_NE(text.find(std::string("，单词：") + c.word), std::string::npos) << text;
        }
    }
}

// A recursive parser uses native stack for each level, so nesting has to be cut off by a depth
// check that raises an ordinary ScriptError. The opposite bound is tested too: 30 parentheses and
// 30 nested ifs must still run, taking x from 1 to 2.
TEST_F(ClassScriptTest, deepNestingEndsInASyntaxError) {
    auto repeat = [](std::string_view part, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += part;
        return out;
    };
    // One case per rule that can call itself, each nested far past what the
    // parser accepts.
    const int n = 2000;
    // The brackets and braces are balanced in each body, so a missing closer is not the reason for
    // the refusal. The spaces in "- " and "++ " keep neighbouring operators apart; without them a
    // row of minus signs could be read as "--" tokens. A new grammar rule that can reach itself
    // needs its own row here.
    const std::string bodies[] = {
        "x = " + repeat("(", n) + "1" + repeat(")", n) + ";",                                // expression, operand
        "x = " + repeat("!", n) + "y;",                                                      // not
        "x = " + repeat("- ", n) + "y;",                                                     // minus
        "x = " + repeat("++ ", n) + "y;",                                                    // prefix step
        "x = " + repeat("a && ", n) + "b;",                                                  // logic
        "x = " + repeat("a == ", n) + "b;",                                                  // compare
        "x = " + repeat("a + (", n) + "b" + repeat(")", n) + ";",                            // arith
        "x = " + repeat("a[", n) + "0" + repeat("]", n) + ";",                               // name path
        "x = " + repeat("f(", n) + "1" + repeat(")", n) + ";",                               // arguments
        "x = " + repeat("new C(", n) + repeat(")", n) + ";",                                 // new
        "x = " + repeat("[", n) + repeat("]", n) + ";",                                      // array literal
        "x = " + repeat("{a: ", n) + "1" + repeat("}", n) + ";",                             // object literal
        repeat("if (a) { ", n) + repeat("} ", n),                                            // if, block, statement
        repeat("if (a) { } else { ", n) + repeat("} ", n),                                   // else
        repeat("while (a) { ", n) + repeat("} ", n),                                         // while
        repeat("for (i = 0; i < 1; i++) { ", n) + repeat("} ", n),                           // for
        repeat("for (k in o) { ", n) + repeat("} ", n),                                      // for in
        repeat("for each (v in o) { ", n) + repeat("} ", n),                                 // for each
        repeat("try { ", n) + repeat("} catch (e) { } ", n),                                 // try
        repeat("switch (a) { case 1: ", n) + repeat("} ", n),                                // switch
    };
    for (const std::string& body : bodies) {
        const std::string source = "class T { function run(){ " + body + " } }";
        try {
            Script::LoadFromString(source);
            // The bodies run to thousands of characters, so only the first 40 are printed, enough
            // to tell the rows apart.
            ADD_FAILURE() << body.substr(0, 40);
        } catch (const pf::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("T语法错误>行号:"), std::string::npos) << body.substr(0, 40);
        }
    }
    // Nesting that scripts write parses and runs.
    EXPECT_EQ(run("class T { function run(){ var x = " + repeat("(", 30) + "1" + repeat(")", 30) + "; " +
                  repeat("if (x) { ", 30) + "x = x + 1; " + repeat("} ", 30) + "return x; } }")
                  .toNumber(),
              2);
    // Chains of operators inside parentheses: the tree they give is bounded
    // as a whole.
    auto chains = [&](int levels, int length) {
        // Wraps the previous expression in parentheses and appends length additions at each level.
        // chains(1, 2) gives (1 + a + a), and chains(2, 2) gives ((1 + a + a) + a + a).
        std::string e = "1";
        for (int i = 0; i < levels; ++i) e = "(" + e + repeat(" + a", length) + ")";
        return "class T { function run(){ var a = 1; var x = " + e + "; return x; } }";
    };
    // 45 levels of 499 additions make 22,455 operators, although the parentheses are far shallower
    // than the 2000 levels above. A check on bracket depth alone would not show how large this
    // tree is.
    EXPECT_THROW(Script::LoadFromString(chains(45, 499)), pf::ScriptError);
    // With a = 1 the value is 1 + 3 * 200 = 601, so a chain of moderate size is evaluated in full
    // and not cut short.
    EXPECT_EQ(run(chains(3, 200)).toNumber(), 601);
}

// Records where the language departs from what a reader of JavaScript expects. "&" binds tighter
// than "+", so 1 & 3 + 4 is (1 & 3) + 4 = 5. "||" and "&&" give true or false and not an operand.
// s++ on the text "5" appends, leaving "51" and returning "5". A field declared without a value
// reads as 0, and a method held by a local cannot be called through that local, while one held by
// a field can.
TEST_F(ClassScriptTest, classSourcesAndTheirResults) {
    struct Case {
        // Expected texts follow from evaluation going left to right. In the "Hello" row, 5 + "e"
        // is already a text, so the index 2 is appended to give "5e2", and "EL" follows. In the
        // row that builds s from itself, the turns give "0", then "010", then "0102010".
        const char* source;
        const char* result;
    } cases[] = {
        // precedence and associativity
        {"class T{ function run(){ return 1 + 2 * 3 - 4 - 1; } }", "2"},
        {"class T{ function run(){ return (1 & 3 + 4) + \",\" + (7 >> 1) + \",\" + (-7 >> 1) + \",\" + (1 << 33); } }", "5,3,-4,2"},
        // conversions
        {"class T{ function run(){ return \"1\" + 2; } }", "12"},
        {"class T{ function run(){ return \"5\" - 2; } }", "3"},
        {"class T{ function run(){ var s = \"5\"; var old = s++; return s + \"/\" + old; } }", "51/5"},
        {"class T{ function run(){ return (\"a\" || 0) + \",\" + (0 && 1) + \",\" + (1 / 0) + \",\" + (-7 % 3); } }",
         "true,false,Infinity,-1"},
        {"class T{ function run(){ return (\"2\" == 2) + \",\" + (null == undefined) + \",\" + (\"b\" > \"a\"); } }",
         "true,true,true"},
        {"class T{ function run(){ return parseInt(\"ff\", 16) + parseFloat(\"1.5px\") + Math.floor(2.7); } }", "258.5"},
        // fields, statics of the default API, loops
        {"class T{ var n; var i:int = 0; function run(){ while (i < 3) { i++; } return n + \",\" + i; } }", "0,3"},
        {"class T{ function run(){ var s = 0; for (var i = 0; i < 5; i++) { if (i == 2) { continue; } s += i; } return s; } }",
         "8"},
        {"class T{ function run(){ var k = \"\"; var o = {a:1, b:2}; for (var x in o) { k += x; } for each (var v in [4,5]) { k += v; } return k; } }",
         "ab45"},
        {"class T{ function run(){ for (var i = 0; i < 9; i++) { if (i == 3) { return i; } } return -1; } }", "3"},
        // switch: fall-through and loose case values
        {"class T{ function run(){ var r = \"\"; switch (2) { case 1: r += \"1\"; case \"2\": r += \"2\"; case 3: r += \"3\"; break; default: r += \"d\"; } return r; } }",
         "23"},
        {"class T{ function run(){ var r = \"\"; switch (9) { case 1: r += \"1\"; default: r += \"d\"; } return r; } }", "d"},
        // methods as values keep their instance
        {"class T{ var n = 10; function add(x){ return n + x; } function run(){ var f = add; return f(5); } }", "undefined"},
        {"class T{ var n = 10; var f; function add(x){ return n + x; } function run(){ f = add; return f(5); } }", "15"},
        // a parameter named twice is one local
        {"class T{ function f(a, a){ return a; } function run(){ return f(1, 2); } }", "2"},
        // try runs its block, binds the error and always runs finally
        {"class T{ var log = \"\"; function run(){ try { log += \"a\"; nothing.call(); log += \"b\"; } catch (e) { log += \"c\"; } finally { log += \"f\"; } return log; } }",
         "acf"},
        {"class T{ var log = \"\"; function g(){ try { return 1; } catch (e) { } finally { log += \"f\"; } return 2; } function run(){ return g() + log; } }",
         "1f"},
        // a text a local shares with another stays as it was when the local grows
        {"class T{ function run(){ var s = \"ab\"; var t = s; s = s + \"c\" + 1; var u = s; s += \"d\"; return t + \"|\" + u + \"|\" + s; } }",
         "ab|abc1|abc1d"},
        {"class T{ function run(){ var s = \"\"; for (var i = 0; i < 3; i++) { s = s + i + s; } return s; } }", "0102010"},
        // getters and setters are methods of the class
        {"class T{ var _v = 1; function getV(){ return _v; } function setV(x){ _v = x * 2; } function run(){ setV(4); return getV(); } }",
         "8"},
        // a script class made with new; the backing object as inheritance
        {"class T{ function run(){ var p = new P(3); return p.twice() + p.base; } }\n", "611"},
        {"class T{ var x = 1; function run(){ _super = {y:2}; return x + _super.y; } }", "3"},
        // visibility words stripped as tokens, never inside literals
        {"public class T{ public var s = \"public x\"; private function run(){ return s; } }", "public x"},
        // nested arrays and objects
        {"class T{ function run(){ var a = [1, [2, 3], {k:4}]; a[1][0] = 9; a.push(5); return a[1][0] + a[2].k + a.length + \"\"; } }",
         "17"},
        {"class T{ function run(){ var s = \"Hello\"; var t = s.substr(1, 2); return s.length + s.charAt(1) + s.indexOf(\"l\") + t.toUpperCase(); } }",
         "5e2EL"},
    };
    // Loaded once ahead of the loop, because the rows only replace T. base is a text on purpose:
    // for new P(3), twice() gives the number 6, and 6 + "11" joins to "611".
    Script::LoadFromString("class P{ var base = \"11\"; var k; function P(x){ k = x; } function twice(){ return k * 2; } }");
    for (const Case& c : cases) {
        try {
            // Results are compared as text, so one table can hold numbers, booleans and undefined.
            // An exception is caught per row, so a script that throws is reported with its source
            // and the next row still runs.
            EXPECT_EQ(run(c.source).toString(), c.result) << c.source;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.source << "\n" << e.what();
        }
    }
}

// Instances of a class whose fields all start as constants begin from the
// same values, each with fields of its own; a field given by an expression
// is evaluated for every instance.
TEST_F(ClassScriptTest, everyInstanceGetsFieldsOfItsOwn) {
    // Two bumps take p from a = 1, s = "t" to a = 3, s = "t23", and n, which has no start value,
    // counts from 0 to 2. Joined, that is "3t232". q was made before the bumps and must still read
    // "1t0", so start values may be shared between instances but never the storage that is written
    // to.
    Script::LoadFromString("class Q{ var a = 1; var s = \"t\"; var n; function bump(){ a++; s = s + a; n = n + 1; } }");
    // list starts from an expression. If its array were built once for the class, u.add(9) would
    // find the three items of r and return 4 * 2 = 8; with an array for each instance it returns 1
    // * 2 = 2.
    Script::LoadFromString("class R{ var list = []; var k = 2; function add(x){ list.push(x); return list.length * k; } }");
    EXPECT_EQ(run("class T{ function run(){ var p = new Q(); var q = new Q(); p.bump(); p.bump();"
                  " return p.a + p.s + p.n + \":\" + q.a + q.s + q.n; } }")
                  .toString(),
              "3t232:1t0");
    EXPECT_EQ(run("class T{ function run(){ var r = new R(); var u = new R(); r.add(1); r.add(2);"
                  " return r.add(3) + \":\" + u.add(9); } }")
                  .toString(),
              "6:2");
    // Loads a second Q with other fields. New instances must take their start values from this
    // class, so anything kept from the earlier Q has to be dropped when the name is loaded again.
    Script::LoadFromString("class Q{ var a = 1; var b = \"x\"; }");
    EXPECT_EQ(run("class T{ function run(){ var q = new Q(); return q.a + q.b; } }").toString(), "1x");
}

TEST_F(ClassScriptTest, runtimeErrorsCarryTextsAndLines) {
    Script::LoadFromString("class E{\nfunction a(){ return b(1); }\nfunction b(x){\nvar q = 1;\nnothing.go();\n}\n}");
    auto ins = Script::New("E");
    try {
        ins->callMethod("a", {});
        FAIL();
    } catch (const pf::ScriptError& e) {
        std::string text = e.what();
        // rfind with position 0 can match only at the start, which makes this a starts-with check
        // that also fixes the order of the call chain.
        EXPECT_EQ(text.rfind("调用>E类的a出错>\r调用>E类的b1出错>\r未定义方法=nothing", 0), 0u) << text;
        EXPECT_NE(text.find("E.b 行号:4"), std::string::npos) << text;
        EXPECT_NE(text.find("E.a 行号:1"), std::string::npos) << text;
    }
    // The instance is clean afterwards and runs again.
    EXPECT_THROW(ins->callMethod("a", {}), pf::ScriptError);
    // The host asking for a method that does not exist gets an exception. An unknown call made
    // inside a script, as in class G below, is only logged and the method goes on.
    EXPECT_THROW(ins->callMethod("missing", {}), pf::ScriptError);
    Script::LoadFromString("class F{ function run(){ String(5); } }");
    try {
        Script::New("F")->callMethod("run", {});
        FAIL();
    } catch (const pf::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("[object Object]不存在String方法"), std::string::npos) << e.what();
    }
    // This call must not throw, since the test body does not catch it; the log line is the sole
    // sign of the missing method.
    Script::LoadFromString("class G{ function run(){ unknownCall(1); } }");
    Script::New("G")->callMethod("run", {});
    EXPECT_TRUE(logged("类和全局都不存在该脚本方法=unknownCall"));
    EXPECT_THROW(Script::execute("a.b.c = 1;"), pf::ScriptError);
}

// How a method value treats an error depends on how many parameters the method declares. With one
// parameter the error is logged and the call gives undefined; with two it reaches the caller.
TEST_F(ClassScriptTest, methodValuesAsHandlers) {
    Script::LoadFromString(
        "class W{ var seen = 0; function one(e){ seen += e; nothing.go(); } function two(a, b){ nothing.go(); }"
        " function run(){ return [one, two]; } }");
    auto ins = Script::New("W");
    Value pair = ins->callMethod("run", {});
    Value one = pair.at(0), two = pair.at(1);
    // A one-parameter handler that fails logs and lets the dispatch go on.
    EXPECT_TRUE(one.call(std::vector<Value>{Value(3)}).isUndefined());
    // The assignment made before the failing line stays: seen went from 0 to 3, and the error does
    // not roll it back.
    EXPECT_EQ(ins->getProperty("seen").toNumber(), 3);
    EXPECT_TRUE(logged("未定义方法=nothing"));
    // The same failing statement as in one, but with two parameters the exception comes out to the
    // host.
    EXPECT_THROW(two.call(std::vector<Value>{Value(1), Value(2)}), pf::ScriptError);
    // One function per instance and name.
    EXPECT_TRUE(ins->callMethod("run", {}).at(0) == one);
}

// Covers both ways a script can run without end: a loop and a recursion. The limit error has a
// type of its own, so a host can tell it from a fault in the script.
TEST_F(ClassScriptTest, stepBudgetAndCallDepthEndARunawayScript) {
    ScriptHost::instance().setLimits(ScriptLimits{100000, 50});
    // The try inside the loop is the point of spin. If a script's catch could take the limit
    // error, the loop would swallow it and carry on for ever.
    Script::LoadFromString(
        "class L{ function spin(){ var i = 0; while (true) { try { i++; } catch (e) { } } } "
        "function deep(n){ return deep(n + 1); } }");
    auto ins = Script::New("L");
    EXPECT_THROW(ins->callMethod("spin", {}), parser::ScriptLimitError);
    EXPECT_THROW(ins->callMethod("deep", std::vector<Value>{Value(0)}), parser::ScriptLimitError);
    // Each entry from the host has a fresh budget.
    EXPECT_EQ(Script::eval("1 + 2 * 3").toNumber(), 7);
}

// Destroying a chain of values one inside the other by plain recursion needs a stack frame or more
// for each level, which 200,000 levels would exhaust. The values must be released without
// recursing that deep.
TEST_F(ClassScriptTest, deeplyNestedValuesAScriptBuildsAreFreed) {
    // Each loop nests 200,000 levels; the values die with the run's locals.
    // The loops take longer than a frame in an unoptimised build, so the
    // time bound is off here.
    ScriptLimits limits;
    // The step budget keeps its default here, so that default has to be large enough for 200,000
    // turns of these loops.
    limits.callMillis = 0;
    ScriptHost::instance().setLimits(limits);
    const char* sources[] = {
        "class T{ function run(){ var a = []; for (var i = 0; i < 200000; i++) { a = [a]; } return a.length; } }",
        "class T{ function run(){ var o = {}; for (var i = 0; i < 200000; i++) { o = {p: o}; } return 1; } }",
    };
    // The outermost array has a single element however deep it goes, so its length is 1; the
    // object case returns a plain 1. Reaching the comparison also shows that the locals were
    // released without a crash.
    for (const char* source : sources) EXPECT_EQ(run(source).toInt32(), 1) << source;
}

TEST_F(ClassScriptTest, aRunawayLoopNestingSharedValuesEndsAndFreesThem) {
    // Each turn nests the array one level deeper and holds the level below
    // twice; the step budget ends the loop a few hundred thousand levels in.
    ScriptLimits limits;
    // With the time bound off, the million steps below are what is meant to end the loop, so the
    // outcome does not depend on the speed of the machine.
    limits.callMillis = 0;
    limits.steps = 1'000'000;
    ScriptHost::instance().setLimits(limits);
    // Because each level refers twice to the one below, the number of paths doubles per level: 40
    // levels already give about 10^12. Code that walks such a value, to free it for example, has
    // to visit a shared array once and not once per path.
    Script::LoadFromString("class N{ function grow(){ var a = []; while (true) { a = [a, a]; } } }");
    auto ins = Script::New("N");
    EXPECT_THROW(ins->callMethod("grow", {}), parser::ScriptLimitError);
    EXPECT_EQ(Script::eval("1 + 2 * 3").toNumber(), 7);
}

// Globals made through the facade outlive the call that made them: n, a and b come from execute
// and are read by later evals, and a function given to declare can be called from inside a class.
TEST_F(ClassScriptTest, facadeEvalExecuteDeclare) {
    EXPECT_EQ(Script::eval("1 + 2 * 3").toNumber(), 7);
    // Repeats the text on purpose, since a second evaluation must not be affected by anything kept
    // from the first.
    EXPECT_EQ(Script::eval("1 + 2 * 3").toNumber(), 7);
    // The host's values reach the expression as the array args and keep their type, so 2 and 3 are
    // added to 5 and not joined to "23".
    const Value args[] = {Value(2), Value(3)};
    EXPECT_EQ(Script::eval("args[0] + args[1]", args).toNumber(), 5);
    Script::execute("var n = 4;");
    EXPECT_EQ(Script::eval("n").toNumber(), 4);
    Script::execute("var a = 1; var b = 2;");
    EXPECT_EQ(Script::eval("a + b").toNumber(), 3);
    Script::declare("function twice(x){ return x * 2; }");
    Script::LoadFromString("class U{ function run(){ return twice(21); } }");
    EXPECT_EQ(Script::New("U")->callMethod("run", {}).toNumber(), 42);
    // A host function set as a property of vm is called from script by its bare name, with the
    // argument converted to the C++ parameter type.
    Script::vm->setProperty("kdebug", Value(pf::Fn::make([](const std::string& s) { return s + "!"; })));
    EXPECT_EQ(Script::eval("kdebug(\"x\")").toString(), "x!");
    // An unknown class name raises an error, so callers do not get an empty instance to check for.
    EXPECT_THROW(Script::New("NotThere"), pf::ScriptError);
}

// The encoded form is a literal of the script language, but decode accepts only data. That keeps
// stored text from changing script state when it is read back.
TEST_F(ClassScriptTest, encodeAndDecodeRoundTripWithoutRunningCode) {
    // The keys cover the quoting rule: "odd key" has a space and is written in quotes, while c.d
    // is written bare and must come back as one key, not as an object c holding d. The quote and
    // the line break in b must be escaped.
    Value data = Value::object({{"a", Value(1)},
                                {"b", Value("x\"y\n")},
                                {"odd key", Value::array({Value(1), Value::null(), Value(-2.5)})},
                                {"c.d", Value(true)},
                                {"n", Value::null()}});
    std::string text = Script::encode(data);
    EXPECT_EQ(text, "{a:1,b:\"x\\\"y\\n\",\"odd key\":[1,null,-2.5],c.d:true,n:null}");
    // decode builds new objects, so the contents are compared in depth. On failure the decoded
    // value is printed encoded again, which shows the difference.
    EXPECT_TRUE(deepEquals(Script::decode(text), data)) << Script::encode(Script::decode(text));
    EXPECT_EQ(Script::encode(Value::object({{"a", Value(1)}, {"b", Value("x")}})), "{a:1,b:\"x\"}");
    // Data never runs: calls, names and operators are refused.
    Script::execute("var hit = 0;");
    // The refused texts fall into three groups: an assignment, a call and a sum that would need
    // evaluating; a name used as a value; and broken syntax such as an empty element, a trailing
    // comma or a stray sign.
    for (const char* bad : {"hit = 1", "f()", "[1,,2]", "{a:b}", "1 + 1", "{a:1,}", "$"})
        EXPECT_THROW(Script::decode(bad), pf::ScriptError) << bad;
    // Had "hit = 1" been run before it was refused, this would read 1.
    EXPECT_EQ(Script::eval("hit").toNumber(), 0);
}

TEST_F(ClassScriptTest, hostStaticsOnlyThroughTheAllowList) {
    // Static storage lets the lambda below use counter without capturing it. The registered
    // variable shows the live value too: the script reads count after bump has changed it.
    static int counter = 0;
    pf::ClassRegistry::instance().add("test.script.Counter").staticVar("count", counter).staticMethod(
        "bump", pf::Fn::make([](int by) { return counter += by; }));
    pf::ClassRegistry::instance().add("test.secret.Vault").staticMethod("open",
                                                                         pf::Fn::make([] { return 99; }));
    // The pattern admits names below test.script, so Counter is reachable and test.secret.Vault is
    // not, although both are registered. Registering a class does not open it to scripts.
    ScriptHost::instance().setAllowList({"test.script.*"});
    Script::LoadFromString(
        "import test.script.Counter;\nclass H{ function run(){ Counter.bump(2); return Counter.count + \",\" + "
        "test.script.Counter.bump(1); } function peek(){ return test.secret.Vault.open(); } }");
    // Loading H and making an instance succeed even though peek names a class that is not allowed;
    // the refusal comes when peek runs.
    auto ins = Script::New("H");
    // bump(2) raises the counter from 0 to 2, count is then read as 2, and the second bump, made
    // through the full path, returns 3. The imported short name and the full name therefore reach
    // the same class.
    EXPECT_EQ(ins->callMethod("run", {}).toString(), "2,3");
    EXPECT_THROW(ins->callMethod("peek", {}), pf::ScriptError);
    // Looking a class up by a text must pass the same allow list, or a script could get round the
    // check on written names.
    EXPECT_THROW(Script::eval("getDefinitionByName(\"test.secret.Vault\")"), pf::ScriptError);
    EXPECT_THROW(Script::eval("getDefinitionByName(\"../etc/passwd\")"), pf::ScriptError);
    EXPECT_FALSE(Script::eval("getDefinitionByName(\"test.script.Counter\")").isNullish());
    // The registry outlives the test, so the entries are taken out again to keep them from being
    // visible to later tests.
    pf::ClassRegistry::instance().remove("test.script.Counter");
    pf::ClassRegistry::instance().remove("test.secret.Vault");
}

// A frame script is bare declarations without a class header. Equal texts share one parsed class,
// while fields belong to the instance, so the parsed class has to stay free of per-instance state.
TEST_F(ClassScriptTest, frameScriptsShareOneParsedClassPerText) {
    const std::string text = "var counter = 0; function onFrame(){ counter++; }";
    const Value five[] = {Value(), Value::object(), Value(), Value::object(), Value::object()};
    auto a = Script::newFrameScript(text, five);
    auto b = Script::newFrameScript(text, five);
    EXPECT_FALSE(parser::GenTree::Branch.contains("KscriptClass"));
    // The parsed class is the same for both scripts, yet the counters below differ: two calls on a
    // leave 2 and one call on b leaves 1.
    EXPECT_EQ(a->_rootnode(), b->_rootnode());
    a->callMethod("onFrame", {});
    a->callMethod("onFrame", {});
    b->callMethod("onFrame", {});
    EXPECT_EQ(a->getProperty("counter").toNumber(), 2);
    EXPECT_EQ(b->getProperty("counter").toNumber(), 1);
    EXPECT_TRUE(a->_rootnode()->method("onFrame"));
    auto c = Script::newFrameScript("function onStart(){ }", five);
    // Another text must get a parsed class of its own, even though it is made with the same five
    // arguments.
    EXPECT_NE(c->_rootnode(), a->_rootnode());
}

}  // namespace

namespace {

using parser::Script;
using pf::Value;

// A class source T and what T's run() returns.
struct RunResult {
    const char* source;
    const char* result;
};

// Expects an initialised engine, so it is to be called from a fixture test. Each row replaces T,
// and an exception is reported with its source without ending the table.
void expectRunResults(std::span<const RunResult> table) {
    for (const RunResult& row : table) {
        try {
            Script::LoadFromString(row.source);
            EXPECT_EQ(Script::New("T")->callMethod("run", {}).toString(), row.result) << row.source;
        } catch (const std::exception& e) {
            ADD_FAILURE() << row.source << "\n" << e.what();
        }
    }
}

// Adds the clock to what is put back after a test. The override has to call the base TearDown
// itself, or the trace hook, allow list and limits would stay as the test left them.
class ClassScriptLimitsTest : public ClassScriptTest {
protected:
    void TearDown() override {
        ClassScriptTest::TearDown();
        // A test's clock may refer to locals of its body, which no longer exist once the body has
        // returned, so it must be removed before another script runs.
        ScriptHost::instance().setClock(nullptr);
    }
    // The text of the limit error a method ends with.
    std::string limitError(const std::string& method) {
        // Makes a new R for each call, so a field grown by one method starts small again for the
        // next. Other exceptions pass through and fail the test. The fallback text contains none
        // of the limit messages, so a method that ends without a limit error fails the caller's
        // search.
        try {
            Script::New("R")->callMethod(method, {});
        } catch (const parser::ScriptLimitError& e) {
            return e.what();
        }
        return "no limit error";
    }
};

TEST_F(ClassScriptLimitsTest, aRunThatGrowsPastTheMemoryBudgetEndsWithAnError) {
    ScriptLimits limits;
    // 2^40 steps and no time bound leave the budget of 1 MiB as the limit that ends the run. The
    // checks on the message confirm that it was this limit and not another.
    limits.steps = std::int64_t(1) << 40;
    limits.callMillis = 0;
    limits.memoryBytes = 1 << 20;
    ScriptHost::instance().setLimits(limits);
    // Each endless method grows memory along a different path: a local text, a text appended to, a
    // field, push, writing past the end, records and instances. All must be counted, since an
    // uncounted path would loop on. doubling reaches 2^20 characters after 20 turns, so a single
    // step can be as large as the whole budget; appending adds 8 at a time and needs over a
    // hundred thousand turns.
    Script::LoadFromString(
        "class R{ var t = \"x\";"
        " function doubling(){ var s = \"x\"; while (true) { s = s + s; } }"
        " function appending(){ var s = \"\"; while (true) { s += \"abcdefgh\"; } }"
        " function field(){ while (true) { t = t + t; } }"
        " function pushing(){ var a = []; var i = 0; while (true) { a.push(i); i++; } }"
        " function indexing(){ var a = []; var i = 0; while (true) { a[i] = i; i++; } }"
        " function records(){ var a = []; var i = 0; while (true) { a[i] = {x: i}; i++; } }"
        " function instances(){ var a = []; var i = 0; while (true) { a[i] = new R(); i++; } }"
        " function fine(){ var a = []; for (var i = 0; i < 1000; i++) { a[i] = \"\" + i; } return a.length; } }");
    for (const char* method : {"doubling", "appending", "field", "pushing", "indexing", "records", "instances"})
        EXPECT_NE(limitError(method).find("脚本运行超出内存上限"), std::string::npos) << method;
    // Each entry has a fresh budget, and a run within it ends normally.
    EXPECT_EQ(Script::New("R")->callMethod("fine", {}).toNumber(), 1000);
}

TEST_F(ClassScriptLimitsTest, aRunawayLoopEndsWithinItsFrameTime) {
    // A clock that moves a millisecond each time it is read.
    double now = 0;
    int reads = 0;
    // Time advances only when the engine asks for it, so the test does not depend on real speed.
    // With 1 ms per reading, the number of readings also tells how much time the run was given.
    ScriptHost::instance().setClock([&] {
        ++reads;
        return now += 1;
    });
    ScriptLimits limits;
    limits.steps = std::int64_t(1) << 40;
    // One frame at 30 per second, about 33.3 ms. Counted from the first reading, that is passed
    // after some 34 more, so a bound of 40 on reads shows that the run stops soon after its time
    // is up.
    limits.callMillis = 1000.0 / 30;
    ScriptHost::instance().setLimits(limits);
    Script::LoadFromString(
        "class R{ function spin(){ var i = 0; while (true) { i++; } }"
        " function deep(n){ return deep(n + 1); } function quick(){ return 7; } }");
    EXPECT_NE(limitError("spin").find("脚本运行超出时间上限"), std::string::npos);
    // The clock is read at the entry and then every few thousand steps.
    EXPECT_LE(reads, 40);
    // The clock has moved past the first run's bound and is not set back, so quick succeeds only
    // if time is counted from its own entry.
    EXPECT_EQ(Script::New("R")->callMethod("quick", {}).toNumber(), 7);
    // Without a time bound the step budget ends the loop.
    limits.callMillis = 0;
    limits.steps = 100000;
    ScriptHost::instance().setLimits(limits);
    EXPECT_NE(limitError("spin").find("脚本运行超出步数上限"), std::string::npos);
    // Only the error type is checked here, as the recursion may meet either the call depth or the
    // step budget first.
    EXPECT_THROW(Script::New("R")->callMethod("deep", std::vector<Value>{Value(0)}), parser::ScriptLimitError);
}

// Shortcuts in how the engine runs common statements must not change results. The rows therefore
// sit at the edges of such shortcuts: values that leave the int range, operands with side effects,
// reads past an array's end and names that differ only in their last characters.
TEST_F(ClassScriptLimitsTest, theFastWaysKeepTheLanguageRules) {
    // Some results need working out. s = s + s++ with s = 1 adds 1 and the old value 1, giving 2.
    // The loop over the replaced array adds 1, then 20, then 30, which is 51. The five nested
    // loops run their body 32 times, adding 1 each time and 10 more in the 16 turns where g is 0:
    // 32 + 160 = 192. A local holding null does not hide a field of the same name, so that row
    // reads 5.
    const RunResult rules[] = {
        // texts grown in place, also from themselves
        {"class T{ function run(){ var s = \"ab\"; s = s + s; s = s + s + \"!\"; return s; } }", "abababab!"},
        {"class T{ function run(){ var s = \"x\"; var n = 1; s = s + n + \",\"; s += n + 1; return s; } }", "x1,2"},
        {"class T{ function run(){ var s = 1; s = s + 2 + \"a\"; s += 1; return s; } }", "3a1"},
        // s = s + x runs as s += x only where x cannot change s
        {"class T{ function g(){ return \"b\"; } function run(){ var t = \"a\"; t = t + g(); var n = 5; var b = g(); n = n - b.length;"
         " var s = 1; s = s + s++; return t + n + s; } }",
         "ab42"},
        // a local holding null passes the read on to the field
        {"class T{ var v = 5; function run(){ var v = null; return v; } }", "5"},
        {"class T{ var n = 1; function run(){ n = n + 1; n += 2; n++; return n; } }", "5"},
        // array elements: compound, past the end, null read as undefined
        {"class T{ function run(){ var a = [1, 2]; a[1] += 5; a[3] = 7; return a.join(\"-\"); } }", "1-7--7"},
        {"class T{ function run(){ var a = [null, 0]; var k = \"\" + a[0] + a[5] + a[1]; return k; } }",
         "undefinedundefined0"},
        {"class T{ function run(){ var a = \"hey\"; return a[1] + a.length; } }", "e3"},
        // counters that are not ints, and ints that leave the int range
        {"class T{ function run(){ var s = \"\"; for (var i = 0.5; i < 3; i++) { s += i; } return s; } }", "0.51.52.5"},
        {"class T{ function run(){ var i = 2147483647; i++; var j = -2147483648; j--; return i + \",\" + j; } }",
         "2147483648,-2147483649"},
        {"class T{ function run(){ var s = \"\"; for (var i = 3; i > 0; i--) { if (i == 2) { continue; } s += i; } return s; } }",
         "31"},
        {"class T{ function run(){ var n = 3; var c = 0; for (var i = 0; i < n; i++) { n = null; c++; } return c; } }", "1"},
        // loops nested deeper than the instance keeps jump states for inline
        {"class T{ function run(){ var c = 0; for (var a = 0; a < 2; a++) { for (var b = 0; b < 2; b++) {"
         " for (var e = 0; e < 2; e++) { for (var f = 0; f < 2; f++) { for (var g = 0; g < 2; g++) {"
         " while (true) { c++; break; } if (g == 1) { continue; } c += 10; } } } } } return c; } }",
         "192"},
        // records and instances held by locals
        {"class T{ function run(){ var p = {x: 1, y: 2}; var q = new P(4); return p.x + p.y + q.base + q.twice(); } }",
         "3118"},
        // a method value in a field: the one-parameter form logs a failure and gives undefined
        {"class T{ var h; function bad(x){ nothing.go(); } function run(){ h = bad; return h(1) + \"\"; } }", "undefined"},
        {"class T{ var h; var k = 3; function add(x){ return x + k; } function run(){ h = add; return h(1) + h(2); } }", "9"},
        // fields found by their names: names that share their first 8 or 16
        // bytes, names of every length up to past 16, a prefix of another
        {"class T{ var abcdefgh1 = 1; var abcdefgh2 = 2; var abcdefghijklmnop = 3; var abcdefghijklmnoq = 4;"
         " var abcdefghijklmnopq = 5; var abcdefghijklmnopr = 6; var a = 7; var ab = 8; var abcdefgh = 9;"
         " function run(){ return abcdefgh1 + \",\" + abcdefgh2 + \",\" + abcdefghijklmnop + \",\" + abcdefghijklmnoq"
         " + \",\" + abcdefghijklmnopq + \",\" + abcdefghijklmnopr + \",\" + a + ab + abcdefgh; } }",
         "1,2,3,4,5,6,789"},
        // a local sum of elements: past the int range and back, past the
        // array's end, by an index that is no int, over an array replaced
        // inside the loop
        {"class T{ function run(){ var a = [2147483647, 1, -5]; var s = 0; for (var j = 0; j < 3; j++) { s += a[j]; }"
         " return s; } }",
         "2147483643"},
        {"class T{ function run(){ var a = [1, 2]; var s = 0; for (var j = 0; j < 3; j++) { s = s + a[j]; } return s; } }",
         "NaN"},
        {"class T{ function run(){ var a = [5, 6]; var k = \"1\"; var h = 0.5; var s = 0; s += a[k]; s = s + a[h]; return s; } }",
         "NaN"},
        {"class T{ function run(){ var a = [5, 6]; var k = \"1\"; var s = 0; s += a[k]; return s; } }", "6"},
        {"class T{ function run(){ var a = [1, 2, 3]; var s = 0; for (var j = 0; j < 3; j++) { s += a[j]; a = [10, 20, 30]; }"
         " return s; } }",
         "51"},
        // loops that end by a return or a break deep in their body, and one
        // whose body has neither
        {"class T{ function run(){ for (var i = 0; i < 5; i++) { if (i == 3) { return i; } } return -1; } }", "3"},
        {"class T{ function run(){ var i = 0; for (i = 0; i < 9; i++) { if (i == 4) { break; } } return i; } }", "4"},
        {"class T{ function run(){ var n = 0; var i = 0; while (i < 6) { i++; if (i % 2 == 0) { continue; } n += i; } return n; } }",
         "9"},
        {"class T{ function run(){ var f = []; for (var i = 0; i < 8; i++) { f[i] = true; } var c = 0;"
         " for (var p = 2; p < 8; p++) { if (f[p]) { c++; for (var k = p + p; k < 8; k += p) { f[k] = false; } } } return c; } }",
         "4"},
    };
    // The row using P needs it loaded first: 1 + 2 is 3, joined with "11" and then with twice() =
    // 8, which gives "3118".
    Script::LoadFromString("class P{ var base = \"11\"; var k; function P(x){ k = x; } function twice(){ return k * 2; } }");
    expectRunResults(rules);
    // Two instances whose backing objects lay the field out differently.
    Script::LoadFromString(
        "class Q{ var a = 1; var b = 2; function swap(){ _super = {z: 0, y: 0}; } function getB(){ return b; } }");
    // Both instances run the same parsed getB, but after swap the fields of q2 sit on another
    // backing object. A position found for b in one instance must not be used for the other.
    auto q1 = Script::New("Q");
    auto q2 = Script::New("Q");
    q2->callMethod("swap", {});
    q2->setProperty("b", Value(9));
    // Reading q1, then q2, then q1 again changes the layout between calls in both directions, so a
    // position remembered from the previous call would show up as a wrong value.
    EXPECT_EQ(q1->callMethod("getB", {}).toNumber(), 2);
    EXPECT_EQ(q2->callMethod("getB", {}).toNumber(), 9);
    EXPECT_EQ(q1->callMethod("getB", {}).toNumber(), 2);
    // A variadic method value passes its error on.
    Script::LoadFromString("class V{ var h; function bad(a, b){ nothing.go(); } function run(){ h = bad; h(1, 2); } }");
    // The counterpart to the row where h(1) gives "undefined": bad now has two parameters, so its
    // error comes out through the call of h and through run.
    EXPECT_THROW(Script::New("V")->callMethod("run", {}), pf::ScriptError);
}

}  // namespace
