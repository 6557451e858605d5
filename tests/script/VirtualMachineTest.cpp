// The virtual machine on compiled programs: values and calls, recursion,
// coroutines, host suspension, the step budget and the faults it mends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoroutineTestSupport.h"
#include "core/CoreHooks.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ScriptError.h"
#include "script/ScriptHost.h"

using script_test::load;

namespace {

class VirtualMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures this fixture, so TearDown must clear it before the fixture is
        // destroyed. Tests search the collected lines for a message the machine traces.
        CoreHooks::trace = [this](const std::string& line) { lines.push_back(line); };
    }
    void TearDown() override {
        CoreHooks::trace = nullptr;
        ScriptHost::instance().setLimits(ScriptLimits{});
    }
    // Runs the program in the fixture's own machine and reads one global afterwards. A second call
    // in the same test therefore also shows that the machine still works after the first, even
    // when the first one threw.
    pf::Value run(const std::string& program, const std::string& global = "r") {
        load(vm, program);
        return vm.getGlobal(global);
    }

    VirtualMachine vm;
    std::vector<std::string> lines;
};

TEST_F(VirtualMachineTest, programsComputeTheirValues) {
    struct Case {
        std::string program;
        pf::Value expected;
    };
    // Several rows pin rules that are easy to break. Each comma in an array literal counts a hole,
    // so [1,,] has length 3, but [1,] has length 1. With a repeated key the first value stays. A
    // switch compares strictly, so "1" passes over case 1 and takes case "1". A default in the
    // middle is entered only when no case matches and then falls through: x = 9 gives "d" and then
    // "2". In the postfix row r takes the old 5 while o.p becomes 6, so r is 5 * 10 + 6 = 56.
    const Case cases[] = {
        {"r = 1 + 2 * 3;", 7},
        {"a = 2; r = a * a + 1;", 5},
        {"r = \"n\" + 1 + 2;", "n12"},
        {"a = 1; r = a + \"x\";", "1x"},
        {"a = 0; b = \"x\"; r = a || b;", "x"},
        {"a = 0; b = \"x\"; r = a && b;", 0},
        {"x = (1, 2); r = x;", 2},
        {"o = {}; o.m = (1, 2); r = o.m;", 2},
        {"a = b = 3; r = a + b;", 6},
        {"function f(){ return 1; } function g(){ return 2; } r = (f(), g());", 2},
        {"a = 0; r = a ? 1 : a ? 2 : 3;", 3},
        {"o = {p: 1}; k = \"p\"; o[k]++; ++o.p; r = o.p;", 3},
        {"o = {p: 5}; k = \"p\"; r = o[k]++; r = r * 10 + o.p;", 56},
        {"v = 2; v *= 3; v -= 1; r = v;", 5},
        {"o = {q: 1}; o.q += 4; k = \"q\"; o[k] *= 2; r = o.q;", 10},
        {"a = [1,,2]; r = a.length;", 3},
        {"a = [1,,]; r = a.length;", 3},
        {"a = [,]; r = a.length;", 2},
        {"a = [1,]; r = a.length;", 1},
        {"b = {c: 1}; a = [10, 20]; r = a[b.c];", 20},
        {"o = {a: 1, a: 2}; r = o.a;", 1},
        {"r = typeof nowhere;", "undefined"},
        {"x = 5; r = typeof typeof x;", "string"},
        {"i = 0; r = 0; while (i < 5) { i++; if (i == 3) continue; r += i; }", 12},
        {"r = 0; for (var i = 0; i < 10; i++) { if (i == 4) break; r += i; }", 6},
        {"r = 0; do r++; while (r < 3)", 3},
        {"r = 0; loop { r++; if (r == 7) break; }", 7},
        {"x = \"1\"; r = 0; switch (x) { case 1: r = 1; break; case \"1\": r = 2; break; }", 2},
        {"x = 3; r = \"\"; switch (x) { default: r += \"d\"; case 3: r += \"3\"; case 4: r += \"4\"; break; case 5: r += \"5\"; }",
         "34"},
        {"x = 9; r = \"\"; switch (x) { case 1: r += \"1\"; default: r += \"d\"; case 2: r += \"2\"; }", "d2"},
        {"s = \"abc\"; r = s.length + s.charAt(1);", "3b"},
        {"a = [3, 1]; a.push(4); r = a.join(\"-\");", "3-1-4"},
        {"r = Math.floor(2.7) + Math.max(1, 5);", 7},
        {"o = {x: 1}; with (o) { x = 5; } r = o.x;", 5},
        {"o = {}; r = delete o.a; o.a = 1; r = delete o.a;", true},
        {"function f(){} r = f();", pf::Value::undefined()},
        {"function f(){ if (1) return 1; else return 2; } r = f();", 1},
    };
    for (const Case& c : cases) {
        // A new machine for each row keeps names such as a, o and r from carrying over from the
        // program before.
        VirtualMachine fresh;
        fresh.installRuntimeGlobals();
        load(fresh, c.program);
        EXPECT_TRUE(strictEquals(fresh.getGlobal("r"), c.expected) || looseEquals(fresh.getGlobal("r"), c.expected))
            << c.program << " gave " << fresh.getGlobal("r").toString();
    }
}

