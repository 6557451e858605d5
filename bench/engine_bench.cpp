// Loading an engine movie library of about 2 MB: the AMF 3 decode alone,
// decode plus post-processing with every symbol expanded (as a movement
// library is read), and the whole way through the asset manager's queue
// (read from the install root, decode, post-processing; its symbols expand
// when first asked for; the queue's 10 and 20 ms answers run on a virtual
// clock, so they add no wall time). The heap the library holds is reported
// as the counter held_MB; first_ask_ms is the expansion of one symbol on
// its first ask.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/foundation/AppLoadFile.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/KmcBuilder.h"

namespace {

using pf::test::KmcBuilder;

// Figures a game library of this size might have: symbols of a few dozen
// frames, several layers each, motion tweens between keyframes, hit boxes
// and frame scripts.
constexpr int kSymbols = 372;
constexpr int kFrames = 60;
constexpr int kLayers = 6;
constexpr int kKeyframeSpan = 4;

const std::vector<std::uint8_t>& libraryBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        KmcBuilder b("bench");
        for (int s = 0; s < kSymbols; ++s) {
            KmcBuilder::Symbol symbol = b.symbol("sym" + std::to_string(s));
            symbol.frames(kFrames).label("idle", 0, kFrames / 2).label("walk", kFrames / 2);
            for (int l = 0; l < kLayers; ++l) {
                std::vector<KmcBuilder::Key> keys;
                for (int f = 0; f < kFrames; f += kKeyframeSpan + 1)
                    keys.push_back(KmcBuilder::key("img_" + std::to_string(l))
                                       .at(f * 1.5, l * 2.25)
                                       .span(kKeyframeSpan)
                                       .move(-0.5, 0.25)
                                       .pivot(12.5, 30)
                                       .name("part" + std::to_string(l)));
                symbol.layer(keys);
            }
            for (int f = 0; f < kFrames; f += 10) symbol.area(f, "hit", 0, 0, 40, 80, 9).script(f, "n_h:1;shake:2", 9);
        }
        for (int i = 0; i < 8; ++i) b.picture("atlas", "img_" + std::to_string(i), 16, 16, 0xFF00FF00);
        return b.bytes();
    }();
    return bytes;
}

void decodeOnly(benchmark::State& state) {
    const auto& bytes = libraryBytes();
    double held = 0;
    for (auto _ : state) {
        std::size_t before = mallinfo2().uordblks;
        std::optional<pf::Value> lib = KAssetManager::decodeLibrary(bytes);
        held = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
        benchmark::DoNotOptimize(lib);
        KAssetManager::releaseTree(*lib);
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["held_MB"] = held;
}

void decodeAndExpand(benchmark::State& state) {
    const auto& bytes = libraryBytes();
    double held = 0;
    for (auto _ : state) {
        std::size_t before = mallinfo2().uordblks;
        std::optional<pf::Value> lib = KAssetManager::decodeLibrary(bytes);
        KAssetManager manager;
        manager.kmcNext(*lib, 1);
        held = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
        benchmark::DoNotOptimize(lib);
        state.PauseTiming();
        KAssetManager::releaseTree(*lib);
        lib.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["held_MB"] = held;
}

double firstAskMs = 0;

void loadThroughTheQueue(benchmark::State& state) {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "engine_bench";
    std::filesystem::create_directories(root / "app/res");
    std::filesystem::create_directories(root / "storage");
    {
        std::ofstream out(root / "app/res/bench.kmc", std::ios::binary);
        out.write(reinterpret_cast<const char*>(libraryBytes().data()),
                  static_cast<std::streamsize>(libraryBytes().size()));
    }
    pf::io::Files::instance().setRoots(pf::io::Roots(root / "app", root / "storage"));
    auto clock = std::make_shared<pf::VirtualClock>(0);
    pf::Runtime runtime(clock);
    Util::hostRuntime = [&runtime]() -> pf::Runtime& { return runtime; };
    Util::tmpDirectoryPath = (root / "storage").string();
    Util::applicationDirectoryPath = (root / "app").string();
    Util::getFileByteArray = &AppLoadFile::getFileByteArray;
    Util::getFileByteArraySync = &AppLoadFile::getFileByteArraySync;
    Util::cancelSyncLoad = &AppLoadFile::cancelSyncLoad;
    KAssetManager manager;
    double held = 0;
    for (auto _ : state) {
        std::size_t before = mallinfo2().uordblks;
        manager.addLoad("bench");
        bool done = false;
        manager.loadQueue([&done](double p) { done = p == 1; });
        while (!done) runtime.step();
        benchmark::DoNotOptimize(manager.getLibObj("bench"));
        state.PauseTiming();
        held = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
        // The first ask of one symbol expands it (the clip's binding asks so).
        pf::Value lib = manager.getLibObj("bench");
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(manager.getMCObject(lib, "sym7"));
        firstAskMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        lib = pf::Value();
        manager.disposeLib(pf::Value("bench"), true);
        runtime.step(5);
        state.ResumeTiming();
    }
    state.counters["held_MB"] = held;
    state.counters["first_ask_ms"] = firstAskMs;
    Util::hostRuntime = nullptr;
    Util::getFileByteArray = nullptr;
    Util::getFileByteArraySync = nullptr;
    Util::cancelSyncLoad = nullptr;
    std::filesystem::remove_all(root);
}

BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAndExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(loadThroughTheQueue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
