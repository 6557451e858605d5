#pragma once
// MySourceManager_App: the resource manager's work. One list of tuples loads
// at a time and one item at a time, `LoadWaite` frames apart; counts are
// kept per key and a resource is released when its count falls to 0, every
// release holding the queue back `RemoveWaite` frames. The loaders of every
// source type live in MySourceManager_AppLoaders.cpp.
//
// A release of an item that still waits or loads is not lost: its count
// falls at once and, when that leaves it at 0, the item is released as soon
// as its load ends (or passed without loading when it has not started).
// Text sources are keyed by their name cut at the first "." in every table,
// so their adds, already-loaded tests and releases all meet.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bundle/source/SourceTuple.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class Swf;
class SourceUpdateStore;
namespace pf::gpu {
class DisplayObject;
class Texture;
class TextureStore;
}

// A host, so that a script can name the implementation class the facade
// makes (`MySourceManager.ClassManager`).
class MySourceManager_App : public pf::Host {
public:
    // Recorded kinds of loaded resources.
    static constexpr std::string_view KindPic = "pic";
    static constexpr std::string_view KindAtlas = "atlas";
    static constexpr std::string_view KindSwf = "swf";
    static constexpr std::string_view KindKmc = "kmc";
    static constexpr std::string_view KindSound = "mp3";
    static constexpr std::string_view KindText = "json";
    static constexpr std::string_view kProgressEvent = "加载进度";
    // A packaged bundle whose files fail to load is tried this many times in
    // all, then passed like a failed item, so a broken file cannot hold the
    // queue for ever.
    static constexpr int kBundleTries = 3;

    // A folder put between "assets/" and a bundle's folder; empty for none.
    static inline std::string programDirStr;
    // The hot update's store; null when the app has none (no updated copies).
    static inline std::shared_ptr<SourceUpdateStore> updateStore;
    // Reaches the older version store (making it on first use); read in
    // place of `updateStore` while MySourceManager::NEWManager is false.
    // Unset, there is no older store.
    static inline std::function<std::shared_ptr<SourceUpdateStore>()> olderStore;
    // The store updated copies are read from under the present NEWManager;
    // null for none.
    static std::shared_ptr<SourceUpdateStore> currentStore();
    // Sounds go to the sound manager through these; empty hooks record the
    // sound without loading it (there is nothing to play it).
    static inline std::function<void(const std::string& name, const std::string& folder, const std::string& type,
                                      std::function<void()> done)>
        addSound;
    static inline std::function<void(const std::string& name)> removeSound;

    MySourceManager_App();
    ~MySourceManager_App() override;
    std::string_view className() const override { return "MySourceManager_App"; }
    MySourceManager_App(const MySourceManager_App&) = delete;
    MySourceManager_App& operator=(const MySourceManager_App&) = delete;

    void addTexture(const pf::Value& list, const pf::Value& callback);
    void removeTexture(const std::string& name);
    void removeTextures(const pf::Value& list);
    // Releases every loaded name (paced as any release) and empties the
    // shared texture store.
    virtual void destroyF();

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

    // ----- state, readable for the groups, scripts and tests -----
    std::map<std::string, std::string> Dic_have;  // key -> recorded kind
    std::map<std::string, int> Dic_Num;           // key -> references
    std::map<std::string, std::shared_ptr<Swf>> Dic_swf;
    std::map<std::string, std::string> Dic_json;  // key -> text
    bool isLoading = false;
    bool isRemoving = false;
    int count(const std::string& key) const;
    bool loaded(const std::string& key) const { return Dic_have.count(key) != 0; }
    pf::gpu::TextureStore& textures() const { return *textures_; }

protected:
    // Starts the loader of the head item; it ends with finishItem, retryItem
    // or (a broken updated bundle) stopForRestart.
    virtual void startLoader(const SourceTuple& item);
    void finishItem(bool withValue = true);
    void retryItem();
    void stopForRestart();
    void sendProgress(const pf::Value& value);

private:
    struct List {
        std::vector<SourceTuple> items;
        pf::Value callback;
    };

    void loadStep(bool first);
    void schedule(int frames, std::function<void()> step);
    void releaseNow(const std::string& key);
    void removeTick();
    // Releases a key whose count fell to 0 while it waited or loaded.
    void applyPendingRelease(const std::string& key);

    void loadPicture(const SourceTuple& item);
    void loadNetPicture(const SourceTuple& item);
    // A picture the update store holds in a form that decodes: taken from
    // there and the item finished; false leaves the item to the caller.
    bool loadUpdatedPicture(const std::string& key);
    void loadAtlas(const SourceTuple& item);
    void loadBundle(const SourceTuple& item);
    void loadUpdatedBundle(const SourceTuple& item);
    void loadKmc(const SourceTuple& item);
    void loadSound(const SourceTuple& item);
    void loadText(const SourceTuple& item);
    // An updated copy of `id` lies in the current store, which `store_` then holds.
    bool hasUpdate(const std::string& id);
    double bundleScale(int width) const;

    std::shared_ptr<pf::gpu::TextureStore> textures_;
    // The update store taken by the last hasUpdate.
    std::shared_ptr<SourceUpdateStore> store_;
    std::vector<SourceTuple> Arr_waite;
    pf::Value FunLoadOver;
    std::deque<List> Arr_waiteArrs;
    std::deque<std::string> Arr_removeWaite;
    bool isWaitingRemove = false;
    bool valWaiteRemove = false;
    bool stopped_ = false;
    // Keys whose count fell to 0 before their load ended.
    std::set<std::string> releaseAfterLoad_;
    // Load attempts of the head bundle so far.
    int bundleTries_ = 0;
    // Bumped by every step, so a loader that answers late cannot finish a
    // later item.
    std::uint64_t itemSerial_ = 0;
};