// A counted loop's step tests the loop's condition itself when that compares
// the counter; whatever the body does to the counter, the bound or the
// array, the loop runs as the same loop written the other way round.
TEST_F(VirtualMachineTest, aLoopsStepTestsItsConditionAsTheConditionWould) {
    struct Case {
        std::string fused, plain, expected;
    };
    // The results read "passes:final counter". In the second row m grows from 4 to 6 during pass i
    // = 1, so a bound read once at the start would give 4:4 instead of 6:6. In the row that ends
    // at 9:3 the counter goes from -5 to 3, which is nine passes, and the break skips the last
    // increment. The array row grows a from 1 to 5 elements while it runs, and the last row swaps
    // the array for a text of length 4, so the length must be read anew in each test.
    const Case cases[] = {
        {"for (i = 0; i < 5; i++) { n++; if (i == 1) i = \"3\"; }",
         "for (i = 0; 5 > i; i++) { n++; if (i == 1) i = \"3\"; }", ""},
        {"for (i = 0; i < m; i++) { n++; if (i == 1) m = 6; }", "for (i = 0; m > i; i++) { n++; if (i == 1) m = 6; }",
         "6:6"},
        {"m = \"3\"; for (i = 0; i <= m; i++) n++;", "m = \"3\"; for (i = 0; m >= i; i++) n++;", "4:4"},
        {"m = -10; for (i = -5; i > m; i++) { n++; if (i > 2) break; }",
         "m = -10; for (i = -5; m < i; i++) { n++; if (i > 2) break; }", "9:3"},
        {"m = -10; for (i = -5; i >= m; i++) { n++; if (i > 0) break; }",
         "m = -10; for (i = -5; m <= i; i++) { n++; if (i > 0) break; }", "7:1"},
        {"for (i = 0; i < 6; i++) { if (i % 2) continue; n++; }", "for (i = 0; 6 > i; i++) { if (i % 2) continue; n++; }",
         "3:6"},
        {"for (i = 0; i < a.length; i++) { if (a.length < 5) a.push(i); n++; }",
         "for (i = 0; a.length > i; i++) { if (a.length < 5) a.push(i); n++; }", "5:5"},
        {"for (i = 0; i < a.length; i++) { n++; if (i == 0) a = \"abcd\"; }",
         "for (i = 0; a.length > i; i++) { n++; if (i == 0) a = \"abcd\"; }", "4:4"},
    };
    for (const Case& c : cases) {
        std::string results[2];
        // Pass 0 runs the form with the counter on the left and pass 1 the mirrored one. Both get
        // the same locals, declared inside a function.
        for (int k = 0; k < 2; ++k) {
            VirtualMachine fresh;
            load(fresh, "function f(){ var n = 0; var i; var m = 4; var a = [1]; " + (k ? c.plain : c.fused) +
                            " return n + \":\" + i; } r = f();");
            results[k] = fresh.getGlobal("r").toString();
        }
        EXPECT_EQ(results[0], results[1]) << c.fused;
        // A row with an empty expectation asks only that both forms agree.
        if (!c.expected.empty()) {
            EXPECT_EQ(results[0], c.expected) << c.fused;
        }
    }
}

