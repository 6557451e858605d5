// The fight scene of the content pack (content/fight/caodi.json, written by
// the content builder into a temporary packaged folder and loaded by the
// asset manager onto a headless GPU): building the scene from its loaded
// library (six layers in three groups, the drifting cloud strip with its
// tile, the fence's tiled strip, the layout and the camera), and one frame
// in which the camera moves: the request, the content container's move
// with every layer's parallax, the relay, and the frame drawn (llvmpipe).
// Moving and landing: n sprites jumping along the floor, one frame each.
// The hit pass: n scarecrows of the content pack on the two walking lines,
// every one showing a frame with a body box and an attack box that reaches
// its neighbour, against a plain all-pairs loop over the same boxes.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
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
    pf::Value scarecrow;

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
        KAssetManager::getInstance().addLoad("daocaoren", pf::Value("person"),
                                             pf::Fn::make([this](const pf::Value& l, const pf::Value&) { scarecrow = l; }));
        KAssetManager::getInstance().loadStart();
        for (int i = 0; i < 300 && !(*answered && scarecrow.isObject()); ++i) runtime.step(1);
        if (!lib.isObject() || !scarecrow.isObject()) {
            std::fprintf(stderr, "the scene libraries did not load\n");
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

// A scarecrow that is handed its frame's boxes, as its clip hands them.
class Fighter : public KGameSprite {
public:
    using KGameSprite::KGameSprite;
    static std::shared_ptr<Fighter> make(const pf::Value& lib) {
        Options o;
        o.set_blendMode = true;
        o.srcLibObj = pf::Value::null();
        auto f = std::make_shared<Fighter>(o);
        build(f, resolveLibrary(lib), "root", 1, o);
        f->construct();
        return f;
    }
    void show(const pf::Value& areas) { areaHandle(areas); }
};

struct Crowd {
    std::shared_ptr<KWorld> scene;
    std::vector<std::shared_ptr<Fighter>> sprites;
    pf::Value frameAreas;
    Crowd(Bench& b, int n) {
        scene = KWorld::create(b.lib);
        b.gpu->stage().addChild(scene);
        // A body box and an attack box reaching 20..80 in front, one record
        // pair for all (the sprites of one symbol share their frame data).
        frameAreas = pf::Value::array(
            {pf::Value::object({{"id", "身体"}, {"type", 1}, {"x", -24}, {"y", -150}, {"w", 48}, {"h", 150}}),
             pf::Value::object({{"id", "攻击"}, {"x", 20}, {"y", -110}, {"w", 60}, {"h", 30}})});
        for (int i = 0; i < n; ++i) {
            auto f = Fighter::make(b.scarecrow);
            f->group(i % 4 < 2 ? "a" : "b");
            scene->addGameSprite(f, i % 2 == 0 ? 1 : 2);
            sprites.push_back(f);
        }
        scene->flushDepth();
        // Evenly along the floor; neighbours on a line stand within reach.
        const double step = 2400.0 / std::max(1, n / 2);
        for (int i = 0; i < n; ++i) {
            sprites[i]->moveToX(80 + (i / 2) * step * 0.5 + (i % 2) * 7);
            if (i % 3 == 0) sprites[i]->turnDirection(true);
        }
    }
    ~Crowd() { scene->dispose(); }
};

// One frame of the scene's hit pass: every sprite shows its frame's boxes
// and runs its pass through the scene's hit check.
void BM_HitPassFrame(benchmark::State& state) {
    Bench& b = bench();
    Crowd crowd(b, static_cast<int>(state.range(0)));
    KGameSprite::checkAreaMinTime = 10;
    for (auto _ : state) {
        b.clock->advance(1000.0 / 30);
        for (auto& f : crowd.sprites) f->show(crowd.frameAreas);
    }
    int hits = 0;
    for (auto& f : crowd.sprites)
        hits += f->passList().landedCount();
    state.counters["sprites"] = static_cast<double>(state.range(0));
    state.counters["hitting"] = hits;
}
BENCHMARK(BM_HitPassFrame)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// One frame of n sprites moving and landing in one scene: each jumps
// forward again as soon as it has landed, and the animation clock steps
// every clip and every running motion integrator by 1/30 s (the
// integrators move the sprites through moveToX, change their heights, look
// for their floors and land them).
void BM_MovingAndLandingFrame(benchmark::State& state) {
    Bench& b = bench();
    Crowd crowd(b, static_cast<int>(state.range(0)));
    const double ps = Util::powerScale;
    int landings = 0;
    // Idle loops keep the push running (a plain sprite's label entry
    // otherwise ends its push).
    if (!crowd.sprites.empty()) crowd.sprites[0]->getLabelObj("待机").set("noStopPower", true);
    for (auto& f : crowd.sprites) {
        f->gotoAndPlayLabel("待机");
        f->addEventListener(KGameSprite::EVENT_TOUCH_FLOOR, [&landings](pf::gpu::Event&) { ++landings; });
    }
    int turn = 0;
    for (auto _ : state) {
        for (auto& f : crowd.sprites)
            if (f->jumpY() == 0 && !f->kml->isOnClock()) {
                if (++turn % 7 == 0) f->turnDirection(true);
                f->kml->setMovie(6 * ps, -20 * ps, 2 * ps, 1 * ps);
            }
        b.clock->advance(1000.0 / 30);
        KMovieClip::animationClock()->advanceTime(1.0 / 30);
    }
    state.counters["sprites"] = static_cast<double>(state.range(0));
    state.counters["landings"] = landings;
    state.counters["in_air"] = static_cast<double>(std::count_if(
        crowd.sprites.begin(), crowd.sprites.end(), [](const auto& f) { return f->jumpY() < 0; }));
    state.counters["on_clock"] = static_cast<double>(std::count_if(
        crowd.sprites.begin(), crowd.sprites.end(), [](const auto& f) { return f->kml->isOnClock(); }));
}
BENCHMARK(BM_MovingAndLandingFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same boxes, normalised once into plain numbers, every attack box tested
// against every body box of the other group on the same line.
void BM_AllPairsFrame(benchmark::State& state) {
    Bench& b = bench();
    Crowd crowd(b, static_cast<int>(state.range(0)));
    struct Plain {
        AreaBox attack, body;
        const void* layer;
        bool groupA;
    };
    std::vector<Plain> boxes;
    for (auto& f : crowd.sprites) {
        f->show(crowd.frameAreas);
        Plain p;
        p.attack = *f->formatArea(crowd.frameAreas.at(1));
        p.body = *f->formatArea(crowd.frameAreas.at(0));
        p.layer = f->parent();
        p.groupA = f->group() == "a";
        boxes.push_back(p);
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Plain& a : boxes)
            for (const Plain& t : boxes) {
                if (&a == &t || a.layer != t.layer || a.groupA == t.groupA) continue;
                if (a.attack.x < t.body.x2 && a.attack.x2 > t.body.x && a.attack.y < t.body.y2 && a.attack.y2 > t.body.y)
                    ++hits;
            }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["sprites"] = static_cast<double>(state.range(0));
    state.counters["pairs_hit"] = hits;
}
BENCHMARK(BM_AllPairsFrame)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
