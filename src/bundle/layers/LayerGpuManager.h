#pragma once
// LayerGpuManager: the root of the GPU display tree. Screens go into
// `LayerView`; alerts, toasts, windows and dragged copies into `LayerTop`,
// which is drawn above. Its making is what tells the start-up that the GPU
// layer runs: it sends "gpu启动" on the event bus.
#include <memory>

#include "platform/gpu/Sprite.h"

class LayerGpuManager : public pf::gpu::Sprite {
public:
    // The root; set when it is made, kept by destroyF.
    static std::shared_ptr<LayerGpuManager> instance;

    // Makes the root with its two layers, sets `instance` and sends "gpu启动".
    // The GPU layer calls it as its root factory.
    static std::shared_ptr<LayerGpuManager> create();
    // Sets the hooks through which the core reaches the root, and the
    // helpers' view of the GPU display tree when none is installed.
    static void installHooks();

    LayerGpuManager();
    ~LayerGpuManager() override;

    // Removes and destroys every child of both layers, then every other child
    // of the root. The layers stay, and `instance` keeps the root.
    void destroyF();

    std::shared_ptr<pf::gpu::Sprite> LayerView;
    std::shared_ptr<pf::gpu::Sprite> LayerTop;

    std::string_view className() const override { return "LayerGpuManager"; }
};