// Inside function bodies member reads join the addition, comparison or test
// that takes them, and sums the jump after them; each with values that are
// no numbers too.
TEST_F(VirtualMachineTest, memberReadsAndSumsJoinedToTheirUseKeepTheirMeaning) {
    struct Case {
        std::string body;
        pf::Value expected;
    };
    // Some rows are worth tracing. With k = "1" the step i + k joins texts: i goes 0, "01", "011";
    // "01" compares as 1 and passes, "011" compares as 11 and stops, giving 2:011. Doubling j from
    // 1 passes for 1, 2, 4, 8, 16, 32 and 64, so n is 7 and j ends at 128. A missing o.n is
    // undefined, and 0 < undefined is false, so that body does not run. Writing a[5] after three
    // elements makes the length 6, and a[2] and a[5] then join as "4" and "1".
    const Case cases[] = {
        {"var a = [\"x\", 2, true]; var s = \"\"; for (var i = 0; i < a.length; i++) s = s + a[i]; return s;",
         "x2true"},
        {"var a = [1, 2, 3]; var s = 0; for (var i = 0; a.length > i; i++) s = a[i] + s; return s;", 6},
        {"var o = {n: \"3\"}; var c = 0; for (var i = 0; i < o.n; i++) c++; return c;", 3},
        {"var o = {}; var c = 0; for (var i = 0; i < o.n; i++) c++; return c;", 0},
        {"var o = {n: 2}; return (o.n == \"2\") + \":\" + (o.n === \"2\") + \":\" + (o.m != null);", "true:false:false"},
        {"var f = [0, \"\", null, {}, \"a\", 1]; var r = \"\"; for (var i = 0; i < f.length; i++) if (f[i]) r = r + i; return r;",
         "345"},
        {"var o = {s: \"a\"}; var r = \"\"; if (!o.s) r = \"none\"; else r = o.s + 1; return r;", "a1"},
        {"var o = {v: 1, m: function(x){ this.v = this.v + x; }}; o.m(2); o.m(\"z\"); return o.v;", "3z"},
        {"var s = \"\"; for (var t = \"a\"; t.length < 4; t = t + \"b\") s = s + t; return s;", "aababb"},
        {"var j = 0; var n = 0; for (j = 1; j < 100; j = j + j) n++; return n + \":\" + j;", "7:128"},
        {"var k = \"1\"; var n = 0; for (var i = 0; i < 3; i = i + k) n++; return n + \":\" + i;", "2:011"},
        {"var s = \"abc\"; var o = {length: 2}; var n = 0; for (var i = 0; i < s.length; i++) n++;"
         " for (var i = 0; i < o.length; i++) n++; return n;", 5},
        {"var a = []; for (var i = 0; i < 3; i++) a[i] = i * 2; a[5] = 1; return a.length + \":\" + a[2] + a[5];",
         "6:41"},
        // Numbers joined to texts: whole ones, -0, fractions, past 2^53, huge, NaN
        {"var z = 0; z = -z; var big = 9007199254740993; var huge = 1000000 * 1000000 * 1000000 * 1000; return \"a\" + 5 + \",\" + z + \",\" + (-42) + \",\" + 1.5 + \",\""
         " + big + \",\" + 123456789012 + \",\" + huge + \",\" + (0 / 0) + \",\" + (1 / 0) + \",\" + (z + \"b\");",
         "a5,0,-42,1.5,9007199254740992,123456789012,1e+21,NaN,Infinity,0b"},
        {"var n = 7; var o = {}; return (n + \"\") + (n * 0.25 + \"\") + [1.5, 2, -3].join(\"/\");", "71.751.5/2/-3"},
        // Element reads by numbers that name no element: -0 names the first
        {"var a = [1, 2, 3]; var z = 0; z = -z; var big = 1000000 * 1000000 * 100000000; var four = 4294967296;"
         " return a[z] + \",\" + a[0.5] + \",\" + a[-1] + \",\" + a[0 / 0] + \",\" + a[big] + \",\" + a[four] + \",\" + a[3]"
         " + \",\" + a[\"1\"];",
         "1,undefined,undefined,undefined,undefined,undefined,undefined,2"},
        {"var a = []; var s = 0; for (var i = 0; i < 5; i++) a[i] = i; a[a.length] = 10; for (var i = 0; i < a.length; i++)"
         " s = s + a[i]; return s + \":\" + a.length;",
         "20:6"},
        // The length of texts in 16-bit units, also in a loop's test
        {"var s = \"h\xc3\xa9llo\"; var t = \"\xf0\x9f\x98\x80\"; var n = 0; for (var i = 0; i < s.length; i++) n++;"
         " return n + \":\" + t.length + \":\" + \"\".length;",
         "5:2:0"},
        // One argument taken from a local's slot, set or not.
        {"var h = {g: function(x){ return x === undefined; }}; var y; return h.g(y);", true},
        {"var h = {g: function(x){ return x * 2; }}; var y = 4; return h.g(y) + h.g(1);", 10},
    };
    for (const Case& c : cases) {
        VirtualMachine fresh;
        load(fresh, "function f(){ " + c.body + " } r = f();");
        EXPECT_TRUE(strictEquals(fresh.getGlobal("r"), c.expected) || looseEquals(fresh.getGlobal("r"), c.expected))
            << c.body << " gave " << fresh.getGlobal("r").toString();
    }
    // A local that was declared but not set must reach the callee as undefined, also when the
    // argument is taken straight from its slot.
    EXPECT_EQ(run("function g(x){ return typeof x; } function f(){ var y; return g(y); } r = f();").toString(),
              "undefined");
    VirtualMachine fresh;
    // A member read of null must still throw when it is joined to what uses it: here to an if
    // test, a loop's comparison and an addition. The same machine takes all three programs, so
    // each failure must leave it fit for the next.
    EXPECT_THROW(load(fresh, "function f(){ var o = null; if (o.x) return 1; return 2; } r = f();"), pf::ScriptError);
    EXPECT_THROW(load(fresh, "function f(){ var o = null; for (var i = 0; i < o.n; i++) ; } r = f();"), pf::ScriptError);
    EXPECT_THROW(load(fresh, "function f(){ var o = null; return 1 + o.n; } r = f();"), pf::ScriptError);
}

