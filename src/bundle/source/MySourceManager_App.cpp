// MySourceManager_App: the queue, the reference counts, the paced releases
// and the getters of the resource manager.
#include "bundle/source/MySourceManager_App.h"

#include "bundle/source/EngineGameClip.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/swf/Swf.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/view/MyKMovieClip.h"
#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/Tool_Function.h"
#include "engine/foundation/AppLoadFile.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KGameMovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/TextureStore.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

// Turns lists of source tuples into loaded resources and lets them go by reference count.
// addTexture counts a list's names at once and queues it; loadStep walks the current list head by
// head, startLoader hands each item to its loader, and finishItem schedules the next step until
// the list's callback runs. removeTexture lowers the counts, and at 0 releaseNow frees the
// resource and removeTick paces the rest. Loading and releasing exclude each other through
// isRemoving: a step that comes due during releases is parked and resumed by removeTick. The
// getters read the tables the loaders fill.
MySourceManager_App::MySourceManager_App() : textures_(std::make_shared<pf::gpu::TextureStore>()) {
    const pf::io::Roots& roots = pf::io::Files::instance().roots();
    // These Util members are static, so they are shared by the whole program and a newly made
    // manager sets them again.
    Util::tmpDirectoryPath = roots.storage().string();
    Util::applicationDirectoryPath = roots.application().string();
    Util::getFileByteArray = &AppLoadFile::getFileByteArray;
    Util::getFileByteArraySync = &AppLoadFile::getFileByteArraySync;
    Util::cancelSyncLoad = &AppLoadFile::cancelSyncLoad;
    // The stage is looked up at each call, not captured here, so the hook follows a stage that is
    // set or replaced later.
    Util::hostRuntime = []() -> pf::Runtime& { return Config::mStage ? Config::mStage->runtime() : pf::Runtime::instance(); };
    // Skeleton entries of the libraries it loads get their atlases, and
    // movie displays are made by name.
    KMovieClip::registerClass();
    KMovieClipSkeleton::registerClass();
}

// Destruction alone does not reach removeSound or disposeLib; destroyF has to run first for sounds
// and engine libraries to be let go.
MySourceManager_App::~MySourceManager_App() = default;

// Uses find rather than the index operator, so asking about an unknown key adds no entry to
// Dic_Num. removeTexture tests that table for presence.
int MySourceManager_App::count(const std::string& key) const {
    auto it = Dic_Num.find(key);
    return it == Dic_Num.end() ? 0 : it->second;
}

// ----- the queue -----

void MySourceManager_App::addTexture(const pf::Value& list, const pf::Value& callback) {
    // The tuples are copied out, so later changes to the caller's array do not reach the queue. A
    // value that is no array gives an empty list, whose callback still runs in its turn.
    List copy;
    copy.callback = callback;
    if (list.isArray()) {
        for (const pf::Value& entry : list.asArray()->items()) {
            std::optional<SourceTuple> item = SourceTuple::from(entry);
            if (!item) continue;
            // Counted before the load, so a release that comes while the item waits has a
            // reference to take off. A name listed twice counts 2 and needs two removals.
            if (item->hasName) ++Dic_Num[item->key()];
            copy.items.push_back(std::move(*item));
        }
    }
    // isLoading is still true while a list's callback runs, so a list added from inside that
    // callback is queued here and taken up right after it.
    if (isLoading) {
        Arr_waiteArrs.push_back(std::move(copy));
        return;
    }
    Arr_waite = std::move(copy.items);
    FunLoadOver = copy.callback;
    isLoading = true;
    // The older store is taken (made on first use) as a list starts.
    if (!MySourceManager::NEWManager) store_ = currentStore();
    bundleTries_ = 0;
    schedule(MySourceManager::LoadWaite, [this] { loadStep(true); });
}

// With 0 frames the step runs inside this call, so callers must have their state settled before
// scheduling. Otherwise the weak pointer guards the raw `this` captured in the step: it runs only
// if the manager still lives, and `alive` keeps it so until the step ends.
void MySourceManager_App::schedule(int frames, std::function<void()> step) {
    if (frames <= 0) {
        step();
        return;
    }
    if (!MainManager::_instence) return;  // the frame loop is gone: shutdown
    std::weak_ptr<MySourceManager_App> self = std::static_pointer_cast<MySourceManager_App>(shared_from_this());
    pf::Fn fn = pf::Fn::make([self, step = std::move(step)] {
        if (auto alive = self.lock()) step();
    });
    MainManager::_instence->add_delayFunction(pf::Value(fn), static_cast<unsigned>(frames));
}

