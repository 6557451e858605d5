// The GPU tree's root and its two layers.
#include "bundle/layers/LayerGpuManager.h"

#include "bundle/layers/BundleDisplayHooks.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/Tool_ObjUtils.h"

// Builds the GPU root with its two layers and hands the core access to it through function hooks.
// The hooks look up the shared `instance` when they run, so they can be installed before a root
// exists: until then the layer getters give null, the visibility query gives true, and hiding or
// destroying does nothing.
std::shared_ptr<LayerGpuManager> LayerGpuManager::instance;

LayerGpuManager::LayerGpuManager()
    : LayerView(std::make_shared<pf::gpu::Sprite>()), LayerTop(std::make_shared<pf::gpu::Sprite>()) {
    setTouchable(true);
    addChild(LayerView);
    addChild(LayerTop);
}

LayerGpuManager::~LayerGpuManager() = default;

std::shared_ptr<LayerGpuManager> LayerGpuManager::create() {
    auto root = std::make_shared<LayerGpuManager>();
    // Set before the event goes out, so that a listener asking the hooks for a layer already gets
    // this root's.
    instance = root;
    if (MainManager::_instence && MainManager::_instence->MEM) MainManager::_instence->MEM->dispatchF("gpu启动");
    return root;
}

void LayerGpuManager::installHooks() {
    if (!GpuDisplayHooks::current()) GpuDisplayHooks::install(std::make_shared<BundleDisplayHooks>());
    CoreHooks::makeGpuRoot = [] { return std::static_pointer_cast<pf::gpu::DisplayObject>(create()); };
    CoreHooks::gpuViewLayer = []() -> std::shared_ptr<pf::gpu::DisplayObjectContainer> {
        return instance ? instance->LayerView : nullptr;
    };
    CoreHooks::gpuTopLayer = []() -> std::shared_ptr<pf::gpu::DisplayObjectContainer> {
        return instance ? instance->LayerTop : nullptr;
    };
    CoreHooks::setGpuRootVisible = [](bool visible) {
        if (instance) instance->setVisible(visible);
    };
    CoreHooks::gpuRootVisible = [] { return !instance || instance->visible(); };
    CoreHooks::destroyGpuLayers = [] {
        if (instance) instance->destroyF();
    };
}

namespace {

// Takes the child out of its parent before destroying it, which shortens the list on each call and
// lets the loops in destroyF end.
void destroyChild(pf::gpu::DisplayObjectContainer& parent, int index) {
    std::shared_ptr<pf::gpu::DisplayObject> child = parent.removeChildAt(index);
    if (child) Tool_ObjUtils::destroyF_One(pf::Value(std::static_pointer_cast<pf::Host>(child)));
}

}  // namespace

void LayerGpuManager::destroyF() {
    while (LayerView->numChildren() > 0) destroyChild(*LayerView, 0);
    while (LayerTop->numChildren() > 0) destroyChild(*LayerTop, 0);
    // Runs from the back so that a removal does not shift the indices still to come: with the two
    // layers at 0 and 1 and two more children, 3 and 2 go and the layers are skipped.
    for (int i = numChildren() - 1; i >= 0; --i) {
        const pf::gpu::DisplayObject* child = getChildAt(i).get();
        if (child == LayerView.get() || child == LayerTop.get()) continue;
        destroyChild(*this, i);
    }
}