// In n * fact(n - 1) the left operand waits while the callee runs the same code. If activations
// shared operand storage, the inner calls would overwrite it and 10! would not come out as
// 3628800. In fib the first call's result waits in the same way for the second.
TEST_F(VirtualMachineTest, recursionKeepsEachActivationsOperands) {
    EXPECT_EQ(run("function fact(n){ if (n < 2) return 1; return n * fact(n - 1); } r = fact(10);").toNumber(), 3628800);
    EXPECT_EQ(run("function fib(n){ if (n < 2) return n; return fib(n - 1) + fib(n - 2); } r = fib(20);").toNumber(), 6765);
}

TEST_F(VirtualMachineTest, newMakesANewObjectWithTheConstructorsPrototype) {
    // The property k is put on the prototype after b was made, and b.k still finds 7, so objects
    // refer to the prototype and do not copy it. Two objects from one constructor are not equal,
    // because objects compare by identity.
    load(vm, "function P(x){ this.x = x; } a = new P(1); b = new P(2); r = a.x + b.x; same = a == b;"
             "isP = a instanceof P; P.prototype.k = 7; k = b.k;");
    EXPECT_EQ(vm.getGlobal("r").toNumber(), 3);
    EXPECT_EQ(vm.getGlobal("same"), pf::Value(false));
    EXPECT_EQ(vm.getGlobal("isP"), pf::Value(true));
    EXPECT_EQ(vm.getGlobal("k").toNumber(), 7);
    // A constructor that returns an object gives that object.
    EXPECT_EQ(run("function Q(){ return {z: 9}; } r = new Q().z;").toNumber(), 9);
}

