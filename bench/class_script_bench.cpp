// The class-source interpreter beside Lua 5.4 on the same three programs:
// fib(27), a loop of one million method calls, and binary trees of depth 14.
// Lua runs as Debian's lua5.4 on the programs in bench/lua/, which time
// themselves with os.clock, so its start-up is not counted. After the runs
// the program prints each ratio (ours over Lua's).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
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
    " function fib27(){ return fib(27); }"
    " function fib(k){ if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }"
    " function inc(x){ n = n + x; }"
    " function loop(){ n = 0; for (var i = 0; i < 1000000; i++) { inc(1); } return n; }"
    " function make(d){ if (d == 0) { return [null, null]; } return [make(d - 1), make(d - 1)]; }"
    " function check(t){ if (t[0] == null) { return 1; } return 1 + check(t[0]) + check(t[1]); }"
    " function trees(){ var total = 0; for (var i = 0; i < 4; i++) { total += check(make(14)); } return total; }"
    "}";

std::map<std::string, double> seconds;  // benchmark name to seconds per run

std::shared_ptr<parser::DY> bench() {
    static std::shared_ptr<parser::DY> instance = [] {
        CoreHooks::trace = [](const std::string&) {};
        ScriptHost::instance().setLimits(ScriptLimits{std::int64_t(1) << 40, 200});
        Script::init(pf::Value());
        Script::LoadFromString(kPrograms);
        return Script::New("Bench");
    }();
    return instance;
}

void runOurs(benchmark::State& state, const char* method, const char* name) {
    auto ins = bench();
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ins->callMethod(method, {}));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    seconds[name] = total / static_cast<double>(state.iterations());
}

void runLua(benchmark::State& state, const char* file, const char* name) {
    double total = 0;
    for (auto _ : state) {
        std::string command = std::string("lua5.4 ") + PF_BENCH_LUA_DIR + "/" + file;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        double elapsed = 0;
        if (!pipe || std::fscanf(pipe.get(), "%lf", &elapsed) != 1) {
            state.SkipWithError("lua5.4 did not run (bash scripts/setup installs it)");
            return;
        }
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    seconds[name] = total / static_cast<double>(state.iterations());
}

void BM_Fib27(benchmark::State& s) { runOurs(s, "fib27", "fib"); }
void BM_Fib27_Lua(benchmark::State& s) { runLua(s, "fib.lua", "fib.lua"); }
void BM_MethodLoop(benchmark::State& s) { runOurs(s, "loop", "loop"); }
void BM_MethodLoop_Lua(benchmark::State& s) { runLua(s, "method_loop.lua", "loop.lua"); }
void BM_BinaryTrees14(benchmark::State& s) { runOurs(s, "trees", "trees"); }
void BM_BinaryTrees14_Lua(benchmark::State& s) { runLua(s, "binary_trees.lua", "trees.lua"); }

BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib27_Lua)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodLoop_Lua)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryTrees14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryTrees14_Lua)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nratio to lua5.4 (ours / Lua, lower is better)\n");
    for (const char* name : {"fib", "loop", "trees"}) {
        auto ours = seconds.find(name);
        auto lua = seconds.find(std::string(name) + ".lua");
        if (ours == seconds.end() || lua == seconds.end() || lua->second <= 0) continue;
        std::printf("  %-6s %.2fx  (%.1f ms vs %.1f ms)\n", name, ours->second / lua->second, ours->second * 1e3,
                    lua->second * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
