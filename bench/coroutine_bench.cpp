// The coroutine language beside Debian's lua5.4, one program of each kind a
// component script runs: recursion, method calls, loops over arrays with
// indexing, text building, object creation and field access, closures and
// coroutine switches driven from the script. Each benchmark runs our
// program, then the same program in Lua (bench/lua/vm_*.lua, which times
// itself with os.clock, so Lua's start-up is not counted), and reports both
// processor times and their ratio as counters of one line:
//   ours_ms  the median processor time of one run of our program
//   lua_ms   the median of five runs of the Lua program
//   ratio    ours_ms / lua_ms
// The two programs must compute the same result, or the benchmark fails.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "script/Parser.h"
#include "script/Scanner.h"
#include "script/ScriptHost.h"
#include "script/VirtualMachine.h"

#ifndef PF_BENCH_LUA_DIR
#define PF_BENCH_LUA_DIR "bench/lua"
#endif

namespace {

struct Program {
    const char* text;
    // The function run with `argument`, or the coroutine started by name
    // that leaves its result in the global r.
    const char* entry;
    bool coroutine;
    std::vector<double> arguments;
    const char* lua;
};

const Program kFib{"function fib(n){ if (n < 2) return n; return fib(n - 1) + fib(n - 2); }", "fib", false, {27},
                   "vm_fib.lua"};

const Program kMethod{"function run(n){ var o = {v: 0, m: function(x){ this.v = this.v + x; }};"
                      " for (var i = 0; i < n; i++) o.m(i); return o.v; }",
                      "run", false, {1000000}, "vm_method.lua"};

const Program kSieve{"function run(n){ var flags = []; for (var i = 0; i < n; i++) flags[i] = true;"
                     " var count = 0;"
                     " for (var i = 2; i < n; i++) { if (flags[i]) { count++;"
                     "   for (var j = i * 2; j < n; j += i) flags[j] = false; } }"
                     " return count; }",
                     "run", false, {1000000}, "vm_sieve.lua"};

const Program kArraySum{"function run(n, times){ var a = []; for (var i = 0; i < n; i++) a[i] = i; var s = 0;"
                        " for (var t = 0; t < times; t++) { for (var i = 0; i < a.length; i++) s = s + a[i]; }"
                        " return s; }",
                        "run", false, {100000, 20}, "vm_array_sum.lua"};

const Program kStrings{"function run(n){ var total = 0;"
                       " for (var i = 0; i < n; i++) { var s = \"item\" + i + \":\" + (i * 2); total = total + s.length; }"
                       " return total; }",
                       "run", false, {200000}, "vm_strings.lua"};

const Program kObjects{"function run(n){ var s = 0;"
                       " for (var i = 0; i < n; i++) { var o = {x: i, y: i * 2}; s = s + o.x + o.y; }"
                       " return s; }",
                       "run", false, {500000}, "vm_objects.lua"};

const Program kClosures{"function make(k){ return function(x){ return x + k; }; }"
                        "function run(n){ var s = 0; for (var i = 0; i < n; i++) { var f = make(i); s = s + f(1); }"
                        " return s; }",
                        "run", false, {500000}, "vm_closures.lua"};

// The script resumes the coroutine: main enters pong 500,000 times and pong
// hands a value back each time, two switches per turn.
const Program kPingPong{"coroutine pong(){ return 1; }"
                        "coroutine main(){ var s = 0; for (var i = 0; i < 500000; i++) s = s + pong(); r = s; }",
                        "main", true, {}, "vm_pingpong.lua"};

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct LuaRun {
    double seconds;
    double result;
};

LuaRun runLua(const std::string& program) {
    std::string command = "lua5.4 " PF_BENCH_LUA_DIR "/" + program;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run lua5.4");
    std::array<char, 256> line{};
    if (!fgets(line.data(), line.size(), pipe.get())) throw std::runtime_error("lua5.4 printed nothing");
    std::size_t used = 0;
    double seconds = std::stod(line.data(), &used);
    return {seconds, std::stod(line.data() + used)};
}

// No step or time bound: the programs run far longer than a frame.
ScriptLimits benchLimits() {
    ScriptLimits limits;
    limits.steps = std::int64_t{1} << 40;
    limits.callMillis = 0;
    return limits;
}

void load(VirtualMachine& vm, const char* text) {
    Scanner scanner(text);
    Parser parser(scanner);
    vm.setByteCode(parser.parse(&vm));
    vm.execute();
}

double runOurs(VirtualMachine& vm, const Program& p) {
    if (p.coroutine) {
        vm.runCoroutine(p.entry);
        return vm.getGlobal("r").toNumber();
    }
    std::vector<pf::Value> args(p.arguments.begin(), p.arguments.end());
    return vm.callGlobal(p.entry, args).value_or(pf::Value()).toNumber();
}

void runBeside(benchmark::State& state, const Program& p) {
    ScriptHost::instance().setLimits(benchLimits());
    VirtualMachine vm;
    load(vm, p.text);
    std::vector<double> ours;
    double result = 0;
    for (auto _ : state) {
        double start = processorSeconds();
        result = runOurs(vm, p);
        ours.push_back(processorSeconds() - start);
    }
    std::vector<double> lua;
    double luaResult = 0;
    for (int i = 0; i < 5; ++i) {
        LuaRun run = runLua(p.lua);
        lua.push_back(run.seconds);
        luaResult = run.result;
    }
    ScriptHost::instance().setLimits(ScriptLimits{});
    if (result != luaResult) {
        state.SkipWithError(("results differ: " + std::to_string(result) + " against Lua's " +
                             std::to_string(luaResult)).c_str());
        return;
    }
    double oursMs = median(ours) * 1e3, luaMs = median(lua) * 1e3;
    state.counters["ours_ms"] = oursMs;
    state.counters["lua_ms"] = luaMs;
    state.counters["ratio"] = oursMs / luaMs;
}

void BM_Fib27(benchmark::State& state) { runBeside(state, kFib); }
void BM_MethodCalls(benchmark::State& state) { runBeside(state, kMethod); }
void BM_Sieve(benchmark::State& state) { runBeside(state, kSieve); }
void BM_ArraySum(benchmark::State& state) { runBeside(state, kArraySum); }
void BM_StringBuilding(benchmark::State& state) { runBeside(state, kStrings); }
void BM_ObjectsAndFields(benchmark::State& state) { runBeside(state, kObjects); }
void BM_Closures(benchmark::State& state) { runBeside(state, kClosures); }
void BM_PingPongFromScript(benchmark::State& state) { runBeside(state, kPingPong); }

// The host resumes a coroutine that yields at once: 500,000 resumes, as a
// frame loop resumes component coroutines (Lua resumes from Lua code).
void BM_PingPongFromHost(benchmark::State& state) {
    ScriptHost::instance().setLimits(benchLimits());
    VirtualMachine vm;
    load(vm, "coroutine c(){ loop { yield; } }");
    std::vector<double> ours;
    for (auto _ : state) {
        double start = processorSeconds();
        vm.runCoroutine("c");
        for (int i = 1; i < 500000; ++i) vm.execute();
        ours.push_back(processorSeconds() - start);
    }
    std::vector<double> lua;
    for (int i = 0; i < 5; ++i) lua.push_back(runLua("vm_pingpong_host.lua").seconds);
    ScriptHost::instance().setLimits(ScriptLimits{});
    state.counters["ours_ms"] = median(ours) * 1e3;
    state.counters["lua_ms"] = median(lua) * 1e3;
    state.counters["ratio"] = median(ours) / median(lua);
}

}  // namespace

BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sieve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsAndFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Closures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPongFromScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPongFromHost)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
