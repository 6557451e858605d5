#pragma once
// FightStage: what the fight harnesses share: the engine and the fight
// layer on a virtual clock (headless runtime, an animation clock of the
// harness's own, the engine's timeouts stepped with it), the app's design
// stage (1280 × 640), the fight's hooks and classes, and the end of one
// input: scene, clips, timeouts and libraries released, so that the next
// input starts from nothing. The app's folder and storage are folders
// below the current one (scripts/fuzz runs harnesses in build/fuzz).
#include <filesystem>
#include <memory>

#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

class KWorld;

class FightStage {
public:
    static constexpr double kViewW = 1280;
    static constexpr double kViewH = 640;

    // The one stage of the process (made on first use, never torn down).
    static FightStage& get();

    // A scene of the library on the stage, sized to the view.
    std::shared_ptr<KWorld> scene(const pf::Value& lib);
    // Frames of ms each: the runtime, the animation clock and the timeouts.
    void frames(int n, double ms = 1000.0 / 30);
    // Ends the input: the scene, every clip and timeout, every library.
    void clear();

    // Every container of a decoded tree, held: the fight may take parts out
    // of the tree (a symbol's layers after the expansion, records it
    // replaces), and a hostile file's cycles in such a part are freed only
    // by releasing the part too (KAssetManager::releaseTree of the result,
    // after clear()).
    static pf::Value containersOf(const pf::Value& root);

    // The app's folder (files the engine reads below it, "res/...").
    const std::filesystem::path& appDir() const { return appDir_; }

private:
    FightStage();
    std::filesystem::path appDir_, storageDir_;
    std::shared_ptr<pf::VirtualClock> clock_ = std::make_shared<pf::VirtualClock>(0);
    pf::Runtime runtime_{clock_};
    pf::gpu::Juggler juggler_;
    pf::ModuleClasses classes_{"fight fuzzer"};
    std::shared_ptr<pf::gpu::Stage> stage_;
};
