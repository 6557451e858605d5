// The programs the script benches run beside Lua, in both languages, at
// small sizes: each must compute what its Lua counterpart computes for the
// same sizes (the expected values are Lua 5.4's), so a faster path of the
// interpreter or the machine cannot change a program's result.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ScriptBenchPrograms.h"
#include "core/CoreHooks.h"
#include "script/DY.h"
#include "script/Parser.h"
#include "script/Scanner.h"
#include "script/Script.h"
#include "script/ScriptHost.h"
#include "script/VirtualMachine.h"

namespace {

struct Expected {
    const char* name;
    std::vector<int> sizes;
    double result;
};

// The step budget of a frame is far too small for whole programs.
ScriptLimits programLimits() {
    ScriptLimits limits;
    limits.steps = std::int64_t{1} << 40;
    limits.callMillis = 0;
    return limits;
}

template <class P>
const P& byName(const std::vector<P>& all, std::string_view name) {
    for (const P& p : all)
        if (name == p.name) return p;
    throw std::runtime_error("no program " + std::string(name));
}

class ScriptBenchProgramsTest : public ::testing::Test {
protected:
    void SetUp() override { ScriptHost::instance().setLimits(programLimits()); }
    void TearDown() override {
        ScriptHost::instance().setLimits(ScriptLimits{});
        CoreHooks::trace = nullptr;
    }
};

}  // namespace

TEST_F(ScriptBenchProgramsTest, classSourceProgramsComputeWhatLuaComputes) {
    CoreHooks::trace = [](const std::string&) {};
    parser::Script::resetCaches();
    parser::Script::init(pf::Value());
    parser::Script::LoadFromString(script_bench::kCounterClass);
    parser::Script::LoadFromString(script_bench::kPointClass);
    parser::Script::LoadFromString(script_bench::kClassPrograms);
    auto bench = parser::Script::New("Bench");
    const Expected cases[] = {
        {"fib", {15}, 610},
        {"self_calls", {1000}, 1000},
        {"instance_calls", {1000}, 1000},
        {"trees", {6, 2}, 254},
        {"sieve", {1000, 3}, 504},
        {"sieve_large", {10000, 1}, 1229},
        {"array_sum", {1000, 3}, 1498500},
        {"array_sum", {70000, 1}, 2449965000},  // the sum leaves 32-bit ints
        {"array_sum_large", {2000, 1}, 1999000},
        {"empty_loop", {1000}, 1000},
        {"string_build", {1000}, 3890},
        {"objects", {1000}, 1000000},
        {"instances", {1000}, 1000000},
        {"closures", {1000}, 502500},
    };
    for (const Expected& c : cases) {
        const auto& p = byName(script_bench::classPrograms(), c.name);
        // The sizes as ints and as Numbers (as a host may hand them in); the
        // second run also goes through what the first one cached.
        const std::vector<pf::Value> ints(c.sizes.begin(), c.sizes.end());
        std::vector<pf::Value> numbers;
        for (int size : c.sizes) numbers.emplace_back(double(size));
        EXPECT_EQ(bench->callMethod(p.method, ints).toNumber(), c.result) << c.name;
        EXPECT_EQ(bench->callMethod(p.method, numbers).toNumber(), c.result) << c.name << " with Numbers";
    }
}

TEST_F(ScriptBenchProgramsTest, coroutineProgramsComputeWhatLuaComputes) {
    const Expected cases[] = {
        {"fib", {15}, 610},
        {"method_calls", {1000}, 499500},
        {"sieve", {1000}, 168},
        {"array_sum", {1000, 3}, 1498500},
        {"array_sum", {70000, 1}, 2449965000},
        {"array_sum_large", {2000, 1}, 1999000},
        {"strings", {1000}, 11335},
        {"objects", {1000}, 1498500},
        {"closures", {1000}, 500500},
        {"pingpong", {1000}, 1000},
    };
    for (const Expected& c : cases) {
        const auto& p = byName(script_bench::coroutinePrograms(), c.name);
        VirtualMachine vm;
        Scanner scanner(p.text);
        Parser parser(scanner);
        vm.setByteCode(parser.parse(&vm));
        vm.execute();
        for (int run = 0; run < 2; ++run) {
            double result = 0;
            if (p.coroutine) {
                vm.setGlobal("turns", pf::Value(double(c.sizes.at(0))));
                vm.runCoroutine(p.entry);
                result = vm.getGlobal("r").toNumber();
            } else {
                std::vector<pf::Value> args;
                for (int size : c.sizes) args.emplace_back(double(size));
                result = vm.callGlobal(p.entry, args).value_or(pf::Value()).toNumber();
            }
            EXPECT_EQ(result, c.result) << c.name << " run " << run;
        }
    }
}
