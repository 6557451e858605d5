// The class-source interpreter beside Lua 5.4, program by program: every
// kind of work a script of this app does (recursion, method calls on itself
// and on another instance, arrays built and read by index, an empty counting
// loop, text building, records and instances made and read, method values
// called through a field). Lua runs as Debian's lua5.4 on the counterparts in
// bench/lua/, which time themselves with os.clock, so its start-up is not
// counted; ours are timed with the same processor clock. After the runs the
// program prints, per program, both times, the ratio (ours over Lua's) and
// whether both computed the same result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "core/CoreHooks.h"
#include "script/DY.h"
#include "script/Script.h"
#include "script/ScriptHost.h"

#ifndef PF_BENCH_LUA_DIR
#error "PF_BENCH_LUA_DIR must name bench/lua"
#endif

namespace {

using parser::Script;

const char* kPrograms =
    "class Bench{"
    " var n = 0;"
    " var k = 3;"
    " var adder;"
    " function fib27(){ return fib(27); }"
    " function fib(k){ if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }"
    " function inc(x){ n = n + x; }"
    " function loop(){ n = 0; for (var i = 0; i < 1000000; i++) { inc(1); } return n; }"
    " function instanceCalls(){ var c = new Counter(); for (var i = 0; i < 1000000; i++) { c.inc(1); } return c.n; }"
    " function make(d){ if (d == 0) { return [null, null]; } return [make(d - 1), make(d - 1)]; }"
    " function check(t){ if (t[0] == null) { return 1; } return 1 + check(t[0]) + check(t[1]); }"
    " function trees(){ var total = 0; for (var i = 0; i < 4; i++) { total += check(make(14)); } return total; }"
    " function primes(n){ var flags = []; for (var i = 0; i <= n; i++) { flags[i] = true; }"
    "   var count = 0;"
    "   for (var p = 2; p <= n; p++) { if (flags[p]) { count++; for (var k = p + p; k <= n; k += p) { flags[k] = false; } } }"
    "   return count; }"
    " function sieve(){ var r = 0; for (var i = 0; i < 10; i++) { r += primes(100000); } return r; }"
    " function sieveLarge(){ return primes(1000000); }"
    " function arraySum(){ var a = []; for (var i = 0; i < 100000; i++) { a[i] = i; } var s = 0;"
    "   for (var r = 0; r < 10; r++) { for (var j = 0; j < 100000; j++) { s += a[j]; } } return s; }"
    " function emptyLoop(){ for (var i = 0; i < 1000000; i++) { } return 1000000; }"
    " function stringBuild(){ var s = \"\"; for (var i = 0; i < 100000; i++) { s = s + i + \",\"; } return s.length; }"
    " function objects(){ var s = 0; for (var i = 0; i < 200000; i++) { var p = {x: i, y: i + 1}; s = s + p.x + p.y; }"
    "   return s; }"
    " function instances(){ var s = 0;"
    "   for (var i = 0; i < 200000; i++) { var p = new Point(i, i + 1); s = s + p.x + p.y; } return s; }"
    " function add(x){ return x + k; }"
    " function closures(){ adder = add; var s = 0; for (var i = 0; i < 1000000; i++) { s = s + adder(i); } return s; }"
    "}";
const char* kCounter = "class Counter{ var n = 0; function inc(x){ n = n + x; } }";
const char* kPoint = "class Point{ var x; var y; function Point(a, b){ x = a; y = b; } }";

struct Program {
    const char* name;
    const char* method;
    const char* lua;
};
const Program kAll[] = {
    {"fib", "fib27", "fib.lua"},
    {"self_calls", "loop", "method_loop.lua"},
    {"instance_calls", "instanceCalls", "instance_calls.lua"},
    {"trees", "trees", "binary_trees.lua"},
    {"sieve", "sieve", "sieve.lua"},
    {"sieve_large", "sieveLarge", "sieve.lua 1000000 1"},
    {"array_sum", "arraySum", "array_sum.lua"},
    {"empty_loop", "emptyLoop", "empty_loop.lua"},
    {"string_build", "stringBuild", "string_build.lua"},
    {"objects", "objects", "objects.lua"},
    {"instances", "instances", "instances.lua"},
    {"closures", "closures", "closures.lua"},
};

// Sums over every repetition of a benchmark.
struct Result {
    double seconds = 0;
    double runs = 0;
    double value = 0;
    double mean() const { return runs > 0 ? seconds / runs : 0; }
};
std::map<std::string, Result> ours, lua;

std::shared_ptr<parser::DY> bench() {
    static std::shared_ptr<parser::DY> instance = [] {
        CoreHooks::trace = [](const std::string&) {};
        ScriptLimits limits;
        limits.steps = std::int64_t(1) << 40;
        limits.callMillis = 0;
        ScriptHost::instance().setLimits(limits);
        Script::init(pf::Value());
        Script::LoadFromString(kCounter);
        Script::LoadFromString(kPoint);
        Script::LoadFromString(kPrograms);
        return Script::New("Bench");
    }();
    return instance;
}

void runOurs(benchmark::State& state, const Program& p) {
    auto ins = bench();
    double total = 0, value = 0;
    for (auto _ : state) {
        // Processor time, as Lua's os.clock measures it.
        const std::clock_t t0 = std::clock();
        pf::Value r = ins->callMethod(p.method, {});
        total += static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
        value = r.toNumber();
        benchmark::DoNotOptimize(r);
    }
    Result& r = ours[p.name];
    r.seconds += total;
    r.runs += static_cast<double>(state.iterations());
    r.value = value;
}

void runLua(benchmark::State& state, const Program& p) {
    double total = 0, value = 0;
    for (auto _ : state) {
        std::string command = std::string("lua5.4 ") + PF_BENCH_LUA_DIR + "/" + p.lua;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        double elapsed = 0;
        if (!pipe || std::fscanf(pipe.get(), "%lf %lf", &elapsed, &value) != 2) {
            state.SkipWithError("lua5.4 did not run (bash scripts/setup installs it)");
            return;
        }
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    Result& r = lua[p.name];
    r.seconds += total;
    r.runs += static_cast<double>(state.iterations());
    r.value = value;
}

}  // namespace

int main(int argc, char** argv) {
    for (const Program& p : kAll) {
        benchmark::RegisterBenchmark((std::string("BM_") + p.name).c_str(),
                                     [&p](benchmark::State& s) { runOurs(s, p); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_") + p.name + "_Lua").c_str(),
                                     [&p](benchmark::State& s) { runLua(s, p); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nper program, means over all repetitions (ours / Lua, lower is better)\n");
    std::printf("  %-15s %10s %10s %7s  %s\n", "program", "ours ms", "lua ms", "ratio", "same result");
    for (const Program& p : kAll) {
        auto o = ours.find(p.name);
        auto l = lua.find(p.name);
        if (o == ours.end() || l == lua.end() || l->second.mean() <= 0) continue;
        std::printf("  %-15s %10.2f %10.2f %6.2fx  %s\n", p.name, o->second.mean() * 1e3, l->second.mean() * 1e3,
                    o->second.mean() / l->second.mean(), o->second.value == l->second.value ? "yes" : "NO");
    }
    benchmark::Shutdown();
    return 0;
}
