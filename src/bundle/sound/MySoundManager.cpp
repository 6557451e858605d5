// The app-wide sound manager: loading by name, playback by name, volumes,
// and the pause and resume of the sound groups.
#include "bundle/sound/MySoundManager.h"

#include <exception>
#include <vector>

#include "bundle/sound/MySoundManagerOne.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManager_App.h"
#include "bundle/source/SourceUpdateStore.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MyLoader.h"
#include "core/tools/Tool_Function.h"
#include "platform/audio/Sound.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Fn.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

MySoundManager& MySoundManager::instance() { return *shared(); }

std::shared_ptr<MySoundManager> MySoundManager::shared() {
    // It has to be owned by a shared_ptr, because pump and destroyF call shared_from_this.
    if (!instance_) instance_ = std::make_shared<MySoundManager>();
    return instance_;
}

void MySoundManager::installHooks() {
    CoreHooks::destroySoundManager = [] {
        // Testing instance_ instead of calling instance() keeps a teardown from creating a manager
        // just to destroy it.
        if (instance_) instance_->destroyF();
    };
    CoreHooks::pauseSounds = [] { instance().pauseAll(); };
    CoreHooks::resumeSounds = [] { instance().resumeAll(); };
    // The resource manager ends its part of the GPU close on the same hook.
    std::function<void()> before = CoreHooks::closeGpu;
    // The earlier hook is captured at install time and runs first. A hook assigned later without
    // such chaining would cut both off.
    CoreHooks::closeGpu = [before] {
        if (before) before();
        if (instance_) instance_->destroyF();
    };
    MySourceManager_App::addSound = [](const std::string& name, const std::string& folder, const std::string& type,
                                       std::function<void()> done) {
        // A one-entry list goes through the same queue as the others, so done may wait for earlier
        // lists. It also runs when the sound could not be loaded.
        instance().addSounds(
            pf::Value::array({pf::Value::array({pf::Value(name), pf::Value(folder), pf::Value(type)})}),
            pf::Value(pf::Fn::make([done] {
                if (done) done();
            })));
    };
    MySourceManager_App::removeSound = [](const std::string& name) { instance().removeSound(name); };
}

double MySoundManager::updatedVersion(const std::string& name) {
    std::shared_ptr<SourceUpdateStore> store = MySourceManager_App::currentStore();
    // Without a store the version is 0, which sends takeEntry straight to the packaged file.
    return store ? store->getVertion(name) : 0;
}

std::string MySoundManager::fullName(std::string_view name, const pf::Value& folder) {
    const std::string dir = folder.isNullish() ? std::string() : folder.toString();
    if (dir.empty()) return std::string(name);
    if (dir.back() == '/') return dir + std::string(name);
    return dir + "/" + std::string(name);
}

MySoundManager::MySoundManager() : library_(pf::Runtime::instance()) {}

MySoundManager::~MySoundManager() {
    if (loader_) loader_->destroyF();
}

// ----- loading -----

void MySoundManager::addSounds(const pf::Value& list, const pf::Value& callback) {
    if (loading_) {
        // loading_ is still true while a list's callback runs, so a list added from inside that
        // callback is queued here and taken by the running pump. Lists are served in the order
        // given.
        waiting_.push_back(PendingList{list, callback});
        return;
    }
    loading_ = true;
    currentList_ = list;
    currentCallback_ = callback;
    pump();
}

