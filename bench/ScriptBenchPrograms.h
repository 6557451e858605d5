#pragma once
// The programs the script benches run beside Lua 5.4, in both script
// languages, with the sizes of their Lua counterparts in bench/lua/. The
// benches run them at those sizes; tests/script/ScriptBenchProgramsTest.cpp
// runs the same texts at small sizes and checks the results Lua computes
// for those sizes, so a faster path cannot change what a program computes.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#ifndef PF_BENCH_LUA_DIR
#define PF_BENCH_LUA_DIR "bench/lua"
#endif

namespace script_bench {

// ----- running the Lua counterparts -----

struct LuaRun {
    double seconds;  // processor time, by the program's own os.clock
    double result;
};

// Keeps the bench, and the Lua processes it starts (they inherit it), on
// the one processor it runs on now. On a loaded machine a long-lived process
// and a fresh one are otherwise often placed on processors of different
// load (a busy sibling hyperthread slows a program by half), and the ratio
// would measure where each ran rather than what it did.
inline void shareOneProcessorWithLua() {
#ifdef __linux__
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
#endif
}

// Runs a file of bench/lua/ (with its arguments) in Debian's lua5.4; each
// prints its processor seconds and its result.
inline LuaRun runLua(const std::string& program) {
    const std::string command = "lua5.4 " PF_BENCH_LUA_DIR "/" + program;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    LuaRun run{};
    if (!pipe || std::fscanf(pipe.get(), "%lf %lf", &run.seconds, &run.result) != 2)
        throw std::runtime_error("lua5.4 did not run " + program + " (bash scripts/setup installs it)");
    return run;
}

// Processor times of our program and of Lua's, taken in turns (one of ours,
// then one of Lua's), so that both sides see the same load of a shared
// machine; the ratio is of the two medians, and the spread is the lowest and
// the highest ratio of one turn.
struct Turns {
    std::vector<double> ours, lua;
    void add(double oursSeconds, double luaSeconds) {
        ours.push_back(oursSeconds);
        lua.push_back(luaSeconds);
    }
    static double median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double oursMs() const { return median(ours) * 1e3; }
    double luaMs() const { return median(lua) * 1e3; }
    double ratio() const { return luaMs() > 0 ? oursMs() / luaMs() : 0; }
    double turnRatio(bool highest) const {
        double r = highest ? 0 : 1e300;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (lua[i] <= 0) continue;
            r = highest ? std::max(r, ours[i] / lua[i]) : std::min(r, ours[i] / lua[i]);
        }
        return r;
    }
};

// ----- the class-source language -----

// Every program is a method of Bench that takes its sizes as arguments.
inline constexpr const char* kClassPrograms =
    "class Bench{"
    " var n = 0;"
    " var k = 3;"
    " var adder;"
    " function fib(k){ if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }"
    " function inc(x){ n = n + x; }"
    " function loop(count){ n = 0; for (var i = 0; i < count; i++) { inc(1); } return n; }"
    " function instanceCalls(count){ var c = new Counter(); for (var i = 0; i < count; i++) { c.inc(1); }"
    "   return c.n; }"
    " function make(d){ if (d == 0) { return [null, null]; } return [make(d - 1), make(d - 1)]; }"
    " function check(t){ if (t[0] == null) { return 1; } return 1 + check(t[0]) + check(t[1]); }"
    " function trees(depth, times){ var total = 0; for (var i = 0; i < times; i++) { total += check(make(depth)); }"
    "   return total; }"
    " function primes(n){ var flags = []; for (var i = 0; i <= n; i++) { flags[i] = true; }"
    "   var count = 0;"
    "   for (var p = 2; p <= n; p++) { if (flags[p]) { count++; for (var k = p + p; k <= n; k += p) { flags[k] = false; } } }"
    "   return count; }"
    " function sieve(size, times){ var r = 0; for (var i = 0; i < times; i++) { r += primes(size); } return r; }"
    " function arraySum(size, times){ var a = []; for (var i = 0; i < size; i++) { a[i] = i; } var s = 0;"
    "   for (var r = 0; r < times; r++) { for (var j = 0; j < size; j++) { s += a[j]; } } return s; }"
    " function emptyLoop(count){ for (var i = 0; i < count; i++) { } return count; }"
    " function stringBuild(count){ var s = \"\"; for (var i = 0; i < count; i++) { s = s + i + \",\"; }"
    "   return s.length; }"
    " function objects(count){ var s = 0;"
    "   for (var i = 0; i < count; i++) { var p = {x: i, y: i + 1}; s = s + p.x + p.y; } return s; }"
    " function instances(count){ var s = 0;"
    "   for (var i = 0; i < count; i++) { var p = new Point(i, i + 1); s = s + p.x + p.y; } return s; }"
    " function add(x){ return x + k; }"
    " function closures(count){ adder = add; var s = 0; for (var i = 0; i < count; i++) { s = s + adder(i); }"
    "   return s; }"
    "}";
