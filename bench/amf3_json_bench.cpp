// Decoding and encoding one data table of about a megabyte into pf::Value,
// through AMF 3 and through JSON, the two forms the system reads tables in.
// Beside the JSON parse run its peers on the same text: nlohmann's own
// document, simdjson's document alone (no pf::Value made) and our event
// reader (the parse's fallback, which was the whole parse before).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <simdjson.h>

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

const std::string& tableText() {
    static const std::string text = *pf::Json::stringify(table());
    return text;
}

// Decodes the input once per iteration. Freeing the tree is the value model's
// cost, not the decoder's, so it is outside the timed region, unless the
// figure asks for the whole round (`timeFree`), decoding and freeing.
template <bool timeFree = false, class Input, class Decode>
void timeDecode(benchmark::State& state, const Input& input, Decode decode) {
    for (auto _ : state) {
        auto tree = decode(input);
        benchmark::DoNotOptimize(tree);
        if constexpr (timeFree) {
            tree.reset();
        } else {
            state.PauseTiming();
            tree.reset();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["input_bytes"] = static_cast<double>(input.size());
}

std::optional<pf::Value> parse(const std::string& text) { return pf::Json::parse(text); }
std::optional<pf::Value> parseByEvents(const std::string& text) { return pf::Json::parseByEvents(text); }
std::unique_ptr<nlohmann::json> parseNlohmann(const std::string& text) {
    return std::make_unique<nlohmann::json>(nlohmann::json::parse(text));
}

void amf3Decode(benchmark::State& state) {
    timeDecode(state, pf::amf3::encode(table()), [](const auto& bytes) { return pf::amf3::decode(bytes); });
}
void jsonParse(benchmark::State& state) { timeDecode(state, tableText(), parse); }
void jsonParseByEvents(benchmark::State& state) { timeDecode(state, tableText(), parseByEvents); }
void jsonParseNlohmannDom(benchmark::State& state) { timeDecode(state, tableText(), parseNlohmann); }
void jsonParseAndFree(benchmark::State& state) { timeDecode<true>(state, tableText(), parse); }
void jsonParseAndFreeNlohmannDom(benchmark::State& state) { timeDecode<true>(state, tableText(), parseNlohmann); }

void jsonParseSimdjsonDom(benchmark::State& state) {
    const std::string& text = tableText();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) state.SkipWithError("simdjson refused the text");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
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
BENCHMARK(jsonParseByEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonParseNlohmannDom)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonParseSimdjsonDom)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonParseAndFree)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonParseAndFreeNlohmannDom)->Unit(benchmark::kMillisecond);
BENCHMARK(amf3Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(jsonStringify)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
