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

// The conversion without the memo, by the dense table of readings and by the
// binary search over the keys that the table is made from.
class PinYinUtilBenchAccess {
public:
    static std::string convert(std::string_view text) { return PinYinUtil::convert(text, false, false, false); }
    static std::string convertBySearch(std::string_view text) {
        return PinYinUtil::convertBySearch(text, false, false, false);
    }
};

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

// The names in Chinese characters alone: the pieces of Chinese text cut at
// their punctuation, so every character has a reading.
const std::vector<std::string>& hanziNames() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const std::string& n : names()) {
            std::string kept;
            for (std::size_t pos = 0; pos < n.size();) {
                const auto lead = static_cast<unsigned char>(n[pos]);
                const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                // The ideographs U+4E00 to U+9FFF start with E4 to E9.
                if (length == 3 && lead >= 0xE4 && lead <= 0xE9) kept.append(n, pos, length);
                pos += length;
            }
            if (!kept.empty()) out.push_back(kept);
        }
        return out;
    }();
    return list;
}

std::size_t codePointsOf(const std::vector<std::string>& list) {
    std::size_t chars = 0;
    for (const std::string& n : list) chars += codePoints(n);
    return chars;
}

// The conversion alone, no memo: the dense table against the binary search
// it replaced, on the mixed names and on names of Chinese characters only.
template <std::string (*Convert)(std::string_view)>
void convertNames(benchmark::State& state, const std::vector<std::string>& list) {
    const std::size_t chars = codePointsOf(list);
    for (auto _ : state) {
        for (const std::string& n : list) benchmark::DoNotOptimize(Convert(n));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * chars));
}
void BM_Pinyin_DenseTable(benchmark::State& state) {
    convertNames<&PinYinUtilBenchAccess::convert>(state, names());
}
void BM_Pinyin_BinarySearch(benchmark::State& state) {
    convertNames<&PinYinUtilBenchAccess::convertBySearch>(state, names());
}
void BM_Pinyin_DenseTable_Hanzi(benchmark::State& state) {
    convertNames<&PinYinUtilBenchAccess::convert>(state, hanziNames());
}
void BM_Pinyin_BinarySearch_Hanzi(benchmark::State& state) {
    convertNames<&PinYinUtilBenchAccess::convertBySearch>(state, hanziNames());
}
BENCHMARK(BM_Pinyin_DenseTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pinyin_BinarySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pinyin_DenseTable_Hanzi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pinyin_BinarySearch_Hanzi)->Unit(benchmark::kMillisecond);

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
    // Where the two conversions of the text part: code points that differ
    // (both keep the number of code points on this text).
    const std::string ours = ZHCharTrans::TWToCN(t), theirs = converter.Convert(t);
    std::size_t differing = 0;
    for (std::size_t a = 0, b = 0; a < ours.size() && b < theirs.size();) {
        std::size_t la = 1, lb = 1;
        while (a + la < ours.size() && (static_cast<unsigned char>(ours[a + la]) & 0xC0) == 0x80) ++la;
        while (b + lb < theirs.size() && (static_cast<unsigned char>(theirs[b + lb]) & 0xC0) == 0x80) ++lb;
        differing += ours.compare(a, la, theirs, b, lb) != 0;
        a += la;
        b += lb;
    }
    state.counters["differing"] = static_cast<double>(differing);
    state.counters["chars"] = static_cast<double>(codePoints(t));
}
BENCHMARK(BM_TWToCN_OpenCC)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
