// Engine clips under load: 1,000 playing clips of one builder-made symbol
// (60 frames at 33 ms, three moving image layers and a nested clip of ten
// frames stepped by its parent), stepped for one frame by the animation
// clock, with and without drawing them headless (Mesa's llvmpipe). Each
// step moves every clip one frame: each layer's record changes, so every
// element is placed again. The memory counter is the heap the clips hold.
// The atlas variant cuts the three pictures from one texture.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/KmcBuilder.h"

namespace {

using pf::test::KmcBuilder;

constexpr int kClips = 1000;
constexpr double kStepMs = 34;  // one frame time and a little more

struct Scene {
    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>(1000);
    pf::Runtime runtime{clock};
    std::unique_ptr<pf::gpu::GpuRuntime> gpu;
    pf::Value lib;
    std::vector<std::shared_ptr<KMovieClip>> clips;
    double heldMiB = 0;

    explicit Scene(bool atlas) {
        runtime.setHeadless(true);
        Util::hostRuntime = [this]() -> pf::Runtime& { return runtime; };
        gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, pf::gpu::GpuRuntime::Options{});
        if (!gpu->isValid()) {
            std::fprintf(stderr, "no context: %s\n", gpu->error().c_str());
            std::abort();
        }
        KmcBuilder b("bench");
        auto moving = [](const char* name, double dx) {
            std::vector<KmcBuilder::Key> keys;
            for (int k = 0; k < 6; ++k) keys.push_back(KmcBuilder::key(name).at(k * 10, 0).span(9).move(dx, 0.5));
            return keys;
        };
        b.symbol("root").frames(60).frameTime(33).label("loop", 0).layer(moving("img_a", -1)).layer(
            moving("img_b", 1)).layer(moving("img_c", -2)).layer({KmcBuilder::key("wing").span(59)});
        b.symbol("wing").frames(10).frameTime(33).layer({KmcBuilder::key("img_a").span(9).move(0, -1)});
        lib = *KAssetManager::decodeLibrary(b.bytes());
        KAssetManager::getInstance().kmcNext(lib, 1);
        pf::Value ts = pf::Value::object();
        if (atlas) {
            // The three pictures cut from one atlas texture, as a library's
            // atlases give them.
            std::shared_ptr<pf::gpu::Texture> sheet = pf::gpu::Texture::fromColor(48, 16, 0x3366CC);
            double x = 0;
            for (const char* name : {"img_a", "img_b", "img_c"}) {
                std::shared_ptr<pf::gpu::Texture> piece =
                    pf::gpu::Texture::fromTexture(sheet, pf::gpu::Rectangle{x, 0, 16, 16});
                ts.set(name, pf::Value::object({{"t", TextureValue::wrap(piece)}}));
                x += 16;
            }
        } else {
            for (const char* name : {"img_a", "img_b", "img_c"})
                ts.set(name,
                       pf::Value::object({{"t", TextureValue::wrap(pf::gpu::Texture::fromColor(16, 16, 0x3366CC))}}));
        }
        lib.set("ts", ts);
        auto layer = std::make_shared<pf::gpu::Sprite>();
        gpu->stage().addChild(layer);
        gpu->start();
        std::size_t before = mallinfo2().uordblks;
        for (int i = 0; i < kClips; ++i) {
            auto clip = KMovieClip::create(lib);
            clip->setX((i * 37) % 1280);
            clip->setY((i * 91) % 640);
            layer->addChild(clip);
            clips.push_back(clip);
        }
        runtime.advance(1);
        for (auto& clip : clips) clip->gotoAndPlayLabel("loop");
        heldMiB = static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
    }

    void step() {
        runtime.advance(kStepMs);
        gpu->juggler().advanceTime(kStepMs / 1000);
    }
};

// One scene at a time (the GPU runtime is one per process); the atlas scene
// replaces the other when a benchmark asks for it.
Scene& scene(bool atlas = false) {
    static std::unique_ptr<Scene> s;
    static bool made = false, madeAtlas = false;
    if (!made || madeAtlas != atlas) {
        s.reset();
        s = std::make_unique<Scene>(atlas);
        made = true;
        madeAtlas = atlas;
    }
    return *s;
}

void BM_Step1000ClipsUpdate(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.step();
    state.counters["clips"] = kClips;
    state.counters["frame"] = s.clips.front()->currentFrame();
    state.counters["held_MiB"] = s.heldMiB;
}
BENCHMARK(BM_Step1000ClipsUpdate)->Unit(benchmark::kMillisecond);

// Update and draw one frame (the readback of a pixel waits until the GPU
// has finished, so the time includes the drawing); with `atlas` the three
// pictures are cut from one atlas.
void stepAndDraw(benchmark::State& state, bool atlas) {
    Scene& s = scene(atlas);
    for (auto _ : state) {
        s.step();
        s.gpu->render(true);
        auto px = s.gpu->context()->readPixels(0, 0, 1, 1);
        benchmark::DoNotOptimize(px);
    }
    state.counters["draw_calls"] = s.gpu->lastDrawCount();
    state.counters["clips"] = kClips;
}
void BM_Step1000ClipsUpdateAndDraw(benchmark::State& state) { stepAndDraw(state, false); }
BENCHMARK(BM_Step1000ClipsUpdateAndDraw)->Unit(benchmark::kMillisecond);
void BM_Step1000AtlasClipsUpdateAndDraw(benchmark::State& state) { stepAndDraw(state, true); }
BENCHMARK(BM_Step1000AtlasClipsUpdateAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
