// ExecKScript: the frame-script host of one engine clip.
#include "engine/movie/ExecKScript.h"

#include <algorithm>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

// Runs the frame scripts of a clip by keeping one instance per frame index and calling its hooks.
// exeScript creates or reuses the instance and enters it in the lists that onEnterFrame and
// onUnderAttack later walk. Hooks run inside their own try blocks, so a std::exception from one is
// logged and the next still runs. The global variables, their change listeners and the list of
// live hosts are shared by all hosts. dispose is final: exeScript does nothing afterwards.
std::shared_ptr<ExecKScript> ExecKScript::create(Clip clip) {
    // The host must be owned by a shared_ptr because exeScript calls shared_from_this, and
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<ExecKScript>(new ExecKScript(std::move(clip)));
}

ExecKScript::ExecKScript(Clip clip) : clip_(std::move(clip)) {
    try {
        pf::Value own = clip_.kobj ? clip_.kobj() : pf::Value::null();
        // An object the clip already has is taken over, and otherwise a new one is written back to
        // the clip. If an accessor throws, the host goes on with an object of its own.
        if (!own.isObject()) {
            own = pf::Value::object();
            if (clip_.setKobj) clip_.setKobj(own);
        }
        kobj_ = own;
    } catch (const std::exception&) {
        kobj_ = pf::Value::object();
    }
    // The list holds raw pointers and keeps no host alive, so a host has to leave it before it is
    // destroyed. listed_ tells whether it is still in there.
    execCatch_.push_back(this);
    listed_ = true;
}

ExecKScript::~ExecKScript() {
    // Only unhooks the host. The scripts' dispose hooks run from dispose(), not from here.
    if (listed_) std::erase(execCatch_, this);
    if (enterFrameListener_)
        if (auto events = clip_.events.lock()) events->removeEventListener(KMovieClip::EVENT_ENTER_FRAME, *enterFrameListener_);
}

void ExecKScript::logError(const std::exception& e) { Log::debug(e.what()); }

std::shared_ptr<FrameScript> ExecKScript::instanceAt(int index) const {
    for (const auto& [i, instance] : kscriptObj_)
        if (i == index) return instance;
    return nullptr;
}

void ExecKScript::exeScript(const std::string& text, int index) {
    if (disposed_) return;
    try {
        // The text matters only while the index has no instance: a later call with another text
        // for the same index runs the existing one.
        std::shared_ptr<FrameScript> instance = instanceAt(index);
        if (!instance) {
            if (!makeScript) throw std::runtime_error("帧脚本没有脚本引擎");
            const pf::Value five[] = {clip_.self, kobj_, pf::Value(std::static_pointer_cast<pf::Host>(shared_from_this())),
                                      gobj(), Util::pluginObj()};
            instance = makeScript(text, five);
            // Nothing has been stored yet, so the next run of this frame tries to make the
            // instance again. The same holds when makeScript throws.
            if (!instance) return;
            // Stored before any hook runs, so a hook can already find its instance through
            // getCurrKScript, and a failing hook does not cause a second instance or a second
            // onStart.
            kscriptObj_.emplace_back(index, instance);
            try {
                if (instance->declares("onUnderAttack")) underAttackArr_.push_back(instance);
            } catch (const std::exception& e) {
                logError(e);
            }
            try {
                if (instance->declares("onEnterFrame")) {
                    // If this first call throws, the rest of the block is skipped: the instance is
                    // not listed and gets no onEnterFrame on later frames.
                    instance->call("onEnterFrame");
                    // One listener serves all instances of the host. It captures the host weakly,
                    // so the clip's event does not keep the host alive.
                    if (!enterFrameListener_)
                        if (auto events = clip_.events.lock()) {
                            std::weak_ptr<ExecKScript> weak = std::static_pointer_cast<ExecKScript>(shared_from_this());
                            enterFrameListener_ = events->addEventListener(KMovieClip::EVENT_ENTER_FRAME,
                                                                           [weak](pf::gpu::Event&) {
                                                                               if (auto host = weak.lock()) host->onEnterFrame();
                                                                           });
                        }
                    enterFrameArr_.push_back(instance);
                }
            } catch (const std::exception& e) {
                logError(e);
            }
            try {
                if (instance->declares("onStart")) instance->call("onStart");
            } catch (const std::exception& e) {
                logError(e);
            }
        }
        try {
            if (instance->declares("onFrame")) instance->call("onFrame");
        } catch (const std::exception& e) {
            logError(e);
        }
    } catch (const std::exception& e) {
        logError(e);
    }
}

void ExecKScript::onEnterFrame() {
    // Walks a copy, because a hook may run another frame or dispose the host and so change the
    // member list. The copy also keeps the instances alive, and one added meanwhile has its turn
    // at the next event.
    const auto list = enterFrameArr_;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        try {
            (*it)->call("onEnterFrame");
        } catch (const std::exception& e) {
            logError(e);
        }
    }
}

