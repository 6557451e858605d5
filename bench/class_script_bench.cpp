// The class-source interpreter beside Lua 5.4, program by program: every
// kind of work a script of this app does (recursion, method calls on itself
// and on another instance, arrays built and read by index, an empty counting
// loop, text building, records and instances made and read, method values
// called through a field). Lua runs as Debian's lua5.4 on the counterparts in
// bench/lua/, which time themselves with os.clock, so its start-up is not
// counted; ours are timed with the same processor clock. The two run in
// turns, one of ours and then one of Lua's, so that both see the same load
// of a shared machine. After the runs the program prints, per program, both
// median times, their ratio (ours over Lua's), the lowest and the highest
// ratio of one turn, and whether both computed the same result.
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
#include "ScriptBenchPrograms.h"


namespace {

using parser::Script;

using script_bench::ClassProgram;

// Turns of each program per repetition.
constexpr int kTurns = 7;

// Per program: the turns of every repetition and the last results.
struct Outcome {
    script_bench::Turns turns;
    double ours = 0, lua = 0;
};
std::map<std::string, Outcome> outcomes;

std::shared_ptr<parser::DY> bench() {
    static std::shared_ptr<parser::DY> instance = [] {
        CoreHooks::trace = [](const std::string&) {};
        ScriptLimits limits;
        limits.steps = std::int64_t(1) << 40;
        limits.callMillis = 0;
        ScriptHost::instance().setLimits(limits);
        Script::init(pf::Value());
        Script::LoadFromString(script_bench::kCounterClass);
        Script::LoadFromString(script_bench::kPointClass);
        Script::LoadFromString(script_bench::kClassPrograms);
        return Script::New("Bench");
    }();
    return instance;
}

// One turn per iteration: our program once, then Lua's once.
void runBeside(benchmark::State& state, const ClassProgram& p) {
    auto ins = bench();
    const std::vector<pf::Value> args(p.sizes.begin(), p.sizes.end());  // int values
    Outcome& out = outcomes[p.name];
    for (auto _ : state) {
        // Processor time, as Lua's os.clock measures it.
        const std::clock_t t0 = std::clock();
        pf::Value r = ins->callMethod(p.method, args);
        const double seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
        out.ours = r.toNumber();
        benchmark::DoNotOptimize(r);
        script_bench::LuaRun lua{};
        try {
            lua = script_bench::runLua(p.lua);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        out.lua = lua.result;
        out.turns.add(seconds, lua.seconds);
    }
    state.counters["ours_ms"] = out.turns.oursMs();
    state.counters["lua_ms"] = out.turns.luaMs();
    state.counters["ratio"] = out.turns.ratio();
}

}  // namespace

int main(int argc, char** argv) {
    script_bench::shareOneProcessorWithLua();
    for (const ClassProgram& p : script_bench::classPrograms()) {
        benchmark::RegisterBenchmark((std::string("BM_") + p.name).c_str(),
                                     [&p](benchmark::State& s) { runBeside(s, p); })
            ->Iterations(kTurns)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nper program, medians over all turns (ours / Lua, lower is better; lowest and highest turn)\n");
    std::printf("  %-15s %10s %10s %7s %15s  %s\n", "program", "ours ms", "lua ms", "ratio", "turns", "same result");
    for (const ClassProgram& p : script_bench::classPrograms()) {
        auto o = outcomes.find(p.name);
        if (o == outcomes.end() || o->second.turns.luaMs() <= 0) continue;
        const script_bench::Turns& t = o->second.turns;
        std::printf("  %-15s %10.2f %10.2f %6.2fx %6.2f - %5.2fx  %s\n", p.name, t.oursMs(), t.luaMs(), t.ratio(),
                    t.turnRatio(false), t.turnRatio(true), o->second.ours == o->second.lua ? "yes" : "NO");
    }
    benchmark::Shutdown();
    return 0;
}
