#pragma once
// LayerManager: the two layers of the classic display list, drawn above the
// GPU tree: `viewLayer` (loading views, lesson animations, the start logo)
// below `topLayer` (classic alerts and toasts, the loss overlay). Both follow
// the device fit that `Config.onResizeF` computes.
#include <functional>
#include <memory>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

class AppStage;
class ClassicLayer;

class LayerManager {
public:
    static LayerManager& getInstence();
    // Sets the hooks through which the core reaches the layers.
    static void installHooks();

    // Makes a classic sprite on top of the stage's classic display list. Set
    // by the classic display list; without it `init` makes no layers.
    static inline std::function<std::shared_ptr<ClassicLayer>(AppStage& stage)> makeLayer;

    // In fit type 2, centre the layers on the device.
    static inline bool fit = true;

    // Keeps the stage, makes `viewLayer` then `topLayer` and follows
    // "Stage尺寸改变".
    void init(const std::shared_ptr<AppStage>& stage);
    // Applies the fit to `viewLayer`, then `topLayer`; missing layers are passed.
    void onResizeF();
    // Fit type 2 only: scales `target` to the visible width and centres it
    // vertically; 0 takes the target's own width or height.
    void onFitToScreen(const pf::Value& target, double width = 0, double height = 0);
    void onClearAllF();
    // Clears and removes both layers and forgets the singleton; nothing when
    // `init` never ran.
    void destroyF();

    std::shared_ptr<AppStage> stage;
    std::shared_ptr<ClassicLayer> viewLayer;
    std::shared_ptr<ClassicLayer> topLayer;

private:
    LayerManager() = default;
    void fitLayer(ClassicLayer& layer) const;

    static std::unique_ptr<LayerManager> instance_;
    bool initialised_ = false;
    pf::Fn resizeListener_;
};