// `first` true starts on the head as it stands (new list or retry); false means the head has ended
// and is dropped first.
void MySourceManager_App::loadStep(bool first) {
    if (stopped_ || !Config::NowGpu) return;
    // The head is left in place and `first` is remembered, so the resumed step does exactly what
    // this one would have done.
    if (isRemoving) {
        isWaitingRemove = true;
        valWaiteRemove = first;
        return;
    }
    ++itemSerial_;
    if (!first && !Arr_waite.empty()) Arr_waite.erase(Arr_waite.begin());
    for (;;) {
        if (Arr_waite.empty()) {
            // FunLoadOver is cleared before the call, so the callback cannot be run a second time
            // for this list.
            pf::Value callback = FunLoadOver;
            FunLoadOver = pf::Value::null();
            Tool_Function::onRunFunction(callback);
            // The callback may have called destroyF, which empties the queues.
            if (stopped_) return;
            if (!Arr_waiteArrs.empty()) {
                List next = std::move(Arr_waiteArrs.front());
                Arr_waiteArrs.pop_front();
                Arr_waite = std::move(next.items);
                FunLoadOver = next.callback;
                bundleTries_ = 0;
                loadStep(true);
            } else {
                isLoading = false;
            }
            return;
        }
        const SourceTuple& head = Arr_waite.front();
        std::string key = head.key();
        // Passed items are handled in this loop without waiting frames, but each still reports
        // progress.
        bool passed = head.hasName && loaded(key);
        // Released before its turn: nothing holds it any more.
        if (!passed && head.hasName && count(key) == 0 && releaseAfterLoad_.erase(key)) passed = true;
        if (!passed) break;
        // The value is the number of items left after this one: with 3 waiting it sends [2], and
        // the last one sends [0].
        sendProgress(pf::Value::array({pf::Value(static_cast<int>(Arr_waite.size() - 1))}));
        Arr_waite.erase(Arr_waite.begin());
    }
    SourceTuple head = Arr_waite.front();  // a copy: a loader may finish within the call
    // A nameless tuple has no key to count, load or record, so it only moves the queue on.
    if (!head.hasName) {
        finishItem();
        return;
    }
    startLoader(head);
}

void MySourceManager_App::startLoader(const SourceTuple& item) {
    const std::string& type = item.type;
    if (type == "png" || type == "jpg" || type == "atf") return loadPicture(item);
    if (type == "net") return loadNetPicture(item);
    if (type == "atlas") return loadAtlas(item);
    if (type == "swf") return loadBundle(item);
    if (type == "kmc") return loadKmc(item);
    if (type == "mp3" || type == "wav") return loadSound(item);
    if (SourceTuple::isTextType(type)) return loadText(item);
    // No loader for the type: passed like a failed item, and said so.
    Config::Log("未知的资源类型：" + type + " " + item.name);
    // Nothing enters Dic_have, so the key keeps its count without reading as loaded, and a later
    // list tries it again.
    finishItem();
}

// The head stays in Arr_waite until loadStep(false) erases it; erasing it here too would skip an
// item. The pending release goes first, so if it starts the pacing, the next load waits for it.
void MySourceManager_App::finishItem(bool withValue) {
    if (Arr_waite.empty()) return;
    const SourceTuple& head = Arr_waite.front();
    if (head.hasName) applyPendingRelease(head.key());
    bundleTries_ = 0;
    if (withValue)
        sendProgress(pf::Value::array({pf::Value(static_cast<int>(Arr_waite.size() - 1))}));
    else
        sendProgress(pf::Value::null());
    schedule(MySourceManager::LoadWaite, [this] { loadStep(false); });
}

// Passing true keeps the head, so the same item is loaded again. With kBundleTries at 3, the
// loader retries at counts 0 and 1 and gives up on the third attempt.
void MySourceManager_App::retryItem() {
    ++bundleTries_;
    schedule(MySourceManager::LoadWaite, [this] { loadStep(true); });
}

// stopped_ is set before asking, so steps already scheduled and late loader answers do nothing
// while the alert is open. Either answer restarts.
void MySourceManager_App::stopForRestart() {
    stopped_ = true;
    if (CoreHooks::askAlert)
        CoreHooks::askAlert("资源文件错误！", [](bool) { Config::onRestart(); });
    else
        Config::onRestart();
}

void MySourceManager_App::sendProgress(const pf::Value& value) {
    if (!MainManager::_instence || !MainManager::_instence->MEM) return;
    MainManager::_instence->MEM->dispatchF(std::string(kProgressEvent), value);
}

// ----- releases -----

