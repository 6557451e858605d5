// The coroutine language beside Debian's lua5.4, one program of each kind a
// component script runs: recursion, method calls, loops over arrays with
// indexing, text building, object creation and field access, closures and
// coroutine switches driven from the script. Each benchmark runs our
// program and the same program in Lua (bench/lua/vm_*.lua, which times
// itself with os.clock, so Lua's start-up is not counted) in turns, one of
// ours and then one of Lua's, so that both see the same load of a shared
// machine, and reports both processor times and their ratio as counters of
// one line:
//   ours_ms     the median processor time of one run of our program
//   lua_ms      the median of the Lua program's runs
//   ratio       ours_ms / lua_ms
//   ratio_low, ratio_high  the lowest and the highest ratio of one turn
// The two programs must compute the same result, or the benchmark fails.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"
#include "script/Parser.h"
#include "script/Scanner.h"
#include "script/ScriptHost.h"
#include "script/VirtualMachine.h"
#include "ScriptBenchPrograms.h"


namespace {

using script_bench::CoroutineProgram;

// Turns of each program per repetition.
constexpr int kTurns = 7;

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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

double runOurs(VirtualMachine& vm, const CoroutineProgram& p) {
    if (p.coroutine) {
        vm.setGlobal("turns", pf::Value(p.sizes.at(0)));
        vm.runCoroutine(p.entry);
        return vm.getGlobal("r").toNumber();
    }
    std::vector<pf::Value> args(p.sizes.begin(), p.sizes.end());
    return vm.callGlobal(p.entry, args).value_or(pf::Value()).toNumber();
}

// Reports the turns' medians and their ratio as the benchmark's counters.
void report(benchmark::State& state, const script_bench::Turns& turns) {
    state.counters["ours_ms"] = turns.oursMs();
    state.counters["lua_ms"] = turns.luaMs();
    state.counters["ratio"] = turns.ratio();
    state.counters["ratio_low"] = turns.turnRatio(false);
    state.counters["ratio_high"] = turns.turnRatio(true);
}

// One turn per iteration: our program once, then Lua's once.
void runBeside(benchmark::State& state, const CoroutineProgram& p) {
    ScriptHost::instance().setLimits(benchLimits());
    VirtualMachine vm;
    load(vm, p.text);
    script_bench::Turns turns;
    for (auto _ : state) {
        double start = processorSeconds();
        const double result = runOurs(vm, p);
        const double ours = processorSeconds() - start;
        const script_bench::LuaRun lua = script_bench::runLua(p.lua);
        if (result != lua.result) {
            state.SkipWithError(("results differ: " + std::to_string(result) + " against Lua's " +
                                 std::to_string(lua.result)).c_str());
            break;
        }
        turns.add(ours, lua.seconds);
    }
    ScriptHost::instance().setLimits(ScriptLimits{});
    report(state, turns);
}

// The program of that name.
const CoroutineProgram& program(const char* name) {
    for (const CoroutineProgram& p : script_bench::coroutinePrograms())
        if (std::string_view(p.name) == name) return p;
    throw std::runtime_error(std::string("no program ") + name);
}

void BM_Fib27(benchmark::State& state) { runBeside(state, program("fib")); }
void BM_MethodCalls(benchmark::State& state) { runBeside(state, program("method_calls")); }
void BM_Sieve(benchmark::State& state) { runBeside(state, program("sieve")); }
void BM_ArraySum(benchmark::State& state) { runBeside(state, program("array_sum")); }
void BM_ArraySumLarge(benchmark::State& state) { runBeside(state, program("array_sum_large")); }
void BM_StringBuilding(benchmark::State& state) { runBeside(state, program("strings")); }
void BM_ObjectsAndFields(benchmark::State& state) { runBeside(state, program("objects")); }
void BM_Closures(benchmark::State& state) { runBeside(state, program("closures")); }
void BM_PingPongFromScript(benchmark::State& state) { runBeside(state, program("pingpong")); }

// The host resumes a coroutine that yields at once: 500,000 resumes, as a
// frame loop resumes component coroutines (Lua resumes from Lua code).
void BM_PingPongFromHost(benchmark::State& state) {
    ScriptHost::instance().setLimits(benchLimits());
    VirtualMachine vm;
    load(vm, "coroutine c(){ loop { yield; } }");
    script_bench::Turns turns;
    for (auto _ : state) {
        double start = processorSeconds();
        vm.runCoroutine("c");
        for (int i = 1; i < 500000; ++i) vm.execute();
        const double ours = processorSeconds() - start;
        turns.add(ours, script_bench::runLua("vm_pingpong_host.lua").seconds);
    }
    ScriptHost::instance().setLimits(ScriptLimits{});
    report(state, turns);
}

}  // namespace

BENCHMARK(BM_Fib27)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCalls)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sieve)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySum)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySumLarge)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsAndFields)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Closures)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPongFromScript)->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPongFromHost)->Iterations(kTurns)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    script_bench::shareOneProcessorWithLua();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
