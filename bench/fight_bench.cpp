// The fight scene of the content pack (content/fight/caodi.json, written by
// the content builder into a temporary packaged folder and loaded by the
// asset manager onto a headless GPU): building the scene from its loaded
// library (six layers in three groups, the drifting cloud strip with its
// tile, the fence's tiled strip, the layout and the camera), and one frame
// in which the camera moves: the request, the content container's move
// with every layer's parallax, the relay, and the frame drawn (llvmpipe).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <memory>

#include "ContentPack.h"
#include "engine/foundation/AppLoadFile.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/FightHooks.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Stage.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace {

struct Bench {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fight_bench_" + std::to_string(::getpid()));
    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>(1000);
    pf::Runtime runtime{clock};
    std::unique_ptr<pf::gpu::GpuRuntime> gpu;
    pf::Value lib;

    Bench() {
        std::filesystem::create_directories(dir / "storage");
        if (auto failed = content::ContentPack::buildFightLibraries(PF_CONTENT_SOURCE "/fight", dir / "app" / "res")) {
            std::fprintf(stderr, "content: %s\n", failed->c_str());
            std::abort();
        }
        pf::io::Files::instance().setRoots(pf::io::Roots(dir / "app", dir / "storage"));
        runtime.setHeadless(true);
        Util::hostRuntime = [this]() -> pf::Runtime& { return runtime; };
        Util::tmpDirectoryPath = (dir / "storage").string();
        Util::applicationDirectoryPath = (dir / "app").string();
        Util::getFileByteArray = &AppLoadFile::getFileByteArray;
        Util::getFileByteArraySync = &AppLoadFile::getFileByteArraySync;
        Util::cancelSyncLoad = &AppLoadFile::cancelSyncLoad;
        pf::gpu::GpuRuntime::Options o;
        o.stageWidth = 1280;
        o.stageHeight = 640;
        o.skipUnchangedFrames = false;
        gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, o);
        if (!gpu->isValid()) {
            std::fprintf(stderr, "no context: %s\n", gpu->error().c_str());
            std::abort();
        }
        gpu->start();
        KMovieClip::registerClass();
        FightHooks::install();
        auto answered = std::make_shared<bool>(false);
        KAssetManager::getInstance().addLoad("caodi", pf::Value("scene"),
                                             pf::Fn::make([this, answered](const pf::Value& l, const pf::Value&) {
                                                 lib = l;
                                                 *answered = true;
                                             }));
        KAssetManager::getInstance().loadStart();
        for (int i = 0; i < 300 && !*answered; ++i) runtime.step(1);
        if (!lib.isObject()) {
            std::fprintf(stderr, "the scene library did not load\n");
            std::abort();
        }
    }
    ~Bench() {
        FightHooks::uninstall();
        KAssetManager::getInstance().disposeAll(pf::Value::null(), true);
        gpu->dispose();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_BuildScene(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        auto scene = KWorld::create(b.lib);
        scene->setWidth(1280);
        scene->setHeight(640);
        benchmark::DoNotOptimize(scene->line1);
        scene->dispose();
    }
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMicrosecond);

// One frame of a camera that keeps moving: a new target each frame (at once,
// easing 1, alternating across the scene) and the frame run and drawn.
void BM_CameraMovingFrame(benchmark::State& state) {
    Bench& b = bench();
    const bool draw = state.range(0) != 0;
    auto scene = KWorld::create(b.lib);
    b.gpu->stage().addChild(scene);
    int i = 0;
    for (auto _ : state) {
        const double x = 640 + (i++ % 20) * 64;
        scene->cameraMoveToP(x, 320, std::nan(""), 1);
        if (draw) {
            b.runtime.step(1);
        } else {
            b.clock->advance(1000.0 / 30);
            KMovieClip::animationClock()->advanceTime(1.0 / 30);
        }
        benchmark::DoNotOptimize(scene->getCameraLeft());
    }
    state.counters["draw_calls"] = b.gpu->lastDrawCount();
    scene->dispose();
}
BENCHMARK(BM_CameraMovingFrame)->Arg(0)->Arg(1)->ArgName("drawn")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
