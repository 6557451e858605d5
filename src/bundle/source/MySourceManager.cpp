// MySourceManager: the facade of the resource manager and its settings.
#include "bundle/source/MySourceManager.h"

#include "bundle/source/MySourceManagerOne.h"
#include "bundle/source/MySourceManager_App.h"
#include "bundle/swf/Swf.h"
#include "core/CoreHooks.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Texture.h"

// Gives the program one entry point for loading and looking up resources, and passes the work to
// the object in app_. getInstance builds the single instance on first use and destroyF takes it
// down; installHooks ties both to the core's hooks, so the manager comes and goes with the GPU
// layer. The settings are static and outlive the instance until restoreDefaults resets them. Among
// the lookups, getObjFromSwf alone makes a choice, picking a getter by the symbol's prefix.
MySourceManager::MySourceManager(std::shared_ptr<MySourceManager_App> app) : app_(std::move(app)) {}

MySourceManager& MySourceManager::getInstance() {
    if (!instance) {
        // ClassManager is consulted only while no instance exists, so it has to be set before the
        // first getInstance; a later change waits until after destroyF. A factory that returns
        // null falls back to the standard implementation.
        std::shared_ptr<MySourceManager_App> app = ClassManager ? ClassManager() : nullptr;
        if (!app) app = std::make_shared<MySourceManager_App>();
        // The constructor is private, out of reach of make_shared, hence the plain new.
        instance = std::shared_ptr<MySourceManager>(new MySourceManager(std::move(app)));
    }
    return *instance;
}

void MySourceManager::destroyF() {
    if (instance) instance->app_->destroyF();
    // This must come before instance is cleared: the waiting groups release their resources
    // through the instance, and without one they would only empty their lists.
    MySourceManagerOne::onClearWaite();
    instance = nullptr;
}

void MySourceManager::installHooks() {
    CoreHooks::createSourceManager = [] { getInstance(); };
    CoreHooks::setResourcePacing = [](int loadWait, int removeWait) {
        LoadWaite = loadWait;
        RemoveWaite = removeWait;
    };
    // The sound manager may end its part of the GPU close on the same hook.
    std::function<void()> before = CoreHooks::closeGpu;
    // The earlier hook is captured by value and runs first, so its owner's teardown is kept. If
    // installHooks runs twice the calls nest, and the later destroyF finds no instance and an
    // empty waiting list.
    CoreHooks::closeGpu = [before] {
        if (before) before();
        destroyF();
    };
}

// Resets settings only. A live instance keeps its implementation, and installed hooks stay in
// place.
void MySourceManager::restoreDefaults() {
    LoadWaite = 1;
    RemoveWaite = 0;
    NEWManager = true;
    swfScale = 1;
    DirMain.clear();
    ClassManager = nullptr;
    needVerbose = false;
    Dic_BD.clear();
    FunKMCNameHandle = nullptr;
    MySourceManager_App::programDirStr.clear();
}

void MySourceManager::addTexture(const pf::Value& list, const pf::Value& callback) { app_->addTexture(list, callback); }
void MySourceManager::removeTexture(const std::string& name) { app_->removeTexture(name); }
void MySourceManager::removeTextures(const pf::Value& list) { app_->removeTextures(list); }

std::shared_ptr<pf::gpu::Texture> MySourceManager::getTexture(const std::string& name) const {
    return app_->getTexture(name);
}
std::vector<std::shared_ptr<pf::gpu::Texture>> MySourceManager::getTextureVector(const std::string& prefix) const {
    return app_->getTextureVector(prefix);
}
std::shared_ptr<pf::gpu::Texture> MySourceManager::getTextureFromSWF(const std::string& bundle,
                                                                     const std::string& image) const {
    return app_->getTextureFromSWF(bundle, image);
}
pf::Value MySourceManager::getJson(const std::string& name) const { return app_->getJson(name); }
pf::Value MySourceManager::getTxt(const std::string& name) const { return app_->getTxt(name); }
std::shared_ptr<Swf> MySourceManager::getSwf(const std::string& name) const { return app_->getSwf(name); }
std::shared_ptr<pf::gpu::DisplayObject> MySourceManager::getImgFromSwf(const std::string& bundle,
                                                                       const std::string& symbol) const {
    return app_->getImgFromSwf(bundle, symbol);
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManager::getS9FromSwf(const std::string& bundle,
                                                                      const std::string& symbol) const {
    return app_->getS9FromSwf(bundle, symbol);
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManager::getSprFromSwf(const std::string& bundle,
                                                                       const std::string& symbol) const {
    return app_->getSprFromSwf(bundle, symbol);
}
std::shared_ptr<pf::gpu::DisplayObject> MySourceManager::getMcFromSwf(const std::string& bundle,
                                                                      const std::string& symbol) const {
    return app_->getMcFromSwf(bundle, symbol);
}

std::shared_ptr<pf::gpu::DisplayObject> MySourceManager::getObjFromSwf(const pf::Value& bundle,
                                                                       const pf::Value& symbol) const {
    // Either part missing gives null, as does a symbol with none of the four prefixes below.
    if (bundle.isNullish() || symbol.isNullish()) return nullptr;
    const std::string b = bundle.toString();
    const std::string s = symbol.toString();
    // The prefix only selects the getter and stays part of the name: "mc_hero" goes to
    // getMcFromSwf as "mc_hero". No prefix begins another, so the order of the tests does not
    // matter.
    if (s.starts_with("img_")) return getImgFromSwf(b, s);
    if (s.starts_with("spr_")) return getSprFromSwf(b, s);
    if (s.starts_with("mc_")) return getMcFromSwf(b, s);
    if (s.starts_with("s9_")) return getS9FromSwf(b, s);
    return nullptr;
}