TEST_F(VirtualMachineTest, aTopLevelYieldSuspendsTheProgram) {
    // The code is compiled and set by hand because load would already run it up to the yield, and
    // the results of both execute calls are wanted. True means the program is suspended, false
    // that it has ended.
    vm.setByteCode(script_test::compile("a = 1; yield; a = 2;", &vm));
    EXPECT_TRUE(vm.execute());
    EXPECT_EQ(vm.getGlobal("a").toNumber(), 1);
    // The saved position is checked exactly, so a change to the cells compiled for the statements
    // before the yield can move it.
    EXPECT_EQ(vm.programCounter, 6);
    EXPECT_FALSE(vm.execute());
    EXPECT_EQ(vm.getGlobal("a").toNumber(), 2);
}

TEST_F(VirtualMachineTest, aCoroutineYieldsTwiceThenEnds) {
    load(vm, "n = 0; coroutine c(step){ n += step; yield; n += step; yield; n += step; }");
    // Arguments travel as one array value. With step 5, n is 5 at the first yield, 10 at the
    // second and 15 at the end; only the execute that reaches the end returns false.
    EXPECT_TRUE(vm.runCoroutine("c", pf::Value::array({pf::Value(5)})));
    EXPECT_EQ(vm.getGlobal("n").toNumber(), 5);
    EXPECT_TRUE(vm.execute());
    EXPECT_FALSE(vm.execute());
    EXPECT_EQ(vm.getGlobal("n").toNumber(), 15);
    // The frame of before is current again: top-level names are globals.
    EXPECT_EQ(vm.getLocal("n").toNumber(), 15);
}

TEST_F(VirtualMachineTest, aCoroutineCalledFromAnotherReturnsIntoItsCaller) {
    load(vm, "coroutine inner(x){ yield; return x * 2; } coroutine outer(){ r = inner(21) + 1; }");
    // The yield in inner suspends the whole chain, with outer halfway through its addition. The
    // next execute goes on inside inner, whose 42 returns into the waiting expression, so r is 42
    // + 1 = 43.
    EXPECT_TRUE(vm.runCoroutine("outer"));
    EXPECT_FALSE(vm.execute());
    EXPECT_EQ(vm.getGlobal("r").toNumber(), 43);
}

TEST_F(VirtualMachineTest, aYieldInsideAFunctionValueDoesNotSuspendIt) {
    load(vm, "coroutine c(){ yield; return 3; } function f(){ return c() + 1; } coroutine main(){ r = f(); }");
    // Between main and c stands the plain function f, which cannot be left halfway. The yield is
    // passed over, c runs on to its return, and the run ends in one go with 3 + 1 = 4.
    EXPECT_FALSE(vm.runCoroutine("main"));
    EXPECT_EQ(vm.getGlobal("r").toNumber(), 4);
}

