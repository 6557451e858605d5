// Asset bundles, headless (Mesa's llvmpipe): reading a bundle of about 2 MB
// (its description inflated and parsed, the atlas picture decoded and
// uploaded) and making 1,000 objects from it by class link: sprites of six
// images and a text, and frame clips of eight frames. Beside the description
// read: the same read through the JSON event reader, the marking alone and
// the release of the parsed tree alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bundle/swf/Swf.h"
#include "bundle/swf/SwfFiles.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextureStore.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/BundleBuilder.h"

namespace {

constexpr int kPictures = 140;      // 64 × 64 pixels of noise each: about 2 MB of PNG
constexpr int kSprites = 2000;      // symbols in the description, enough for ~2 MB of JSON
constexpr int kClips = 400;
constexpr int kObjectsMade = 1000;  // half sprites, half clips

std::string record(const std::string& type, const std::string& url, int i, bool inFrame) {
    std::string r = "{\"type\": \"" + type + "\", \"url\": \"" + url + "\", \"name\": \"n" + std::to_string(i) +
                    "\", \"x\": " + std::to_string(i * 3 % 1280) + ".5, \"y\": " + std::to_string(i * 7 % 640) +
                    ".25, \"sx\": 1, \"sy\": 1, \"skewx\": 0, \"skewy\": 0, \"alpha\": 1";
    if (inFrame) r += ", \"index\": 0";
    if (type == "text")
        r += ", \"w\": 120, \"h\": 24, \"text\": \"标题文字" + std::to_string(i) +
             "\", \"font\": \"hyxl\", \"color\": 0, \"size\": 20, \"align\": \"center\"";
    return r + "}";
}

struct Fixture {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::unique_ptr<pf::gpu::GpuRuntime> gpu;
    std::filesystem::path dir;
    std::uintmax_t totalBytes = 0;
    std::uintmax_t descriptionBytes = 0;

    Fixture() {
        runtime.setHeadless(true);
        gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, pf::gpu::GpuRuntime::Options{});
        if (!gpu->isValid()) {
            std::fprintf(stderr, "no context: %s\n", gpu->error().c_str());
            std::exit(1);
        }
        Swf::init(std::make_shared<pf::gpu::Sprite>());
        SwfMovieClip::FPS_default = 30;
        SwfMovieClip::TimeFrame = 1000.0 / 30;
        dir = std::filesystem::temp_directory_path() / ("bundle_bench_" + std::to_string(::getpid()));
        pf::test::BundleBuilder b("big");
        for (int p = 0; p < kPictures; ++p) {
            // Noisy pictures, so the PNG is as large as a real atlas.
            auto bmp = std::make_shared<pf::gpu::BitmapData>(64, 64, 0);
            std::uint32_t s = 0x9E3779B9u * static_cast<std::uint32_t>(p + 1);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    s = s * 1664525u + 1013904223u;
                    bmp->setPixel32(x, y, 0xFF000000u | (s >> 8));
                }
            const std::string link = "img_" + std::to_string(p);
            b.picture(link, bmp);
            b.sectionJson("img", link, "[{\"适配\": {\"x\": " + std::to_string(p) + "}}, 32, 32]");
        }
        b.sectionJson("text", "tx_label", "true");
        for (int s = 0; s < kSprites; ++s) {
            std::string e = "[{\"鼠标区域\": {\"x0\": 0, \"x1\": 100, \"y0\": 0, \"y1\": 50}}";
            for (int c = 0; c < 6; ++c) e += ", " + record("img", "img_" + std::to_string((s * 6 + c) % kPictures), c, false);
            e += ", " + record("text", "tx_label", 6, false) + "]";
            b.sectionJson("spr", "spr_" + std::to_string(s), e);
        }
        for (int m = 0; m < kClips; ++m) {
            std::string frames;
            for (int f = 0; f < 8; ++f) {
                if (f) frames += ", ";
                frames += "[" + record("img", "img_" + std::to_string(m % kPictures), f, true) + ", " +
                          record("img", "img_" + std::to_string((m + 1) % kPictures), f, true) + "]";
            }
            b.sectionJson("mc", "mc_" + std::to_string(m),
                          "{\"frames\": [" + frames + "], \"labels\": [[\"a\", 0, 3], [\"b\", 4, 7]], \"objCount\": {\"img_" +
                              std::to_string(m % kPictures) + "\": [\"img\", 1], \"img_" +
                              std::to_string((m + 1) % kPictures) + "\": [\"img\", 1]}, \"loop\": true}");
        }
        b.write(dir);
        for (const auto& f : std::filesystem::directory_iterator(dir)) totalBytes += f.file_size();
        descriptionBytes = std::filesystem::file_size(dir / "big.bytes");
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::shared_ptr<Swf> open() {
        std::shared_ptr<Swf> got;
        SwfFiles::open(dir, "big", [&](const std::shared_ptr<Swf>& s) { got = s; });
        return got;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LoadBundle(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto swf = f.open();
        if (!swf) state.SkipWithError("bundle did not load");
        benchmark::DoNotOptimize(swf);
        swf->dispose(true);
    }
    state.counters["bundle_MB"] = static_cast<double>(f.totalBytes) / (1 << 20);
    state.counters["description_KB"] = static_cast<double>(f.descriptionBytes) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.totalBytes));
}
BENCHMARK(BM_LoadBundle)->Unit(benchmark::kMillisecond);

