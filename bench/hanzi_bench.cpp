// Chinese text tables: characters per second to pinyin, and megabytes per
// second from traditional to simplified, beside Debian's OpenCC (t2s) on the
// same text in the same run, so the figures compare on one machine.
#include <benchmark/benchmark.h>
#include <opencc/SimpleConverter.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hanzi/PinYinUtil.h"
#include "hanzi/ZHCharTrans.h"

namespace {

constexpr std::size_t kTextBytes = std::size_t{1} << 20;
// Content names are a handful of characters; the pinyin benchmarks cut the
// text into names of 4 to 19 code points.
constexpr std::size_t kMinName = 4;
constexpr std::size_t kNameSpread = 16;

// Traditional and simplified sentences, Latin names, digits, punctuation and
// a supplementary character, drawn in a fixed pseudo-random order.
constexpr std::string_view kPieces[] = {
    "這是一個測試，我們學習漢語拼音。", "这是一个测试，我们学习汉语拼音。",
    "課程裡有動畫與遊戲，還有練習題。", "课程里有动画与游戏，还有练习题。",
    "傳說中的寶物藏在龍的洞穴裡。",     "传说中的宝物藏在龙的洞穴里。",
    "飛龍在天，劍客與怪物戰鬥！",       "飞龙在天，剑客与怪物战斗！",
    "背景音樂響起，孩子們開始唱歌。",   "背景音乐响起，孩子们开始唱歌。",
    "level_01 ",                        "res/video/intro.mp4 ",
    "2024-06-01 ",                      "Hello, world! ",
    "𠀀𠀁",                             "\n",
};

std::string makeText() {
    std::string text;
    std::uint32_t state = 20240601;
    while (text.size() < kTextBytes) {
        state = state * 1664525u + 1013904223u;
        text += kPieces[(state >> 16) % std::size(kPieces)];
    }
    return text;
}

const std::string& text() {
    static const std::string t = makeText();
    return t;
}

std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The text cut into names at code point boundaries.
const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        const std::string& t = text();
        std::uint32_t state = 7;
        std::size_t pos = 0;
        while (pos < t.size()) {
            state = state * 1664525u + 1013904223u;
            std::size_t want = kMinName + (state >> 16) % kNameSpread;
            std::size_t end = pos;
            while (end < t.size() && want > 0) {
                ++end;
                while (end < t.size() && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) ++end;
                --want;
            }
            out.push_back(t.substr(pos, end - pos));
            pos = end;
        }
        return out;
    }();
    return list;
}

// Every name once per iteration: far more names than the memo keeps, so
// each conversion does the full work, as the first look-up of a name does.
void BM_ToPinyin_NewNames(benchmark::State& state) {
    const auto& list = names();
    std::size_t chars = 0;
    for (const std::string& n : list) chars += codePoints(n);
    for (auto _ : state) {
        for (const std::string& n : list) benchmark::DoNotOptimize(PinYinUtil::toPinyin(n));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * chars));
}
BENCHMARK(BM_ToPinyin_NewNames)->Unit(benchmark::kMillisecond);

// The engine's repeated look-ups: a few hundred names, answered by the memo.
void BM_ToPinyin_RepeatedNames(benchmark::State& state) {
    const auto& all = names();
    const std::vector<std::string> list(all.begin(), all.begin() + 256);
    std::size_t chars = 0;
    for (const std::string& n : list) chars += codePoints(n);
    for (auto _ : state) {
        for (const std::string& n : list) benchmark::DoNotOptimize(PinYinUtil::toPinyin(n));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * chars));
}
BENCHMARK(BM_ToPinyin_RepeatedNames);

void BM_TWToCN_ZHCharTrans(benchmark::State& state) {
    const std::string& t = text();
    for (auto _ : state) benchmark::DoNotOptimize(ZHCharTrans::TWToCN(t));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_TWToCN_ZHCharTrans)->Unit(benchmark::kMillisecond);

void BM_TWToCN_OpenCC(benchmark::State& state) {
    const opencc::SimpleConverter converter("t2s.json");
    const std::string& t = text();
    for (auto _ : state) benchmark::DoNotOptimize(converter.Convert(t));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_TWToCN_OpenCC)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
