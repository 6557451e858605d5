// Decoding and encoding one data table of about a megabyte into pf::Value,
// through AMF 3 and through JSON, the two forms the system reads tables in.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Value.h"

namespace {

// Shaped like a ".jobj" table: {sheet: {row key: [row objects]}}, rows with
// the same column names, short texts, ints and reals. 4000 rows give a JSON
// text of about 1 MB (AMF 3 is smaller: its keys travel once, then by reference).
constexpr int kRows = 4000;

pf::Value makeTable() {
    pf::Value rows = pf::Value::object();
    for (int i = 0; i < kRows; ++i) {
        pf::Value row = pf::Value::object({
            {"id", i},
            {"名称", "课程" + std::to_string(i)},
            {"type", i % 7},
            {"scale", 1.0 + i * 0.125},
            {"音效", "sound_" + std::to_string(i % 50)},
            {"描述", "这是第" + std::to_string(i) + "课的说明文字，用来占据一些空间。"},
            {"步骤", pf::Value::array({i, i + 1, "anim_" + std::to_string(i), 2.5})},
            {"enabled", i % 3 == 0},
            {"pos", pf::Value::object({{"x", i * 3}, {"y", -i}, {"w", 120.5}, {"h", 64}})},
        });
        std::string key = std::to_string(10000 + i);
        rows.set(std::string_view(key), pf::Value::array({row}));
    }
    return pf::Value::object({{"Sheet1", rows}});
}

const pf::Value& table() {
    static const pf::Value t = makeTable();
    return t;
}

void amf3Decode(benchmark::State& state) {
    const auto bytes = pf::amf3::encode(table());
    for (auto _ : state) {
        auto v = pf::amf3::decode(bytes);
        benchmark::DoNotOptimize(v);
        // Freeing the tree is the value model's cost, not the decoder's.
        state.PauseTiming();
        v.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["input_bytes"] = static_cast<double>(bytes.size());
}

void jsonParse(benchmark::State& state) {
    const std::string text = *pf::Json::stringify(table());
    for (auto _ : state) {
        auto v = pf::Json::parse(text);
        benchmark::DoNotOptimize(v);
        // Freeing the tree is the value model's cost, not the decoder's.
        state.PauseTiming();
        v.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["input_bytes"] = static_cast<double>(text.size());
}

void amf3Encode(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = pf::amf3::encode(table());
        benchmark::DoNotOptimize(bytes);
    }
}

void jsonStringify(benchmark::State& state) {
    for (auto _ : state) {
        auto text = pf::Json::stringify(table());
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(amf3Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(amf3Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonStringify)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
