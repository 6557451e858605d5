// One owner's sound group: background music, music and effects.
#include "bundle/sound/MySoundManagerOne.h"

#include <algorithm>
#include <exception>

#include "bundle/sound/MySoundManager.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/tools/Tool_Function.h"

// Keeps the names of the shared sounds one owner started, so they can be paused, resumed or
// stopped as a group. The constructor enters the group in the manager's Dic_smo under a fresh id.
// playMusic and playSound start sounds through the manager and note their names in Arr_Mic and
// effects_, which pause, resume and stopAll walk. An effect leaves effects_ through a completion
// listener or through stopMusic. destroyF ends the registration and gives up manager_, after which
// nothing can be started.
MySoundManagerOne::MySoundManagerOne() : id_(nextId_++), manager_(MySoundManager::shared()) {
    manager_->Dic_smo[id_] = this;
}

MySoundManagerOne::~MySoundManagerOne() { destroyF(); }

std::shared_ptr<pf::audio::SoundInstance> MySoundManagerOne::instanceOf(std::string_view name) const {
    return manager_ ? manager_->library().instance(name) : nullptr;
}

void MySoundManagerOne::playBackMusic(std::string_view name, double vol) {
    // Stopping first also takes the old name out of Arr_Mic. Without that, asking for the track
    // already playing would meet the duplicate check in playMusic and not start over.
    if (!nowMic.isNullish()) stopMusic(nowMic.toString());
    nowMic = pf::Value(std::string(name));
    playMusic(name, -1, vol);
}

void MySoundManagerOne::playMusic(std::string_view name, int loop, double vol) {
    if (!manager_) return;
    if (std::find(Arr_Mic.begin(), Arr_Mic.end(), name) != Arr_Mic.end()) return;
    // Only a start that gave an instance is noted, so a failed one can be tried again.
    if (manager_->play(name, loop, vol)) Arr_Mic.emplace_back(name);
}

bool MySoundManagerOne::playSound(std::string_view name, double vol, const pf::Value& onComplete) {
    if (name.empty()) return false;
    auto sound = manager_ ? manager_->play(name, 0, vol) : nullptr;
    if (!sound) {
        Tool_Function::onRunFunction(onComplete);
        return false;
    }
    const std::string key(name);
    // A name is listed once however often it is played, so a second play before the end adds no
    // second cleanup listener. Each play's own onComplete is still attached below.
    if (std::find(effects_->begin(), effects_->end(), key) == effects_->end()) {
        effects_->push_back(key);
        std::weak_ptr<std::vector<std::string>> effects = effects_;
        std::weak_ptr<std::vector<Pending>> listeners = listeners_;
        // The listener's id exists only after addCompleteListener returns, so the lambda shares a
        // box that is filled then and read when the sound ends, to find its own Pending entry.
        auto id = std::make_shared<pf::audio::SoundListenerId>();
        *id = sound->addCompleteListener([effects, listeners, key, id](pf::audio::SoundInstance&) {
            if (auto list = listeners.lock())
                std::erase_if(*list, [&](const Pending& p) { return p.listener == *id; });
            auto list = effects.lock();
            if (!list) return;
            auto it = std::find(list->begin(), list->end(), key);
            if (it == list->end()) return;
            list->erase(it);
            Config::Log("收到音乐结束：" + key);
        });
        listeners_->push_back(Pending{key, *id});
    }
    if (!onComplete.isNullish()) {
        std::weak_ptr<std::vector<Pending>> listeners = listeners_;
        auto id = std::make_shared<pf::audio::SoundListenerId>();
        *id = sound->addCompleteListener([onComplete, listeners, id](pf::audio::SoundInstance&) {
            if (auto list = listeners.lock())
                std::erase_if(*list, [&](const Pending& p) { return p.listener == *id; });
            // An exception from the callback is reported here, so it does not travel into the
            // audio code that fires the listener.
            try {
                Tool_Function::onRunFunction(onComplete);
            } catch (...) {
                CoreHooks::reportUncaught(std::current_exception());
            }
        });
        listeners_->push_back(Pending{key, *id});
    }
    return true;
}

void MySoundManagerOne::dropListeners(std::string_view name) {
    auto sound = instanceOf(name);
    // Entries of the name are erased even when the library has no instance left to take the
    // listener from.
    std::erase_if(*listeners_, [&](const Pending& p) {
        if (p.name != name) return false;
        if (sound) sound->removeCompleteListener(p.listener);
        return true;
    });
}

void MySoundManagerOne::stopMusic(std::string_view name, double fadeTime) {
    std::erase(Arr_Mic, std::string(name));
    std::erase(*effects_, std::string(name));
    // The listeners go before the stop, so stopping an effect does not run its onComplete.
    dropListeners(name);
    if (manager_) manager_->stop(name, fadeTime);
    if (!nowMic.isNullish() && nowMic.toString() == name) nowMic = pf::Value::null();
}

// Returns copies of the names, so a walk does not depend on the lists staying unchanged. A name in
// both lists comes out twice.
std::vector<std::string> MySoundManagerOne::selected(const pf::Value& name) const {
    std::vector<std::string> names;
    const bool all = name.isNullish();
    const std::string wanted = all ? std::string() : name.toString();
    // The cast gives both list elements the same const pointer type, which the braced list needs.
    for (const std::vector<std::string>* list : {&Arr_Mic, static_cast<const std::vector<std::string>*>(effects_.get())})
        for (const auto& n : *list)
            if (all || n == wanted) names.push_back(n);
    return names;
}

void MySoundManagerOne::pause(const pf::Value& name) {
    for (const auto& n : selected(name))
        if (auto sound = instanceOf(n); sound && sound->isPlaying()) sound->pause();
}

void MySoundManagerOne::resume(const pf::Value& name) {
    for (const auto& n : selected(name))
        if (auto sound = instanceOf(n); sound && sound->isPaused()) sound->resume();
}

void MySoundManagerOne::setVol(std::string_view name, double vol) {
    if (manager_) manager_->setVol(vol, pf::Value(std::string(name)));
}

void MySoundManagerOne::stopAll(bool stopBG) {
    // A copy, because stopMusic erases from Arr_Mic during the walk. With music a and b,
    // background a and stopBG false, a is skipped and only b stops.
    const auto music = Arr_Mic;
    const std::string background = nowMic.isNullish() ? std::string() : nowMic.toString();
    for (const auto& n : music) {
        if (!stopBG && !nowMic.isNullish() && n == background) continue;
        stopMusic(n);
    }
    const auto effects = *effects_;
    for (const auto& n : effects) stopMusic(n);
    effects_->clear();
}

void MySoundManagerOne::destroyF() {
    // A second call ends here, so the destructor does nothing after an explicit destroyF.
    if (!manager_) return;
    if (autoClear)
        stopAll();
    else if (!nowMic.isNullish())
        stopMusic(nowMic.toString());
    // The entry is erased only if it still points to this group.
    if (auto it = manager_->Dic_smo.find(id_); it != manager_->Dic_smo.end() && it->second == this)
        manager_->Dic_smo.erase(it);
    // Given up last, since the stops and the unregistering above go through it.
    manager_.reset();
}