// The description alone: inflating and parsing about 2 MB of JSON text.
void BM_ReadDescription(benchmark::State& state) {
    auto& f = fixture();
    std::ifstream in(f.dir / "big.bytes", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pf::ByteArray description(std::move(bytes));
    auto store = std::make_shared<pf::gpu::TextureStore>();
    for (auto _ : state) {
        auto swf = Swf::create(description, store, nullptr);
        if (!swf) state.SkipWithError("description did not read");
        benchmark::DoNotOptimize(swf);
    }
    pf::ByteArray copy(std::span<const std::uint8_t>(description.data(), description.length()));
    copy.uncompress();
    state.counters["json_MB"] = static_cast<double>(copy.length()) / (1 << 20);
}
BENCHMARK(BM_ReadDescription)->Unit(benchmark::kMillisecond);

// Out of line, so a profile can single out the release.
[[gnu::noinline]] void dropTree(pf::Value& tree) { tree = pf::Value(); }

// The bytes the C library has handed out, in its heap and in blocks of their own.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Freeing a parsed and marked description, alone: what a bundle's release
// pays for its description tree. Beside it, the heap the tree holds (the C
// library's bytes in use while it lives, blocks' own overhead included).
void BM_FreeDescription(benchmark::State& state) {
    auto& f = fixture();
    pf::ByteArray description = pf::test::BundleBuilder::readBytes(f.dir / "big.bytes");
    description.uncompress();
    const std::string text = description.toString();
    std::size_t treeBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = heapInUse();
        pf::Value tree = pf::Json::parseOrNull(text);
        Tool_ObjUtils::markShared(tree);
        treeBytes = heapInUse() - before;
        state.ResumeTiming();
        dropTree(tree);
        benchmark::DoNotOptimize(tree);
    }
    state.counters["tree_KB"] = static_cast<double>(treeBytes) / 1024;
}
BENCHMARK(BM_FreeDescription)->Unit(benchmark::kMillisecond);

// The same description inflated, then parsed with the JSON event reader
// (the parse's fallback, which was the whole parse before) and marked.
void BM_ReadDescriptionByEvents(benchmark::State& state) {
    auto& f = fixture();
    const pf::ByteArray description = pf::test::BundleBuilder::readBytes(f.dir / "big.bytes");
    for (auto _ : state) {
        pf::ByteArray copy(std::span<const std::uint8_t>(description.data(), description.length()));
        copy.uncompress();
        auto tree = pf::Json::parseByEvents(copy.toString());
        if (!tree) state.SkipWithError("description did not read");
        Tool_ObjUtils::markShared(*tree);
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(BM_ReadDescriptionByEvents)->Unit(benchmark::kMillisecond);

// Marking a parsed description as shared data, alone (one flag per container).
void BM_MarkShared(benchmark::State& state) {
    auto& f = fixture();
    pf::ByteArray description = pf::test::BundleBuilder::readBytes(f.dir / "big.bytes");
    description.uncompress();
    const pf::Value tree = pf::Json::parseOrNull(description.toString());
    for (auto _ : state) Tool_ObjUtils::markShared(tree);
}
BENCHMARK(BM_MarkShared)->Unit(benchmark::kMillisecond);

void BM_Make1000Objects(benchmark::State& state) {
    auto& f = fixture();
    auto swf = f.open();
    for (auto _ : state) {
        std::vector<std::shared_ptr<pf::gpu::DisplayObject>> made;
        made.reserve(kObjectsMade);
        for (int i = 0; i < kObjectsMade / 2; ++i) {
            made.push_back(swf->createSprite("spr_" + std::to_string(i % kSprites)));
            made.push_back(swf->createMovieClip("mc_" + std::to_string(i % kClips)));
        }
        benchmark::DoNotOptimize(made);
        for (auto& o : made) o->dispose();
    }
    state.SetItemsProcessed(state.iterations() * kObjectsMade);
    swf->dispose(true);
}
BENCHMARK(BM_Make1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
