// The GPU display tree under load, headless (Mesa's llvmpipe): one frame of
// 10,000 images from one atlas, updated (moved and turned) and drawn. The
// counters give the draw calls of the frame, which batching keeps at one per
// run of equal texture, blend mode and clip. Then the line game's frame with
// anti-aliasing off, multisampled and by the enlarged buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace {

constexpr int kImages = 10000;
constexpr int kAtlasCells = 16;  // 4 × 4 cells of 32 pixels

struct Scene {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::unique_ptr<pf::gpu::GpuRuntime> gpu;
    std::shared_ptr<pf::gpu::TextureAtlas> atlas;
    std::vector<std::shared_ptr<pf::gpu::Image>> images;

    Scene() {
        runtime.setHeadless(true);
        pf::gpu::GpuRuntime::Options o;  // 1280 × 640, the app's stage
        gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, o);
        if (!gpu->isValid()) {
            std::fprintf(stderr, "no context: %s\n", gpu->error().c_str());
            std::abort();
        }
        auto picture = std::make_shared<pf::gpu::BitmapData>(128, 128, 0xFFFFFFFF);
        std::string xml = "<TextureAtlas imagePath=\"bench.png\">";
        for (int i = 0; i < kAtlasCells; ++i) {
            const int x = (i % 4) * 32, y = (i / 4) * 32;
            picture->fillRect(pf::gpu::Rectangle{double(x + 4), double(y + 4), 24, 24}, 0xFF000000u | (0x101010u * i));
            xml += "<SubTexture name=\"cell" + std::to_string(i) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                   std::to_string(y) + "\" width=\"32\" height=\"32\"/>";
        }
        xml += "</TextureAtlas>";
        atlas = std::make_shared<pf::gpu::TextureAtlas>(pf::gpu::Texture::fromBitmapData(picture), xml);
        auto layer = std::make_shared<pf::gpu::Sprite>();
        gpu->stage().addChild(layer);
        for (int i = 0; i < kImages; ++i) {
            auto img = std::make_shared<pf::gpu::Image>(atlas->getTexture("cell" + std::to_string(i % kAtlasCells)));
            img->setPivotX(16);
            img->setPivotY(16);
            img->setX((i * 37) % 1280);
            img->setY((i * 91) % 640);
            img->setColor(0xFFFFFF - (i % 200) * 0x010101);
            layer->addChild(img);
            images.push_back(img);
        }
        gpu->start();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void update(Scene& s, int frame) {
    for (std::size_t i = 0; i < s.images.size(); ++i) {
        auto& img = *s.images[i];
        img.setRotation(img.rotation() + 0.01);
        img.setX(std::fmod(img.x() + 1.0 + (i % 3), 1280.0));
        img.setAlpha(0.5 + 0.5 * std::sin((frame + static_cast<int>(i)) * 0.05));
    }
}

// Update and draw one frame, as the runtime does (the readback of a pixel
// waits until the GPU has finished, so the time includes the drawing).
void BM_Frame10kImagesOneAtlas(benchmark::State& state) {
    Scene& s = scene();
    int frame = 0;
    for (auto _ : state) {
        update(s, frame++);
        s.gpu->render(true);
        auto px = s.gpu->context()->readPixels(0, 0, 1, 1);
        benchmark::DoNotOptimize(px);
    }
    state.counters["draw_calls"] = s.gpu->lastDrawCount();
    state.counters["images"] = kImages;
}
BENCHMARK(BM_Frame10kImagesOneAtlas)->Unit(benchmark::kMillisecond);

// The update alone: setters and matrix work on the CPU.
void BM_Update10kImages(benchmark::State& state) {
    Scene& s = scene();
    int frame = 0;
    for (auto _ : state) update(s, frame++);
}
BENCHMARK(BM_Update10kImages)->Unit(benchmark::kMillisecond);

// Drawing an unchanged stage is skipped entirely.
void BM_UnchangedFrameSkipped(benchmark::State& state) {
    Scene& s = scene();
    s.gpu->render(true);
    for (auto _ : state) benchmark::DoNotOptimize(s.gpu->render(false));
}
BENCHMARK(BM_UnchangedFrameSkipped);

// The line game's screen: a background, six pictures and six targets, three
// kept lines and the one that follows the finger (stretched, turned images
// of the line picture, as the line games draw them).
struct LineScene {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::unique_ptr<pf::gpu::GpuRuntime> gpu;
    std::shared_ptr<pf::gpu::Image> drawing;

    LineScene() {
        runtime.setHeadless(true);
        gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, pf::gpu::GpuRuntime::Options{});
        if (!gpu->isValid()) {
            std::fprintf(stderr, "no context: %s\n", gpu->error().c_str());
            std::abort();
        }
        auto& stage = gpu->stage();
        stage.addChild(std::make_shared<pf::gpu::Image>(
            pf::gpu::Texture::fromBitmapData(std::make_shared<pf::gpu::BitmapData>(1280, 640, 0xFFFFF4E0))));
        auto card = pf::gpu::Texture::fromBitmapData(std::make_shared<pf::gpu::BitmapData>(160, 120, 0xFF80C0FF));
        for (int i = 0; i < 12; ++i) {
            auto img = std::make_shared<pf::gpu::Image>(card);
            img->setX(150 + (i % 6) * 180);
            img->setY(i < 6 ? 120 : 420);
            stage.addChild(img);
        }
        auto line = pf::gpu::Texture::fromBitmapData(std::make_shared<pf::gpu::BitmapData>(8, 8, 0xFFFF8C00));
        for (int i = 0; i < 4; ++i) {
            auto l = std::make_shared<pf::gpu::Image>(line);
            l->setPivotY(4);
            l->setX(230 + i * 180);
            l->setY(240);
            l->setWidth(420);
            l->setRotation(0.6 + i * 0.2);
            stage.addChild(l);
            drawing = l;
        }
        gpu->start();
    }
};

LineScene& lineScene() {
    static LineScene s;
    return s;
}

// One frame: the drawn line turns after the finger, the stage is drawn (and
// smoothed) and a pixel read back. Argument: the anti-aliasing level; the
// second: 1 to smooth by the enlarged buffer where multisampling exists.
void BM_LineGameFrame(benchmark::State& state) {
    LineScene& s = lineScene();
    s.gpu->setAntiAliasing(static_cast<int>(state.range(0)));
    s.gpu->painter()->setPreferSupersampling(state.range(1) != 0);
    int frame = 0;
    for (auto _ : state) {
        s.drawing->setRotation(0.6 + 0.3 * std::sin(frame++ * 0.1));
        s.gpu->render(true);
        auto px = s.gpu->context()->readPixels(0, 0, 1, 1);
        benchmark::DoNotOptimize(px);
    }
    state.counters["samples"] = s.gpu->painter()->samplesInUse();
    state.counters["draw_calls"] = s.gpu->lastDrawCount();
}
BENCHMARK(BM_LineGameFrame)->Args({0, 0})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
