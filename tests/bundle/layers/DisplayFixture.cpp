// The display start-up fixture.
#include "DisplayFixture.h"

#include <algorithm>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/tween/TmpTween.h"
#include "core/MySceneManager.h"
#include "core/tools/GpuDisplayHooks.h"

// Puts the shared display state into a known condition before a test and takes it down afterwards.
// Configuration, scene manager, hooks, layers and frame loop live in static members, so anything
// left over would reach the next test. SetUp clears them before installing its own; a test may
// then choose a device size, start the loop and start the GPU layer, in that order.
void DisplayFixture::SetUp() {
    Config::restoreDefaults();
    MySceneManager::restoreDefaults();
    CoreHooks::clearAll();
    CoreHooks::trace = [this](const std::string& line) { logLines.push_back(line); };
    runtime.setHeadless(true);
    Config::playSpeedTrue = 30;
    Config::stageW = 1280;
    Config::stageH = 640;
    stage = std::make_shared<AppStage>(runtime);
    Config::mStage = stage;
    CoreHooks::describeRuntime = [] { return RuntimeDescription{"AND 50,0,1,1", "Android 13", "test.app"}; };
    Config::initF();
    // Lines traced during the set-up are dropped, so logged() finds only what the test itself
    // caused.
    logLines.clear();
    LayerGpuManager::installHooks();
    LayerManager::installHooks();
    TmpTween::installHooks();
    LayerManager::makeLayer = [this](AppStage&) {
        auto layer = std::make_shared<PlacementLayer>();
        // The fixture keeps a share of each layer, so a test can still inspect its placement and
        // cleared count after the manager lets go.
        classicLayers.push_back(layer);
        return layer;
    };
    LayerManager::fit = true;
}

void DisplayFixture::TearDown() {
    MySceneManager::restoreDefaults();
    // With a loop running, the GPU layer is closed while that loop still exists; the later call
    // covers tests that never started one.
    if (MainManager::_instence) Config::closeGpu();
    if (LayerGpuManager::instance) LayerGpuManager::instance->destroyF();
    LayerGpuManager::instance = nullptr;
    if (MainManager::_instence) MainManager::_instence->destroyF();
    MainManager::_instence = nullptr;
    LayerManager::getInstence().destroyF();
    // The factory captures this fixture, so it must not outlive it.
    LayerManager::makeLayer = nullptr;
    Config::closeGpu();
    Config::restoreDefaults();
    CoreHooks::clearAll();
}

void DisplayFixture::setDevice(int width, int height) {
    stage->stageWidth = width;
    stage->stageHeight = height;
    stage->fullScreenWidth = width;
    stage->fullScreenHeight = height;
}

MainManager& DisplayFixture::startLoop() {
    MainManager& loop = MainManager::getInstence();
    loop.init(stage);
    return loop;
}

void DisplayFixture::startGpu() {
    gpuStarted = false;
    Config::initGpu(pf::Fn::make([this] { gpuStarted = true; }));
    ASSERT_NE(Config::NowGpu, nullptr) << "no headless GPU context";
    // The root announces itself during a frame, so up to five are run, stopping early once the
    // flag is set.
    for (int i = 0; i < 5 && !gpuStarted; ++i) runtime.step();
    ASSERT_TRUE(gpuStarted);
}

bool DisplayFixture::logged(const std::string& line) const {
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}