void ExecKScript::frameComplete(int index) {
    auto instance = instanceAt(index);
    if (!instance) return;
    try {
        if (instance->declares("onFrameComplete")) instance->call("onFrameComplete");
    } catch (const std::exception& e) {
        logError(e);
    }
}

pf::Value ExecKScript::getCurrKScript() {
    auto instance = clip_.currFrame ? instanceAt(clip_.currFrame()) : nullptr;
    return instance ? instance->value() : pf::Value::null();
}

bool ExecKScript::onUnderAttack(const pf::Value& sprite, const pf::Value& area, const pf::Value& uArea,
                                const pf::Value& effectObj) {
    bool handled = false;
    const pf::Value args[] = {sprite, area, uArea, effectObj};
    const auto list = underAttackArr_;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        try {
            // Each listed instance is called even after one has answered true. One that throws
            // counts as not having handled the attack.
            if ((*it)->call("onUnderAttack", args).toBoolean()) handled = true;
        } catch (const std::exception& e) {
            logError(e);
        }
    }
    return handled;
}

void ExecKScript::onShake() {
    auto instance = clip_.currFrame ? instanceAt(clip_.currFrame()) : nullptr;
    if (!instance) return;
    try {
        if (instance->declares("onShake")) instance->call("onShake");
    } catch (const std::exception& e) {
        logError(e);
    }
}

void ExecKScript::dispose() {
    // The copy keeps the instances alive and the loop valid whatever a dispose hook does to the
    // host. A second dispose finds the list empty and calls no hook.
    const auto instances = kscriptObj_;
    for (const auto& [index, instance] : instances) {
        try {
            if (instance->declares("dispose")) instance->call("dispose");
        } catch (const std::exception& e) {
            logError(e);
        }
    }
    if (listed_) {
        std::erase(execCatch_, this);
        listed_ = false;
    }
    // A disposed host runs nothing more: it leaves the clip's frame event
    // and drops its instances (which hold the clip).
    if (enterFrameListener_) {
        if (auto events = clip_.events.lock())
            events->removeEventListener(KMovieClip::EVENT_ENTER_FRAME, *enterFrameListener_);
        enterFrameListener_.reset();
    }
    kscriptObj_.clear();
    enterFrameArr_.clear();
    underAttackArr_.clear();
    disposed_ = true;
    clip_.self = pf::Value::null();
}

pf::Value& ExecKScript::gobj() {
    // Also covers a non-object passed to setGobj and the null left by disposeAll: the next access
    // starts with an empty object.
    if (!gobj_.isObject()) gobj_ = pf::Value::object();
    return gobj_;
}

void ExecKScript::setValue(const std::string& key, const pf::Value& val) {
    // A value loosely equal to the held one is neither stored nor announced, so the old value
    // stays even if its type differs.
    if (looseEquals(gobj().get(std::string_view(key)), val)) return;
    // Stored before the listeners run. They receive only the key, and getValue already gives them
    // the new value.
    gobj().set(std::string_view(key), val);
    // The copy lets a listener add or remove listeners. One removed during the round is still
    // called in it.
    const auto list = valueChangeV_;
    const pf::Value args[] = {pf::Value(key)};
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        try {
            it->call(args);
        } catch (const std::exception&) {
        }
    }
}

void ExecKScript::addValueChange(const pf::Fn& f) {
    // Empty functions and duplicates are ignored, so a single removeValueChange is enough to end
    // the calls.
    if (f && std::find(valueChangeV_.begin(), valueChangeV_.end(), f) == valueChangeV_.end()) valueChangeV_.push_back(f);
}

void ExecKScript::removeValueChange(const pf::Fn& f) {
    if (auto it = std::find(valueChangeV_.begin(), valueChangeV_.end(), f); it != valueChangeV_.end())
        valueChangeV_.erase(it);
}

void ExecKScript::initExecCatch() {
    // Tests the list afresh each time, so a host created by a dispose hook is disposed too. Taking
    // the host off and clearing listed_ first guarantees progress even if dispose throws, and
    // spares dispose a second search.
    while (!execCatch_.empty()) {
        ExecKScript* host = execCatch_.back();
        execCatch_.pop_back();
        host->listed_ = false;
        try {
            host->dispose();
        } catch (const std::exception&) {
        }
    }
}

void ExecKScript::disposeAll() {
    // Hosts go first, so that their dispose hooks still find the global variables and the change
    // listeners in place.
    initExecCatch();
    gobj_ = pf::Value::null();
    valueChangeV_.clear();
    if (resetScriptCaches) resetScriptCaches();
}
