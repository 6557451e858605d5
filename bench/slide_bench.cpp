// A kinetic list under a flick, headless (Mesa's llvmpipe): 1,000 rows, each
// a backdrop and an icon from one atlas, in a 400 × 560 view. One frame is
// the frame loop's step (the flick tween moves the layer, the list culls its
// rows and moves its scroll position) and the stage drawn with a pixel read
// back. Culling keeps the drawn rows to the few in view; the same list with
// culling off draws every row, for comparison in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyTweenerManager.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "ui/MySlideMC.h"

namespace {

constexpr int kRows = 1000;
constexpr int kPitch = 100;

struct Scene {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::shared_ptr<AppStage> app;
    std::unique_ptr<pf::gpu::GpuRuntime> gpu;
    std::shared_ptr<MySlideMC> list;

    explicit Scene(bool culling) {
        runtime.setHeadless(true);
        Config::playSpeedTrue = 30;
        app = std::make_shared<AppStage>(runtime);
        MainManager::getInstence().init(app);
        pf::gpu::GpuRuntime::Options o;  // 1280 × 640, the app's stage
        gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, o);
        if (!gpu->isValid()) {
            std::fprintf(stderr, "no context: %s\n", gpu->error().c_str());
            std::abort();
        }
        auto picture = std::make_shared<pf::gpu::BitmapData>(128, 64, 0xFF3366CCu);
        picture->fillRect(pf::gpu::Rectangle{64, 0, 64, 64}, 0xFFCC6633u);
        auto atlas = std::make_shared<pf::gpu::TextureAtlas>(
            pf::gpu::Texture::fromBitmapData(picture),
            "<TextureAtlas imagePath=\"icons.png\"><SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"64\" height=\"64\"/>"
            "<SubTexture name=\"b\" x=\"64\" y=\"0\" width=\"64\" height=\"64\"/></TextureAtlas>");
        auto layer = std::make_shared<pf::gpu::Sprite>();
        layer->setX(100);
        layer->setY(40);
        gpu->stage().addChild(layer);
        MySlideMC::Items rows;
        for (int i = 0; i < kRows; ++i) {
            auto row = std::make_shared<pf::gpu::Sprite>();
            row->addChild(std::make_shared<pf::gpu::Quad>(400, 90, i % 2 ? 0xEEEEEE : 0xDDDDDD));
            auto icon = std::make_shared<pf::gpu::Image>(atlas->getTexture(i % 3 ? "a" : "b"));
            icon->setX(13);
            icon->setY(13);
            row->addChild(icon);
            row->setY(i * kPitch);
            layer->addChild(row);
            rows.push_back(row);
        }
        list = MySlideMC::create(layer, false, true, {0, 0, 400, 560}, "plain");
        list->setItems(rows, pf::Value::null());
        list->h0 = culling ? kPitch : 0;
        list->onCheckVisible();
    }
    ~Scene() {
        list->destroyF();
        MainManager::_instence->destroyF();
        MainManager::_instence = nullptr;
    }
    // A fresh flick toward the end whenever the last one has died out or hit an edge.
    void flickIfStill() {
        if (MainManager::_instence->MTM->hasTween(static_cast<const pf::Host*>(list->Layer.get()))) return;
        const double v = list->Layer->y() < list->minY + 5000 ? 30 : -30;
        list->slideF(pf::Value::object({{"类型", pf::Value("滑动")}, {"x", pf::Value(0)}, {"y", pf::Value(v)}}));
    }
};

void frames(benchmark::State& state, bool culling) {
    Scene s(culling);
    for (auto _ : state) {
        s.flickIfStill();
        s.runtime.step();
        s.gpu->render(true);
        auto px = s.gpu->context()->readPixels(0, 0, 1, 1);
        benchmark::DoNotOptimize(px);
    }
    state.counters["draw_calls"] = s.gpu->lastDrawCount();
    state.counters["rows_shown"] = s.list->visibleItemCount();
    state.counters["rows"] = kRows;
}

void BM_Frame1000RowListFlicking(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_Frame1000RowListFlicking)->Unit(benchmark::kMillisecond);

void BM_Frame1000RowListFlickingNoCulling(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_Frame1000RowListFlickingNoCulling)->Unit(benchmark::kMillisecond);

// The list's own share of a frame: the flick step and culling, without drawing.
void BM_Update1000RowListFlicking(benchmark::State& state) {
    Scene s(true);
    for (auto _ : state) {
        s.flickIfStill();
        s.runtime.step();
    }
}
BENCHMARK(BM_Update1000RowListFlicking)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
