// The coroutine language's parser and code generator: the code shapes the
// machine relies on, constant folding and the syntax errors with their texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoroutineTestSupport.h"

using script_test::cellTexts;
using script_test::compile;
using script_test::syntaxError;
using Texts = std::vector<std::string>;

namespace {

// The literal an expression folds to: compiled as x = (expression); the
// value cell of the SET is the folded literal when folding happened.
std::string foldedValue(const std::string& expression) {
    Texts cells = cellTexts(compile("x = " + expression + ";"));
    if (cells.size() != 5 || cells[1] != "SET") return "not folded";
    return cells[3];
}

}  // namespace

TEST(ParserTest, assignmentOfASumGivesTheTwelveCells) {
    EXPECT_EQ(cellTexts(compile("x = a + 1;")),
              (Texts{"_", "GET", "'a", "5", "ADD", "_", "=1", "10", "SET", "'x", "_", "0"}));
}

TEST(ParserTest, aDiscardedCallResultGoesToTheSink) {
    EXPECT_EQ(cellTexts(compile("f();")), (Texts{"_", "CALL", "'f", "0", "0"}));
}

TEST(ParserTest, constantsFoldAsTheMachineComputes) {
    struct Case {
        std::string expression, folded;
    };
    const Case cases[] = {
        {"1 + 2 * 3", "=7"},           {"\"a\" + 1", "=a1"},
        {"-1 + 2", "=1"},              {"typeof null", "=object"},
        {"typeof typeof 5", "=string"}, {"+\"s\"", "=s"},
        {"1 / 0", "=Infinity"},         {"\"1\" == 1", "=true"},
        {"\"1\" === 1", "=false"},      {"~5", "=-6"},
        {"!0", "=true"},                {"-1 >>> 28", "=15"},
        {"1 << 31", "=-2147483648"},    {"7 % -3", "=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(foldedValue(c.expression), c.folded) << c.expression;
    EXPECT_EQ(foldedValue("x * 1 + 2"), "not folded");
    EXPECT_EQ(foldedValue("x + 1 + 2"), "not folded");
}

TEST(ParserTest, aConditionalWritesBothBranchesIntoOneCell) {
    Texts cells = cellTexts(compile("y = c ? 1 : 2;"));
    // GET c; IF; LIT 1 r; JMP; LIT 2 r; SET y
    ASSERT_EQ(cells.size(), 19u);
    EXPECT_EQ(cells[4], "IF");
    EXPECT_EQ(cells[7], "LIT");
    EXPECT_EQ(cells[10], "JMP");
    EXPECT_EQ(cells[12], "LIT");
    EXPECT_EQ(cells[9], "17");
    EXPECT_EQ(cells[14], "17");
    EXPECT_EQ(cells[15], "SET");
}

TEST(ParserTest, localNamesUseTheFrameForms) {
    Texts cells = cellTexts(compile("function f(a){ var v = v; function g(){} g(); with (a) { g(); } return a; }"));
    auto has = [&](const Texts& sequence) { return std::search(cells.begin(), cells.end(), sequence.begin(), sequence.end()) != cells.end(); };
    EXPECT_TRUE(has({"ARG", "0", "'a"}));
    // A first var v = v reads the right-hand v by search.
    EXPECT_TRUE(has({"GET", "'v"}));
    EXPECT_TRUE(has({"SETL", "'v"}));
    EXPECT_TRUE(has({"CALLL", "'g"}));
    // Inside a with body the same call searches.
    EXPECT_TRUE(has({"CALL", "'g"}));
    EXPECT_TRUE(has({"GETL", "'a"}));
}

TEST(ParserTest, syntaxErrorsCarryLineMessageTokenAndLineText) {
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {"", "Parser [causeSyntaxError] on line 1 SourceElement found an unexpected token (end of text) "},
        {"}", "Parser [causeSyntaxError] on line 1 SourceElement found an unexpected token (}) }"},
        {"function (){}", "Parser [causeSyntaxError] on line 1 function name not found in function declaration (() function (){}"},
        {"{ function f(){} }", "Parser [causeSyntaxError] on line 1 Functions are not defined in statements (function) { function f(){} }"},
        {"{ x; function f(){} }", "Parser [causeSyntaxError] on line 1 '}' not found in block (function) { x; function f(){} }"},
        {"if (a) function f(){}", "Parser [causeSyntaxError] on line 1 Functions are not defined in statements (function) if (a) function f(){}"},
        {"for (var a = 1, b = 2; ;) ;", "Parser [causeSyntaxError] on line 1 ';' not found in for statement (,) for (var a = 1, b = 2; ;) ;"},
        {"for (var k in o) ;", "Parser [causeSyntaxError] on line 1 ';' not found in for statement (identifier) for (var k in o) ;"},
        {"break;", "Parser [causeSyntaxError] on line 1 break cannot be used here (;) break;"},
        {"while (1) { f = function(){ continue; }; }", "Parser [causeSyntaxError] on line 1 continue cannot be used here (;) while (1) { f = function(){ continue; }; }"},
        {"return 1;", "Parser [causeSyntaxError] on line 1 return is only used in functions or coroutines (return) return 1;"},
        {"function f(){ yield; }", "Parser [causeSyntaxError] on line 1 yield statement can only be used in a coroutine (;) function f(){ yield; }"},
        {"yield 1;", "Parser [causeSyntaxError] on line 1 ';' not found in yield statement (number) yield 1;"},
        {"1 = 2;", "Parser [causeSyntaxError] on line 1 L-value must be a variable or property (number) 1 = 2;"},
        {"a + b = c;", "Parser [causeSyntaxError] on line 1 L-value must be a variable or property (identifier) a + b = c;"},
        {"++5;", "Parser [causeSyntaxError] on line 1 L-value must be a variable or property (;) ++5;"},
        {"f()++;", "Parser [causeSyntaxError] on line 1 L-value must be a variable or property (++) f()++;"},
        {"f().x;", "Parser [causeSyntaxError] on line 1 ';' not found in expression statement (.) f().x;"},
        {"o.default;", "Parser [causeSyntaxError] on line 1 '.' not found in property access (default) o.default;"},
        {"o.Loop;", "Parser [causeSyntaxError] on line 1 '.' not found in property access (loop) o.Loop;"},
        {"x = {a: 1,};", "Parser [causeSyntaxError] on line 1 unexpected token in property name (}) x = {a: 1,};"},
        {"f(1,);", "Parser [causeSyntaxError] on line 1 unexpected token ()) f(1,);"},
        {"x = 1;\ny = (2;", "Parser [causeSyntaxError] on line 2 matching ')' not found in expression (;) y = (2;"},
        {"switch (x) { x; }", "Parser [causeSyntaxError] on line 1 '}' not found in switch-case statement (identifier) switch (x) { x; }"},
        {"switch (x) { default: default: }", "Parser [causeSyntaxError] on line 1 '}' not found in switch-case statement (default) switch (x) { default: default: }"},
        {"a ? b c;", "Parser [causeSyntaxError] on line 1 ':' not found in ?: statement (identifier) a ? b c;"},
        {"{ x;", "Parser [causeSyntaxError] on line 1 '}' not found in block (end of text) { x;"},
    };
    for (const Case& c : cases) EXPECT_EQ(syntaxError(c.text), c.message) << c.text;
}

TEST(ParserTest, whatCompiles) {
    const char* texts[] = {
        "x = 1; } and the rest is not read",
        "yield;",
        "suspend;",
        "x = new C().x;",
        "f(1)(2);",
        "o[\"default\"] = 1;",
        "x = [1,,2]; y = [,1]; z = [1,]; w = [1,,]; v = [,];",
        "coroutine c(){ yield; return 1; }",
        "x = (1, 2);",
        "o.m = (1, 2);",
        "a = b = 3;",
        "x = a ? b : c ? d : e;",
        "function f(){} function g(){ return 1; }",
        "o[k]++; ++o.p; o.p += 1; o[k] -= 2; v *= 3;",
        "do x++; while (x < 3) ;",
    };
    for (const char* text : texts) EXPECT_EQ(syntaxError(text), "") << text;
}

TEST(ParserTest, deepNestingEndsInASyntaxError) {
    auto repeat = [](std::string_view part, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += part;
        return out;
    };
    struct Case {
        std::string text;
    };
    // One case per rule that can call itself, each nested far past what the
    // parser accepts.
    const int n = 100000;
    const Case cases[] = {
        {"x = " + repeat("(", n) + "1" + repeat(")", n) + ";"},                          // primary, expression
        {"x = " + repeat("[", n) + repeat("]", n) + ";"},                                // array literal
        {"x = " + repeat("{a: ", n) + "1" + repeat("}", n) + ";"},                       // object literal
        {"x = " + repeat("f(", n) + repeat(")", n) + ";"},                               // call, arguments
        {"x = " + repeat("a[", n) + "0" + repeat("]", n) + ";"},                         // member
        {"x = " + repeat("new ", n) + "C;"},                                             // member after new
        {"x = " + repeat("!", n) + "y;"},                                                // unary
        {"x = " + repeat("a ? ", n) + "1" + repeat(" : 2", n) + ";"},                    // conditional, true side
        {"x = " + repeat("a ? 1 : ", n) + "2;"},                                         // conditional, false side
        {repeat("x = ", n) + "1;"},                                                      // assignment
        {repeat("x += ", n) + "1;"},                                                     // compound assignment
        {"x = " + repeat("a || (", n) + "b" + repeat(")", n) + ";"},                     // logical or
        {"x = " + repeat("a && (", n) + "b" + repeat(")", n) + ";"},                     // logical and
        {"x = " + repeat("a + (", n) + "b" + repeat(")", n) + ";"},                      // binary levels
        {"x = " + repeat("a++ + (", n) + "b" + repeat(")", n) + ";"},                    // postfix
        {"x = " + repeat("(1, ", n) + "2" + repeat(")", n) + ";"},                       // comma
        {"x = " + repeat("function(){ return ", n) + "1" + repeat("; }", n) + ";"},      // function expression
        {repeat("function f(){ ", n) + repeat("} ", n)},                                 // declaration, body
        {repeat("coroutine c(){ ", n) + repeat("} ", n)},                                // coroutine declaration
        {repeat("{ ", n) + repeat("} ", n)},                                             // block, statement
        {repeat("if (a) ", n) + "x = 1;"},                                               // if
        {repeat("if (a) ; else ", n) + "x = 1;"},                                        // else
        {repeat("for (;;) ", n) + "x = 1;"},                                             // for
        {repeat("while (a) ", n) + "x = 1;"},                                            // while
        {repeat("do ", n) + "x = 1;" + repeat(" while (a)", n)},                         // do
        {repeat("loop ", n) + "x = 1;"},                                                 // loop
        {repeat("with (o) ", n) + "x = 1;"},                                             // with
        {repeat("switch (a) { case 1: ", n) + repeat("}", n)},                           // switch, case
        {repeat("switch (a) { default: ", n) + repeat("}", n)},                          // default clause
        {"function f(){ " + repeat("return function(){ ", n) + repeat("}; ", n) + "}"},  // return
        {repeat("var v = function(){ ", n) + repeat("}; ", n)},                          // var
        {repeat("x = function(){ ", n) + repeat("}; ", n)},                              // expression statement
    };
    for (const Case& c : cases)
        EXPECT_NE(syntaxError(c.text).find("nesting too deep"), std::string::npos) << c.text.substr(0, 40);
    // Nesting that scripts write compiles.
    EXPECT_EQ(syntaxError("x = " + repeat("(", 40) + "1" + repeat(")", 40) + ";"), "");
    EXPECT_EQ(syntaxError("x = " + repeat("f(", 30) + repeat(")", 30) + ";"), "");
    EXPECT_EQ(syntaxError(repeat("if (a) { ", 30) + "x = 1;" + repeat(" }", 30)), "");
    EXPECT_EQ(syntaxError("x = " + repeat("a ? 1 : ", 30) + "2;"), "");
    EXPECT_EQ(syntaxError(repeat("x = ", 30) + "1;"), "");
    EXPECT_EQ(syntaxError(repeat("function f(){ ", 20) + repeat("} ", 20)), "");
}