TEST_F(VirtualMachineTest, aHostCallThatAnswersLaterResumesWithItsValue) {
    VirtualMachine* machine = &vm;
    // The host function asks the machine to suspend and returns a placeholder. The 0 must not
    // reach the script: r stays undefined until execute brings the real answer, and then becomes
    // 41 + 1 = 42 and not 1.
    vm.setGlobal("ask", pf::Value(pf::Fn::variadic([machine](std::span<const pf::Value>) {
        machine->suspend();
        return pf::Value(0);
    })));
    load(vm, "coroutine c(){ r = ask() + 1; }");
    EXPECT_TRUE(vm.runCoroutine("c"));
    EXPECT_TRUE(vm.getGlobal("r").isUndefined());
    EXPECT_FALSE(vm.execute(pf::Value(41)));
    EXPECT_EQ(vm.getGlobal("r").toNumber(), 42);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "updating with returningValue"), lines.end());
}

TEST_F(VirtualMachineTest, aCallOfANameBoundNowhereIsSkippedWithADebugLine) {
    // Only a call of an unbound name is passed over, with the line traced, and the next statement
    // still runs. Calling a bound value that is no function throws, as hostErrorsReachTheCaller
    // checks.
    EXPECT_EQ(run("r = 1; nowhere(); r = 2;").toNumber(), 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR！！func==null！！id=nowhere"), lines.end());
}

TEST_F(VirtualMachineTest, dynamicScopeVariablesAreCopiedIntoACoroutineFrame) {
    // Coroutine c does not declare path; it sees the caller's variable because the name is
    // registered. The array itself is copied, not just the reference to it: the push makes c's
    // copy 3 long, while f still counts 2.
    vm.registeredDynamicScopeVars = {"path"};
    load(vm, "coroutine c(){ path.push(3); n = path.length; } function f(){ var path = [1, 2]; c(); m = path.length; }"
             "coroutine main(){ f(); }");
    vm.runCoroutine("main");
    EXPECT_EQ(vm.getGlobal("n").toNumber(), 3);
    EXPECT_EQ(vm.getGlobal("m").toNumber(), 2);
}

TEST_F(VirtualMachineTest, aCoroutineStartedFromTheTopLevelGetsACopyOfItsDynamicScopeVariables) {
    vm.registeredDynamicScopeVars = {"path", "label"};
    load(vm, "path = [1, 2]; label = \"top\"; coroutine c(){ path.push(3); n = path.length; l = label; }");
    // Here no calling function holds the variables, so they come from the top-level names. The
    // text in label is carried over like the array.
    EXPECT_FALSE(vm.runCoroutine("c"));
    EXPECT_EQ(vm.getGlobal("n").toNumber(), 3);
    EXPECT_EQ(vm.getGlobal("l").toString(), "top");
    EXPECT_EQ(vm.getGlobal("path").length(), 2);  // the top level's array is left alone
}

TEST_F(VirtualMachineTest, setOfAnUnboundNameMakesAGlobalThatEveryFrameFinds) {
    // Neither function declares g, so the assignment in f must create it outside f's frame;
    // otherwise it would be gone when h reads it.
    EXPECT_EQ(run("function f(){ g = 5; } function h(){ return g; } f(); r = h();").toNumber(), 5);
}

TEST_F(VirtualMachineTest, aCoroutineThatNeverYieldsIsStoppedByTheStepBudget) {
    // The first value is the step budget and the second the call depth. The loop makes no calls,
    // so only the steps can end it.
    ScriptHost::instance().setLimits(ScriptLimits{10000, 200});
    load(vm, "coroutine spin(){ loop { x = 1; } }");
    EXPECT_THROW(vm.runCoroutine("spin"), pf::ScriptError);
    // The machine is usable afterwards.
    EXPECT_EQ(run("r = 2;").toNumber(), 2);
}

TEST_F(VirtualMachineTest, deepRecursionFailsWithAScriptError) {
    ScriptHost::instance().setLimits(ScriptLimits{1'000'000, 50});
    EXPECT_THROW(run("function f(n){ return f(n + 1); } f(0);"), pf::ScriptError);
    // g(40) needs 41 nested activations, which fits under the limit of 50 only if the failed run
    // before it gave back all the depth it had used.
    EXPECT_EQ(run("function g(n){ if (n == 0) return 0; return g(n - 1) + 1; } r = g(40);").toNumber(), 40);
}

TEST_F(VirtualMachineTest, functionValuesAreCallableFromTheHost) {
    load(vm, "function twice(x){ return x * 2; }");
    pf::Value twice = vm.getGlobal("twice");
    ASSERT_TRUE(twice.isFunction());
    // The value taken from the machine can be called directly by host code, without going through
    // callGlobal or a name.
    EXPECT_EQ(twice.call(std::vector<pf::Value>{pf::Value(21)}).toNumber(), 42);
    EXPECT_EQ(vm.getGlobal("twice"), twice);  // one host function per script function
}

TEST_F(VirtualMachineTest, breakOutOfAWithLeavesItsScope) {
    // The break jumps out past the normal end of the with block. If o stayed in the scope chain,
    // the last x would read its 1 instead of the global 10.
    EXPECT_EQ(run("o = {x: 1}; x = 10; while (1) { with (o) { break; } } r = x;").toNumber(), 10);
}

TEST_F(VirtualMachineTest, hostErrorsReachTheCaller) {
    EXPECT_THROW(run("o = null; r = o.x;"), pf::ScriptError);
    EXPECT_THROW(run("r = 5; r();"), pf::ScriptError);
    EXPECT_THROW(run("x = 1; y = new x();"), pf::ScriptError);
}

TEST_F(VirtualMachineTest, theSinkKeepsNothingAndGarbageIsCollected) {
    // Each pass replaces s and o, so the earlier texts and objects become unreachable. The
    // collection must shrink the heap but keep the last pair, which the globals still hold.
    load(vm, "for (var i = 0; i < 1000; i++) { s = \"a\" + i; o = {v: s}; }");
    std::size_t before = vm.heapObjects();
    vm.collectGarbage();
    EXPECT_LT(vm.heapObjects(), before);
    EXPECT_EQ(vm.getGlobal("o").get("v").toString(), "a999");
}

// Both programs are refused when they are set, before anything runs. The first names an
// instruction that does not exist; the second jumps to 99 although the code has only three cells.
TEST_F(VirtualMachineTest, malformedCellCodeIsRefused) {
    CellCode code;
    code.emplace_back();
    code.emplace_back(std::string("NOPE"));
    EXPECT_THROW(vm.setByteCode(code), pf::ScriptError);
    CellCode jump;
    jump.emplace_back();
    jump.emplace_back(Op::JMP);
    jump.emplace_back(99);
    EXPECT_THROW(vm.setByteCode(jump), pf::ScriptError);
}

}  // namespace

