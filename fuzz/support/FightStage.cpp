// FightStage: the fight harnesses' engine and stage.
#include "FightStage.h"

#include <set>
#include <vector>

#include "engine/foundation/AppLoadFile.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/FightHooks.h"
#include "fight/scene/KWorld.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"

// The stage is created on the first call and never deleted. The constructor leaves `this` and the
// address of juggler_ in global hooks, so the object has to live as long as the process.
FightStage& FightStage::get() {
    static FightStage* stage = new FightStage();
    return *stage;
}

FightStage::FightStage() {
    const std::filesystem::path base = std::filesystem::current_path() / "fight-stage";
    appDir_ = base / "app";
    storageDir_ = base / "storage";
    std::filesystem::create_directories(appDir_);
    std::filesystem::create_directories(storageDir_);
    pf::io::Files::instance().setRoots(pf::io::Roots(appDir_, storageDir_));
    runtime_.setHeadless(true);
    Util::hostRuntime = [this]() -> pf::Runtime& { return runtime_; };
    Util::tmpDirectoryPath = storageDir_.string();
    Util::applicationDirectoryPath = appDir_.string();
    Util::getFileByteArray = &AppLoadFile::getFileByteArray;
    Util::getFileByteArraySync = &AppLoadFile::getFileByteArraySync;
    Util::cancelSyncLoad = &AppLoadFile::cancelSyncLoad;
    Util::stageW = kViewW;
    Util::stageH = kViewH;
    Util::powerScale = kViewH / 1536;
    KMovieClip::clockOverride = &juggler_;
    KMovieClip::registerClass();
    FightHooks::install();
    FightHooks::registerClasses(classes_);
    stage_ = std::make_shared<pf::gpu::Stage>(kViewW, kViewH);
    // Clear of the millisecond the clock started in.
    runtime_.advance(5);
}

std::shared_ptr<KWorld> FightStage::scene(const pf::Value& lib) {
    auto world = KWorld::create(lib);
    world->setWidth(kViewW);
    world->setHeight(kViewH);
    stage_->addChild(world);
    return world;
}

// Each step moves the runtime clock first, then the juggler and the timeouts, which take seconds:
// an ms of 40 reaches them as 0.04. The timeouts are looked up again on every step and skipped
// while there is no instance.
void FightStage::frames(int n, double ms) {
    for (int i = 0; i < n; ++i) {
        runtime_.advance(ms);
        juggler_.advanceTime(ms / 1000);
        if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->advanceTime(ms / 1000);
    }
}

// Drops what one input left behind, but keeps the stage object, the hooks and the runtime's clock,
// so the next input starts at a later time.
void FightStage::clear() {
    if (KWorld::instance) KWorld::instance->dispose();
    KWorld::instance.reset();
    stage_->removeChildren();
    KMovieClip::disposeAll();
    juggler_.purge();
    KSetTimeout::dispose();
    KAssetManager::getInstance().disposeAll(pf::Value::null(), true);
}

// Walks the graph with its own stack, so deep nesting costs no call depth. The flat result holds a
// reference to each container found, even if the tree is changed later. For a = [b, b] and b = {x:
// a} it returns [a, b].
pf::Value FightStage::containersOf(const pf::Value& root) {
    std::vector<pf::Value> found, stack{root};
    std::set<const void*> seen;
    while (!stack.empty()) {
        pf::Value v = std::move(stack.back());
        stack.pop_back();
        // Skips values without an identity and containers already met, which is what ends the walk
        // on a cycle.
        if (!v.identity() || !seen.insert(v.identity()).second) continue;
        if (std::shared_ptr<pf::Array> a = v.asArray()) {
            stack.insert(stack.end(), a->items().begin(), a->items().end());
            for (const auto& [key, item] : a->named()) stack.push_back(item);
        } else if (std::shared_ptr<pf::Object> o = v.asObject()) {
            for (const auto& [key, item] : *o) stack.push_back(item);
        } else {
            continue;
        }
        found.push_back(std::move(v));
    }
    return pf::Value::array(std::move(found));
}