void MySourceManager_App::removeTexture(const std::string& name) {
    std::string key = name;
    // A text source asked for by its full name is kept under the cut name.
    if (!Dic_have.count(key) && !Dic_Num.count(key)) key = name.substr(0, name.find('.'));
    // Not loaded means still waiting, loading, or failed. Removals beyond the count are ignored,
    // so it never goes below 0 here.
    if (!loaded(key)) {
        auto it = Dic_Num.find(key);
        if (it == Dic_Num.end() || it->second <= 0) return;
        if (--it->second == 0) releaseAfterLoad_.insert(key);
        return;
    }
    // A loaded key without a count gets 0 here and is released at once. With a count of 2, the
    // first call leaves 1 and returns; the second reaches 0 and releases.
    int& refs = Dic_Num[key];
    if (refs > 0) --refs;
    if (refs > 0) return;
    if (isRemoving)
        Arr_removeWaite.push_back(key);
    else
        releaseNow(key);
}

// A key claimed again keeps its mark, which has no effect while its count is above 0. If the load
// failed, the mark is dropped and there is nothing to free.
void MySourceManager_App::applyPendingRelease(const std::string& key) {
    if (!releaseAfterLoad_.count(key) || count(key) > 0) return;
    releaseAfterLoad_.erase(key);
    if (!loaded(key)) return;
    if (isRemoving)
        Arr_removeWaite.push_back(key);
    else
        releaseNow(key);
}

// Takes entries off the front until the array is empty, so it cannot be used afterwards as a
// record of what was held. An entry is a tuple, whose first element is the name, or a bare name.
void MySourceManager_App::removeTextures(const pf::Value& list) {
    if (!list.isArray()) return;
    auto array = list.asArray();
    while (array->length() > 0) {
        pf::Value entry = array->items().front();
        array->items().erase(array->items().begin());
        if (entry.isArray()) {
            pf::Value name = entry.asArray()->get(0);
            if (!name.isNullish()) removeTexture(name.toString());
        } else if (!entry.isNullish()) {
            removeTexture(entry.toString());
        }
    }
}

// The recorded kind decides which store gives the resource up. Counts are not checked here;
// callers must have done that.
void MySourceManager_App::releaseNow(const std::string& key) {
    auto record = Dic_have.find(key);
    if (record == Dic_have.end()) return;
    const std::string kind = record->second;
    if (kind == KindPic) {
        textures_->removeTexture(key, true);
    } else if (kind == KindAtlas) {
        textures_->removeTextureAtlas(key, true);
    } else if (kind == KindSwf) {
        auto bundle = Dic_swf.find(key);
        if (bundle != Dic_swf.end()) {
            // Disposed even if someone still holds a pointer from getSwf, so such a pointer must
            // not be used after the release.
            if (bundle->second) bundle->second->dispose(true);
            Dic_swf.erase(bundle);
        }
    } else if (kind == KindSound) {
        if (removeSound) removeSound(key);
    } else if (kind == KindKmc) {
        KAssetManager::getInstance().disposeLib(key);
    }
    // A text stays readable until a later load of its name replaces it.
    Dic_have.erase(key);
    // Even a single release blocks loading until removeTick finds the queue empty. After a stop
    // there is no pacing, which lets destroyF release everything in one pass.
    if (MySourceManager::RemoveWaite > 0 && !stopped_) {
        isRemoving = true;
        schedule(MySourceManager::RemoveWaite, [this] { removeTick(); });
    }
}

// Frees at most one resource per tick, as releaseNow schedules the next one. With a and b queued
// and b claimed again, the first tick frees a; the second skips b and ends the pacing.
void MySourceManager_App::removeTick() {
    while (!Arr_removeWaite.empty()) {
        std::string key = Arr_removeWaite.front();
        Arr_removeWaite.pop_front();
        if (count(key) > 0 || !loaded(key)) continue;  // claimed again meanwhile
        releaseNow(key);
        return;
    }
    isRemoving = false;
    if (isWaitingRemove) {
        // Cleared before the step, which may itself start releases and be parked again.
        isWaitingRemove = false;
        loadStep(valWaiteRemove);
    }
}

