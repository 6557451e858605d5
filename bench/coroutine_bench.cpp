// The coroutine language beside Debian's lua5.4 on the same three programs:
// fib(27) by recursion, a loop of 1,000,000 method calls and a ping-pong of
// 1,000,000 switches between the host and a coroutine. The Lua programs
// (bench/lua) time themselves with os.clock, so the interpreter's start-up
// is not counted; each benchmark reports its own time per run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "script/CorviScriptOne.h"
#include "script/Parser.h"
#include "script/Scanner.h"
#include "script/ScriptHost.h"

#ifndef PF_BENCH_LUA_DIR
#define PF_BENCH_LUA_DIR "bench/lua"
#endif

namespace {

constexpr const char* kFib =
    "function fib(n){ if (n < 2) return n; return fib(n - 1) + fib(n - 2); }";
constexpr const char* kMethod =
    "function run(n){ var o = {v: 0, m: function(x){ this.v = this.v + x; }};"
    " for (var i = 0; i < n; i++) o.m(i); return o.v; }";
constexpr const char* kPingPong = "coroutine c(){ loop { yield; } }";
constexpr int kResumes = 500000;

void unlimited() { ScriptHost::instance().setLimits(ScriptLimits{std::int64_t{1} << 40, 200}); }

double luaSeconds(const std::string& program) {
    std::string command = "lua5.4 " PF_BENCH_LUA_DIR "/" + program;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run lua5.4");
    std::array<char, 256> line{};
    if (!fgets(line.data(), line.size(), pipe.get())) throw std::runtime_error("lua5.4 printed nothing");
    return std::stod(line.data());
}

void BM_Fib27(benchmark::State& state) {
    unlimited();
    CorviScriptOne one;
    one.addFunction(kFib);
    const pf::Value args[] = {pf::Value(27)};
    for (auto _ : state) benchmark::DoNotOptimize(one.runFunction("fib", pf::Value::null(), args));
}

void BM_Fib27_Lua(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(luaSeconds("fib_global.lua"));
}

void BM_MethodLoop(benchmark::State& state) {
    unlimited();
    CorviScriptOne one;
    one.addFunction(kMethod);
    const pf::Value args[] = {pf::Value(1000000)};
    for (auto _ : state) benchmark::DoNotOptimize(one.runFunction("run", pf::Value::null(), args));
}

void BM_MethodLoop_Lua(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(luaSeconds("method.lua"));
}

void BM_PingPong(benchmark::State& state) {
    unlimited();
    VirtualMachine vm;
    Scanner scanner(kPingPong);
    Parser parser(scanner);
    vm.setByteCode(parser.parse(&vm));
    vm.execute();
    for (auto _ : state) {
        vm.runCoroutine("c");
        for (int i = 1; i < kResumes; ++i) vm.execute();
    }
}

void BM_PingPong_Lua(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(luaSeconds("pingpong.lua"));
}

}  // namespace

BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib27_Lua)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodLoop_Lua)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PingPong_Lua)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
