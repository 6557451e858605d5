#pragma once
// MySourceManager: the resource manager every screen loads through. A facade
// (one instance, static settings) over the implementation object that does
// the work, MySourceManager_App unless `ClassManager` names another; every
// operation is forwarded unchanged.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

class MySourceManager_App;
class Swf;
class SwfImage;
class SwfSprite;
namespace pf::gpu {
class BitmapData;
class DisplayObject;
class Texture;
}

class MySourceManager {
public:
    // ----- settings, read each time they are used -----
    // Frames between two items of the queue (and before the first of a list
    // that starts from idle); 10 on a low-end GPU profile.
    static inline int LoadWaite = 1;
    // Frames every release holds further releases and all loading back; 0
    // releases at once.
    static inline int RemoveWaite = 0;
    static inline bool NEWManager = true;
    static inline double swfScale = 1;
    // A root folder put in front of packaged paths; empty for none.
    static inline std::string DirMain;
    // Makes the implementation in place of MySourceManager_App.
    static inline std::function<std::shared_ptr<MySourceManager_App>()> ClassManager;
    static inline bool needVerbose = false;
    // Bundle pictures of the older update store uploaded without waiting
    // (Config::canLoadAsync false), kept by bundle name for the GPU layer to
    // upload again; a later load of the name replaces its entry.
    static inline std::map<std::string, std::shared_ptr<pf::gpu::BitmapData>> Dic_BD;
    // Turns a requested engine-library name into the name of its file.
    static inline std::function<std::string(const std::string&)> FunKMCNameHandle;

    // Null before the first getInstance and after destroyF.
    static inline std::shared_ptr<MySourceManager> instance;
    static MySourceManager& getInstance();
    // Tears the manager down (releases everything, ends pending group
    // releases); the next getInstance makes a new one.
    static void destroyF();
    // Connects the core's seams: creation at the GPU start, pacing for
    // low-end profiles, teardown when the GPU layer closes.
    static void installHooks();
    // The settings at their defaults (tests, and a new module run).
    static void restoreDefaults();

    // Queues a list of tuples; `callback` (a callback value) runs once all
    // of them have loaded, been passed or failed.
    void addTexture(const pf::Value& list, const pf::Value& callback = pf::Value::null());
    void removeTexture(const std::string& name);
    // Takes every entry off the front of `list` (an array), so it ends empty.
    void removeTextures(const pf::Value& list);

    std::shared_ptr<pf::gpu::Texture> getTexture(const std::string& name) const;
    std::vector<std::shared_ptr<pf::gpu::Texture>> getTextureVector(const std::string& prefix) const;
    std::shared_ptr<pf::gpu::Texture> getTextureFromSWF(const std::string& bundle, const std::string& image) const;
    pf::Value getJson(const std::string& name) const;
    pf::Value getTxt(const std::string& name) const;
    std::shared_ptr<Swf> getSwf(const std::string& name) const;
    std::shared_ptr<pf::gpu::DisplayObject> getImgFromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getS9FromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getSprFromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getMcFromSwf(const std::string& bundle, const std::string& symbol) const;
    std::shared_ptr<pf::gpu::DisplayObject> getObjFromSwf(const pf::Value& bundle, const pf::Value& symbol) const;

    MySourceManager_App& app() const { return *app_; }

private:
    explicit MySourceManager(std::shared_ptr<MySourceManager_App> app);
    std::shared_ptr<MySourceManager_App> app_;
};