void MySoundManager::pump() {
    // Entries that finish at once are taken in this loop rather than by
    // recursion, so a long list of known names cannot run the stack out.
    if (pumping_) return;
    // If onBytes runs inside takeEntry, its nested pump call returns at the check above and this
    // loop carries on instead.
    pumping_ = true;
    // The callback may call destroyF, which drops the singleton's reference; this one keeps the
    // members valid until the loop ends.
    auto keep = shared_from_this();
    // The loop also ends while bytes are awaited; onBytes calls pump again to go on from the next
    // entry.
    while (loading_ && !awaitingBytes_) {
        auto array = currentList_.asArray();
        if (array && array->length() > 0) {
            const pf::Value entry = array->items().front();
            // The entry leaves the caller's own array before it is handled, so no entry is taken
            // twice.
            array->items().erase(array->items().begin());
            takeEntry(entry);
            continue;
        }
        const pf::Value callback = currentCallback_;
        // The members are cleared before the call, and the local copy keeps the callback alive
        // even if it destroys the manager.
        currentList_ = pf::Value::null();
        currentCallback_ = pf::Value::null();
        try {
            Tool_Function::onRunFunction(callback);
        } catch (...) {
            // Swallowing the exception here lets the queue go on; if it escaped, pumping_ would
            // stay true and no later list would load.
            CoreHooks::reportUncaught(std::current_exception());
        }
        if (!loading_) break;  // destroyed by the callback
        if (waiting_.empty()) {
            loading_ = false;
            break;
        }
        PendingList next = std::move(waiting_.front());
        waiting_.pop_front();
        currentList_ = next.list;
        currentCallback_ = next.callback;
    }
    pumping_ = false;
}

void MySoundManager::takeEntry(const pf::Value& entry) {
    auto fields = entry.asArray();
    // Malformed entries are skipped without a log, and the list's callback still runs.
    if (!fields || fields->length() == 0) return;
    const pf::Value nameValue = fields->get(0);
    if (nameValue.isNullish()) return;
    const std::string name = nameValue.toString();
    const std::string full = fullName(name, fields->get(1));
    // Failed loads are in known_ too, so a bad file is not tried again until removeSound or
    // destroyF forgets it.
    if (known_.count(full)) return;

    // The version and the updated file go by the bare name, but the sound is registered under the
    // full one: name "hit" in folder "ui" reads mp3/hit.mp3 and becomes "ui/hit".
    if (updatedVersion(name) > 0) {
        std::string error;
        auto sound = pf::audio::Sound::load(pf::io::Files::instance(), pf::io::Root::Storage, "mp3/" + name + ".mp3",
                                            pf::Runtime::instance(), &error);
        if (sound) {
            library_.addSound(full, std::move(sound));
            known_.insert(full);
            // awaitingBytes_ is still false here, so pump moves to the next entry at once.
            return;
        }
        // A lost or broken updated copy must not silence the sound for the
        // whole run: the packaged file still stands.
        Config::Log(std::string("加载mp3【") + name + "】报错！" + error);
    }

    // A strong pointer could form a cycle, as the manager holds the loader and the loader is given
    // this callback.
    std::weak_ptr<MySoundManager> weak = weak_from_this();
    pf::Value done(pf::Fn::variadic([weak, full](std::span<const pf::Value> args) {
        if (auto self = weak.lock()) self->onBytes(full, args.empty() ? pf::Value::null() : args[0]);
        return pf::Value();
    }));
    // Set first: should the loader ever answer at once, onBytes clears it.
    awaitingBytes_ = true;
    auto loader = MyLoader::make(pf::Value(MyLoader::TypeByte), pf::Value(DirPath + "/" + full + ".mp3"), done);
    // When onBytes has already run, the loader is finished and must not be stored as the current
    // one.
    if (awaitingBytes_) loader_ = std::move(loader);
}

void MySoundManager::onBytes(const std::string& full, const pf::Value& bytes) {
    loader_.reset();
    // A result that is not a byte array counts as a failed load: nothing is registered, but the
    // queue goes on.
    if (auto array = bytes.asByteArray()) {
        std::string error;
        if (!library_.addSoundBytes(full, array->bytes(), &error)) {
            const auto slash = full.rfind('/');
            const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
            Config::Log(std::string("加载mp3【") + name + "】报错！" + error);
        }
    }
    known_.insert(full);
    // Cleared before pump, whose loop would otherwise end at once and leave the queue stuck.
    awaitingBytes_ = false;
    pump();
}

// ----- playback -----