inline constexpr const char* kCounterClass = "class Counter{ var n = 0; function inc(x){ n = n + x; } }";
inline constexpr const char* kPointClass = "class Point{ var x; var y; function Point(a, b){ x = a; y = b; } }";

struct ClassProgram {
    const char* name;
    const char* method;
    std::vector<int> sizes;  // as the Lua counterpart runs (integers, as Lua's are)
    const char* lua;            // its file in bench/lua/, with arguments
};

inline const std::vector<ClassProgram>& classPrograms() {
    static const std::vector<ClassProgram> all = {
        {"fib", "fib", {27}, "fib.lua"},
        {"self_calls", "loop", {1000000}, "method_loop.lua"},
        {"instance_calls", "instanceCalls", {1000000}, "instance_calls.lua"},
        {"trees", "trees", {14, 4}, "binary_trees.lua"},
        {"sieve", "sieve", {100000, 10}, "sieve.lua"},
        {"sieve_large", "sieve", {1000000, 1}, "sieve.lua 1000000 1"},
        {"array_sum", "arraySum", {100000, 10}, "array_sum.lua"},
        // One array of a million ints filled and summed once.
        {"array_sum_large", "arraySum", {1000000, 1}, "array_sum.lua 1000000 1"},
        {"empty_loop", "emptyLoop", {1000000}, "empty_loop.lua"},
        {"string_build", "stringBuild", {100000}, "string_build.lua"},
        {"objects", "objects", {200000}, "objects.lua"},
        {"instances", "instances", {200000}, "instances.lua"},
        {"closures", "closures", {1000000}, "closures.lua"},
    };
    return all;
}

// ----- the coroutine language -----

struct CoroutineProgram {
    const char* name;
    const char* text;
    // The function run with `sizes`, or the coroutine started by name that
    // reads its size from the global `turns` and leaves its result in the
    // global r.
    const char* entry;
    bool coroutine;
    std::vector<double> sizes;  // as the Lua counterpart runs
    const char* lua;
};

inline constexpr const char* kArraySum =
    "function run(n, times){ var a = []; for (var i = 0; i < n; i++) a[i] = i; var s = 0;"
    " for (var t = 0; t < times; t++) { for (var i = 0; i < a.length; i++) s = s + a[i]; }"
    " return s; }";

inline const std::vector<CoroutineProgram>& coroutinePrograms() {
    static const std::vector<CoroutineProgram> all = {
        {"fib", "function fib(n){ if (n < 2) return n; return fib(n - 1) + fib(n - 2); }", "fib", false, {27},
         "vm_fib.lua"},
        {"method_calls",
         "function run(n){ var o = {v: 0, m: function(x){ this.v = this.v + x; }};"
         " for (var i = 0; i < n; i++) o.m(i); return o.v; }",
         "run", false, {1000000}, "vm_method.lua"},
        {"sieve",
         "function run(n){ var flags = []; for (var i = 0; i < n; i++) flags[i] = true;"
         " var count = 0;"
         " for (var i = 2; i < n; i++) { if (flags[i]) { count++;"
         "   for (var j = i * 2; j < n; j += i) flags[j] = false; } }"
         " return count; }",
         "run", false, {1000000}, "vm_sieve.lua"},
        {"array_sum", kArraySum, "run", false, {100000, 20}, "vm_array_sum.lua"},
        // One array of a million numbers filled and summed once.
        {"array_sum_large", kArraySum, "run", false, {1000000, 1}, "vm_array_sum.lua 1000000 1"},
        {"strings",
         "function run(n){ var total = 0;"
         " for (var i = 0; i < n; i++) { var s = \"item\" + i + \":\" + (i * 2); total = total + s.length; }"
         " return total; }",
         "run", false, {200000}, "vm_strings.lua"},
        {"objects",
         "function run(n){ var s = 0;"
         " for (var i = 0; i < n; i++) { var o = {x: i, y: i * 2}; s = s + o.x + o.y; }"
         " return s; }",
         "run", false, {500000}, "vm_objects.lua"},
        {"closures",
         "function make(k){ return function(x){ return x + k; }; }"
         "function run(n){ var s = 0; for (var i = 0; i < n; i++) { var f = make(i); s = s + f(1); }"
         " return s; }",
         "run", false, {500000}, "vm_closures.lua"},
        // The script resumes the coroutine: main enters pong `turns` times
        // and pong hands a value back each time, two switches per turn.
        {"pingpong",
         "coroutine pong(){ return 1; }"
         "coroutine main(){ var n = turns; var s = 0; for (var i = 0; i < n; i++) s = s + pong(); r = s; }",
         "main", true, {500000}, "vm_pingpong.lua"},
    };
    return all;
}

}  // namespace script_bench