void MySourceManager_App::destroyF() {
    // The frame loop is torn down before the manager, so releases paced in
    // frames would never come: everything goes at once.
    stopped_ = true;
    // The keys are copied first because releaseNow erases from Dic_have, which would break a loop
    // running over it.
    std::vector<std::string> keys;
    for (const auto& [key, kind] : Dic_have) keys.push_back(key);
    for (const std::string& key : keys) {
        Dic_Num[key] = 0;
        releaseNow(key);
    }
    // Covers bundles that have no record in Dic_have, which the loop above does not reach.
    for (auto& [key, bundle] : Dic_swf)
        if (bundle) bundle->dispose(true);
    Dic_swf.clear();
    Arr_waite.clear();
    Arr_waiteArrs.clear();
    Arr_removeWaite.clear();
    releaseAfterLoad_.clear();
    FunLoadOver = pf::Value::null();
    isLoading = isRemoving = isWaitingRemove = false;
    textures_->purge();
}

// ----- getters -----

std::shared_ptr<pf::gpu::Texture> MySourceManager_App::getTexture(const std::string& name) const {
    return textures_->getTexture(name);
}

std::vector<std::shared_ptr<pf::gpu::Texture>> MySourceManager_App::getTextureVector(const std::string& prefix) const {
    return textures_->getTextures(prefix);
}

std::shared_ptr<pf::gpu::Texture> MySourceManager_App::getTextureFromSWF(const std::string& bundle,
                                                                         const std::string& image) const {
    std::shared_ptr<Swf> swf = getSwf(bundle);
    if (!swf || !swf->hasImage(image)) return nullptr;
    // The image object is made only to read its texture; the texture's own shared pointer outlives
    // it.
    std::shared_ptr<SwfImage> made = swf->createImage(image);
    return made ? made->texture() : nullptr;
}

// Cuts the name as the keys are cut, so "lang.json" and "lang" both find "lang". The result is the
// raw text, not a parsed object.
pf::Value MySourceManager_App::getJson(const std::string& name) const {
    auto it = Dic_json.find(name.substr(0, name.find('.')));
    return it == Dic_json.end() ? pf::Value::null() : pf::Value(it->second);
}

// Looks the name up as given, so it has to be the key itself, without an extension.
pf::Value MySourceManager_App::getTxt(const std::string& name) const {
    auto it = Dic_json.find(name);
    return it == Dic_json.end() ? pf::Value::null() : pf::Value(it->second);
}

std::shared_ptr<Swf> MySourceManager_App::getSwf(const std::string& name) const {
    auto it = Dic_swf.find(name);
    return it == Dic_swf.end() ? nullptr : it->second;
}

std::shared_ptr<pf::gpu::DisplayObject> MySourceManager_App::getImgFromSwf(const std::string& bundle,
                                                                           const std::string& symbol) const {
    std::shared_ptr<Swf> swf = getSwf(bundle);
    if (!swf) {
        Config::Log("没有SWF：" + bundle);
        return nullptr;
    }
    return swf->hasImage(symbol) ? swf->createImage(symbol) : nullptr;
}

std::shared_ptr<pf::gpu::DisplayObject> MySourceManager_App::getS9FromSwf(const std::string& bundle,
                                                                          const std::string& symbol) const {
    std::shared_ptr<Swf> swf = getSwf(bundle);
    return swf && swf->hasS9Image(symbol) ? swf->createS9Image(symbol) : nullptr;
}

std::shared_ptr<pf::gpu::DisplayObject> MySourceManager_App::getSprFromSwf(const std::string& bundle,
                                                                           const std::string& symbol) const {
    std::shared_ptr<Swf> swf = getSwf(bundle);
    return swf && swf->hasSprite(symbol) ? swf->createSprite(symbol) : nullptr;
}

std::shared_ptr<pf::gpu::DisplayObject> MySourceManager_App::getMcFromSwf(const std::string& bundle,
                                                                          const std::string& symbol) const {
    std::shared_ptr<Swf> swf = getSwf(bundle);
    // A loaded bundle settles the answer: if it lacks the symbol the result is null, and an engine
    // library of that name is not tried.
    if (swf) return swf->hasMovieClip(symbol) ? swf->createMovieClip(symbol) : nullptr;
    auto record = Dic_have.find(bundle);
    if (record == Dic_have.end() || record->second != KindKmc) return nullptr;
    // The library's own symbol ("root", or its first skeleton entry); a
    // clip without symbol data shows nothing, so none is handed out.
    std::shared_ptr<KGameMovieClip> clip = KGameMovieClip::create(pf::Value(bundle));
    if (clip->mcObj().isNullish()) {
        // The clip was already created, so it is disposed before being given up.
        clip->dispose();
        return nullptr;
    }
    auto adapter = std::make_shared<MyKMovieClip>(std::make_shared<EngineGameClip>(clip));
    // `symbol` does not choose what the clip shows; it is only recorded on the adapter.
    adapter->classLink = symbol;
    return adapter;
}