bool MySoundManager::hasLive(std::string_view name) const {
    auto sound = library_.instance(name);
    return sound && (sound->isPlaying() || sound->isPaused());
}

std::shared_ptr<pf::audio::SoundInstance> MySoundManager::play(std::string_view name, int loop, double vol) {
    if (!library_.hasSound(name)) {
        Config::Log("无法播放" + std::string(name));
        return nullptr;
    }
    // Written as a negation so that NaN also falls back to the master volume.
    if (!(vol > 0)) vol = library_.masterVolume();
    if (loop == -1) return library_.playLoop(name, vol);
    // Negative counts other than -1 play with a loop count of 0.
    return library_.play(name, vol, 0, loop < 0 ? 0 : loop);
}

void MySoundManager::stop(std::string_view name, double fadeTime) {
    // A paused sound still holds its playback: stopping it must end that too.
    if (!hasLive(name)) return;
    auto sound = library_.instance(name);
    if (fadeTime > 0)
        sound->fade(0, fadeTime);
    else
        sound->stop();
}

void MySoundManager::pause(std::string_view name) {
    // Paused rather than stopped, so that resume goes on from the same place.
    auto sound = library_.instance(name);
    // Only a playing sound is paused.
    if (sound && sound->isPlaying()) sound->pause();
}

void MySoundManager::resume(std::string_view name) {
    auto sound = library_.instance(name);
    if (sound && sound->isPaused()) sound->resume();
}

void MySoundManager::pauseAll() {
    // The ids are copied first, so a group's pause may add or remove groups without breaking the
    // walk; a group gone by its turn is skipped.
    std::vector<int> ids;
    for (const auto& [id, group] : Dic_smo) ids.push_back(id);
    for (int id : ids)
        if (auto it = Dic_smo.find(id); it != Dic_smo.end()) it->second->pause(pf::Value::null());
}

void MySoundManager::resumeAll() {
    // Ids are copied for the same reason as in pauseAll.
    std::vector<int> ids;
    for (const auto& [id, group] : Dic_smo) ids.push_back(id);
    for (int id : ids)
        if (auto it = Dic_smo.find(id); it != Dic_smo.end()) it->second->resume(pf::Value::null());
}

void MySoundManager::removeSound(std::string_view name) {
    stop(name);
    // Without this, takeEntry would skip the name as known and the sound could not be loaded
    // again. The name has to be the full one.
    known_.erase(std::string(name));
    library_.removeSound(name);
}

void MySoundManager::stopAll() { library_.stopAll(); }

void MySoundManager::setVol(double vol, const pf::Value& name) {
    if (name.isNullish()) {
        library_.setMasterVolume(vol);
        return;
    }
    const std::string key = name.toString();
    // A volume for a sound that is neither playing nor paused is dropped, not kept for its next
    // play.
    if (!hasLive(key)) return;
    // With a master volume of 0.8, vol 0.5 sets 0.4.
    library_.instance(key)->setVolume(vol * library_.masterVolume());
}

void MySoundManager::setMute(bool on) {
    if (on) {
        // Muting twice must not make the silence the volume to come back to.
        if (!muted_) rememberedVolume_ = library_.masterVolume();
        muted_ = true;
        library_.setMasterVolume(0);
    } else {
        muted_ = false;
        library_.setMasterVolume(rememberedVolume_);
    }
}

void MySoundManager::destroyF() {
    // Resetting instance_ below may drop the last other reference while this method is still
    // running.
    auto keep = shared_from_this();
    if (loader_) loader_->destroyF();
    loader_.reset();
    // A pump whose callback led here sees this and stops. Callbacks of lists still waiting are
    // dropped without being run.
    loading_ = false;
    awaitingBytes_ = false;
    waiting_.clear();
    currentList_ = pf::Value::null();
    currentCallback_ = pf::Value::null();
    library_.removeAll();
    known_.clear();
    // Only the current singleton clears the slot; the next instance() call then makes a fresh
    // manager.
    if (instance_.get() == this) instance_.reset();
}
