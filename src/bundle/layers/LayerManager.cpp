// The classic display list's two layers and their fit.
#include "bundle/layers/LayerManager.h"

#include <cmath>

#include "bundle/layers/ClassicLayer.h"
#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/Rectangle.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

// Makes two classic layers through the `makeLayer` factory and keeps them matched to the fit
// values in Config. `init` registers a listener, after which a stage-size event runs through
// onResizeF into fitLayer for both layers. destroyF undoes this and drops the singleton, so a
// later getInstence starts with a new, uninitialised manager.
std::unique_ptr<LayerManager> LayerManager::instance_;

LayerManager& LayerManager::getInstence() {
    if (!instance_) instance_.reset(new LayerManager());
    return *instance_;
}

void LayerManager::installHooks() {
    CoreHooks::initLayers = [](AppStage& stage) {
        // The stage must already be owned by a shared_ptr for shared_from_this to work.
        getInstence().init(std::static_pointer_cast<AppStage>(stage.shared_from_this()));
    };
    CoreHooks::refitLayers = [] { getInstence().onResizeF(); };
    CoreHooks::destroyLayers = [] { getInstence().destroyF(); };
}

void LayerManager::init(const std::shared_ptr<AppStage>& s) {
    stage = s;
    // A second init (the frame loop's start after the layers were made)
    // keeps the layers there are and makes only missing ones.
    if (stage && makeLayer) {
        if (!viewLayer) viewLayer = makeLayer(*stage);
        if (!topLayer) topLayer = makeLayer(*stage);
    }
    // Set even when no layer could be made, because the listener below still has to be removed by
    // destroyF.
    initialised_ = true;
    // Made once and kept, so that removeListenF is given the same function that was added.
    if (!resizeListener_) resizeListener_ = pf::Fn::make([] { getInstence().onResizeF(); });
    if (MainManager::_instence && MainManager::_instence->MEM)
        MainManager::_instence->MEM->addListenF(std::string(Config::Event_StageSizeChange), resizeListener_);
}

// Types 0 and 1 place the layer at the stage rectangle's corner, or at 0,0 without one; a type
// other than 0, 1 or 2 leaves the layer as it is.
void LayerManager::fitLayer(ClassicLayer& layer) const {
    const std::shared_ptr<Rectangle> rec = Config::stageRec.asHost<Rectangle>();
    const double x = rec ? rec->x : 0;
    const double y = rec ? rec->y : 0;
    switch (Config::TypeFit) {
        case 0:
            layer.setScaleX(Config::stageScale.toNumber());
            layer.setScaleY(Config::stageScale.toNumber());
            layer.setX(x);
            layer.setY(y);
            break;
        case 1: {
            const std::shared_ptr<pf::Array> scale = Config::stageScale.asArray();
            // Without a pair of scales the layer keeps its former scale and position.
            if (!scale) return;
            layer.setScaleX(scale->get(0).toNumber());
            layer.setScaleY(scale->get(1).toNumber());
            layer.setX(x);
            layer.setY(y);
            break;
        }
        case 2: {
            const double scale = Config::stageScale.toNumber();
            layer.setScaleX(scale);
            layer.setScaleY(scale);
            if (!fit) break;
            // Half of the space left over goes before the layer, cut to whole units: a device
            // width of 1000 with a stage width of 600 at scale 1.5 leaves 100, so x is 50.
            layer.setX(std::trunc((Config::deviceWidth - Config::stageW * scale) / 2));
            layer.setY(std::trunc((Config::deviceHeight - Config::stageH * scale) / 2));
            break;
        }
        default:
            break;
    }
}

void LayerManager::onResizeF() {
    if (viewLayer) fitLayer(*viewLayer);
    if (topLayer) fitLayer(*topLayer);
}

void LayerManager::onFitToScreen(const pf::Value& target, double width, double height) {
    const std::shared_ptr<pf::Host> host = target.asHost();
    const std::shared_ptr<pf::Object> info = Config::stageScaleInfo.asObject();
    if (Config::TypeFit != 2 || !host || !info) return;
    if (width == 0) width = host->getProperty("width").toNumber();
    if (height == 0) height = host->getProperty("height").toNumber();
    // A target that still has no width would make the division below meaningless, so it is left
    // untouched.
    if (width == 0) return;
    // One factor serves both axes and keeps the proportions: a visible width of 1200 over a target
    // width of 800 gives 1.5.
    const double scale = info->get("屏幕w").toNumber() / width;
    host->setProperty("scaleX", pf::Value(scale));
    host->setProperty("scaleY", pf::Value(scale));
    host->setProperty("y", pf::Value((Config::stageH - height) / 2));
}

void LayerManager::onClearAllF() {
    if (viewLayer) viewLayer->clearChildren();
    if (topLayer) topLayer->clearChildren();
}

void LayerManager::destroyF() {
    // The destroy hook goes through getInstence, which may have made this manager only a moment
    // ago.
    if (!initialised_) return;
    onClearAllF();
    if (viewLayer) viewLayer->removeFromStage();
    if (topLayer) topLayer->removeFromStage();
    viewLayer = topLayer = nullptr;
    if (MainManager::_instence && MainManager::_instence->MEM && resizeListener_)
        MainManager::_instence->MEM->removeListenF(std::string(Config::Event_StageSizeChange), resizeListener_);
    // Has to come last: it deletes this object, so no member may be used after it.
    instance_.reset();
}