namespace {

class VirtualMachineBudgetTest : public VirtualMachineTest {
protected:
    void TearDown() override {
        // A test's clock may refer to that test's own locals, so the host must not keep it for
        // later tests. The base TearDown then restores the limits and the trace hook.
        ScriptHost::instance().setClock(nullptr);
        VirtualMachineTest::TearDown();
    }
    // Gives the message of the script error, or an empty text when the program ran to its end.
    // Other exceptions pass through and fail the test.
    static std::string failure(VirtualMachine& machine, const std::string& program) {
        try {
            load(machine, program);
        } catch (const pf::ScriptError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(VirtualMachineBudgetTest, runawayLoopsAndRecursionEndWithAnError) {
    ScriptLimits limits;
    limits.steps = 10000;
    limits.callDepth = 50;
    ScriptHost::instance().setLimits(limits);
    struct Case {
        std::string program, error;
    };
    // The rows take different ways round a loop, and each way must count steps: an endless while,
    // a for without a condition, a counter compared with a constant, and a do loop. In the array
    // row each pass adds an element, so the length stays one ahead of the counter and the loop
    // never ends by itself.
    const Case cases[] = {
        {"while (1) { x = 1; }", "StepLimit"},
        {"function f(){ for (var i = 0; ; i++) ; } f();", "StepLimit"},
        {"function f(){ for (var i = 0; i < 1000000000; i++) ; } f();", "StepLimit"},
        {"function f(){ var a = [0]; for (var i = 0; i < a.length; i++) a.push(i); } f();", "StepLimit"},
        {"function f(){ do { x = 1; } while (true); } f();", "StepLimit"},
        {"function f(n){ return f(n + 1); } f(0);", "CallDepth"},
    };
    for (const Case& c : cases) {
        VirtualMachine fresh;
        EXPECT_NE(failure(fresh, c.program).find(c.error), std::string::npos) << c.program;
        // The step budget and the depth must start anew for each run, or this short program would
        // fail at once on the machine that has just used them up.
        EXPECT_EQ(failure(fresh, "r = 2;"), "") << "usable after " << c.program;
    }
}

TEST_F(VirtualMachineBudgetTest, aRunThatHoldsTooMuchMemoryEndsWithAnError) {
    ScriptLimits limits;
    // The budget is 4194304 bytes. The first program doubles a text of 2 characters, so 21 passes
    // already make 2^22 = 4194304 characters. The others grow one array and one object's keys, so
    // that all three kinds of storage have to be counted. The step budget keeps its default, and
    // the error must still name the memory.
    limits.memoryBytes = std::int64_t{4} << 20;
    limits.callMillis = 0;
    ScriptHost::instance().setLimits(limits);
    for (const char* program : {"s = \"ab\"; loop { s = s + s; }", "a = []; loop { a.push(1, 2, 3, 4); }",
                                "o = {}; i = 0; loop { o[\"k\" + i] = i; i++; }"}) {
        VirtualMachine fresh;
        EXPECT_NE(failure(fresh, program).find("MemoryLimit"), std::string::npos) << program;
    }
    // Garbage is collected and does not count: far more than the budget is
    // made over the run, little of it is held at once.
    EXPECT_EQ(failure(vm, "function f(){ for (var i = 0; i < 200000; i++) { var o = {v: \"x\" + i, w: [i, i]}; } }"
                          " f(); r = 1;"),
              "");
    // Reading r shows that the function came to its end and was not merely cut short without an
    // error.
    EXPECT_EQ(vm.getGlobal("r").toNumber(), 1);
}

TEST_F(VirtualMachineBudgetTest, oneCallFromTheHostEndsWhenItRunsPastItsTime) {
    double now = 0;
    // The clock is a plain variable that moves only when the script calls tick, so the result does
    // not depend on how fast the test machine is.
    ScriptHost::instance().setClock([&now] { return now; });
    ScriptLimits limits;
    limits.callMillis = 33;
    ScriptHost::instance().setLimits(limits);
    // Each tick takes 60 % of a call's time.
    const double tick = 0.6 * 33 * VirtualMachine::kTimeBoundStretch;
    vm.setGlobal("tick", pf::Value(pf::Fn::variadic([&now, tick](std::span<const pf::Value>) {
        now += tick;
        return pf::Value();
    })));
    // The loop after the tick in once gives the machine steps in which it would notice a call that
    // had run over.
    load(vm, "function wait(){ loop { tick(); } } function once(){ tick(); for (var i = 0; i < 5000; i++) ; }");
    EXPECT_THROW(vm.callGlobal("wait", {}), pf::ScriptError);
    // Each call from the host has its own time: one tick in each of two calls.
    EXPECT_NO_THROW(vm.callGlobal("once", {}));
    EXPECT_NO_THROW(vm.callGlobal("once", {}));
    try {
        // The failed call before must not leave its spent time behind. This second run also checks
        // that the error names the time limit.
        vm.callGlobal("wait", {});
        ADD_FAILURE() << "no time limit";
    } catch (const pf::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("TimeLimit"), std::string::npos) << e.what();
    }
}

}  // namespace
