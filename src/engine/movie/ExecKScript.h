#pragma once
// ExecKScript: runs the frame scripts of one engine clip. Each frame-script
// text becomes a class of the class-source language (compiled once per
// text for the whole run), each frame index of the clip gets one instance,
// made with (clip, the clip's kobj, this host, the global variables gobj,
// Util's plug-in table), and the host calls the instance's hooks at fixed
// moments: onEnterFrame (at once, then on every "kenterFrame" of the clip,
// newest first), onStart (once), onFrame (every run of the frame),
// onFrameComplete, onUnderAttack, onShake and dispose. Only hooks the
// instance's class declares are called; what a hook throws is logged and
// the other hooks and instances still run.
//
// The engine does not link the script language: the main module's entry
// installs `makeScript` (the language's frame-script maker). Without it no
// frame script runs and every run logs once.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {
class DisplayObject;
class EventDispatcher;
}

// One script instance as the host sees it.
class FrameScript {
public:
    virtual ~FrameScript() = default;
    // Whether the instance's class declares a method of that name.
    virtual bool declares(const std::string& method) const = 0;
    // Runs the method; throws the language's error.
    virtual pf::Value call(const std::string& method, std::span<const pf::Value> args = {}) = 0;
    // The instance as a script value (what `getCurrKScript` answers).
    virtual pf::Value value() = 0;
};

class ExecKScript : public pf::Host {
public:
    // Makes the instance of a frame-script text with the five constructor
    // arguments; throws when the text does not compile.
    using Maker = std::function<std::shared_ptr<FrameScript>(const std::string& text, std::span<const pf::Value> five)>;
    static inline Maker makeScript;

    // kmc: the clip (a display with the "kenterFrame" event and a `kobj`
    // field), reached through `kobjOf`/`setKobj` so that any engine clip serves.
    struct Clip {
        std::weak_ptr<pf::gpu::EventDispatcher> events;
        pf::Value self;  // the clip as a script value
        std::function<pf::Value()> kobj;
        std::function<void(const pf::Value&)> setKobj;
        std::function<int()> currFrame;
        // The clip as a display (stage, coordinates, its library and sound
        // settings when it is an engine clip); may stay empty.
        std::weak_ptr<pf::gpu::DisplayObject> display;
    };
    static std::shared_ptr<ExecKScript> create(Clip clip);
    // The description of an engine clip: its events and display, its kobj
    // field, and its current frame as `frame` reads it (held weakly).
    template <class T>
    static Clip clipOf(const std::shared_ptr<T>& self, pf::Value T::*kobjField, std::function<int(const T&)> frame) {
        Clip clip;
        clip.events = self;
        clip.display = self;
        clip.self = pf::Value(self);
        std::weak_ptr<T> weak = self;
        clip.kobj = [weak, kobjField] {
            auto s = weak.lock();
            return s ? (*s).*kobjField : pf::Value::null();
        };
        clip.setKobj = [weak, kobjField](const pf::Value& v) {
            if (auto s = weak.lock()) (*s).*kobjField = v;
        };
        clip.currFrame = [weak, frame] {
            auto s = weak.lock();
            return s ? frame(*s) : -1;
        };
        return clip;
    }
    ~ExecKScript() override;

    void exeScript(const std::string& text, int index);
    void frameComplete(int index);
    pf::Value getCurrKScript();
    bool onUnderAttack(const pf::Value& sprite, const pf::Value& area, const pf::Value& uArea,
                       const pf::Value& effectObj);
    void onShake();
    void dispose();

    const pf::Value& kobj() const { return kobj_; }
    std::size_t instanceCount() const { return kscriptObj_.size(); }

    // The global script variables: reading makes an empty object when none.
    static pf::Value& gobj();
    static void setGobj(const pf::Value& value) { gobj_ = value; }
    static void setValue(const std::string& key, const pf::Value& val);
    static pf::Value getValue(const std::string& key) { return gobj().get(std::string_view(key)); }
    static void addValueChange(const pf::Fn& f);
    static void removeValueChange(const pf::Fn& f);
    // Disposes every live host, last made first.
    static void initExecCatch();
    // initExecCatch, then forgets the compiled texts and the global variables
    // (the language's caches go with `resetScriptCaches`, installed beside makeScript).
    static void disposeAll();
    static inline std::function<void()> resetScriptCaches;
    static std::size_t liveHosts() { return execCatch_.size(); }
    // The live hosts, oldest first (a copy), and whether one still lives.
    static std::vector<ExecKScript*> liveHostList() { return execCatch_; }
    static bool isLiveHost(const ExecKScript* host) {
        return std::find(execCatch_.begin(), execCatch_.end(), host) != execCatch_.end();
    }

    std::string_view className() const override { return "ExecKScript"; }

    // ----- the script API (ExecKScript_Api.cpp) -----
    // What a frame script reaches through `exec`: the operations of the
    // API table and the properties `powerScale` and `isAutoHiddenContral`;
    // any other name is refused like a missing method. Operations that need
    // the fight layer (a scene, a game sprite, a person) go to
    // `fightOperation`, which the fight layer installs when it is linked;
    // without it (or when it declines one) they answer null.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view, const pf::Value&) override { return false; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static bool isApiOperation(std::string_view name);
    static bool isFightOperation(std::string_view name);
    using FightOperation =
        std::function<pf::Value(ExecKScript& host, std::string_view name, std::span<const pf::Value> args)>;
    static inline FightOperation fightOperation;
    // `BlendModeDebug.debug` (display, second display or null for the
    // stage) of the debug channel, which the debug link installs; without
    // it "blendModeDebug" does nothing.
    using BlendModeDebugFun = std::function<void(const std::shared_ptr<pf::gpu::DisplayObject>& display,
                                                 const std::shared_ptr<pf::gpu::DisplayObject>& input)>;
    static inline BlendModeDebugFun blendModeDebug;
    // The clip the host runs the scripts of, as a display (null once it is gone).
    std::shared_ptr<pf::gpu::DisplayObject> clipDisplay() const { return clip_.display.lock(); }
    // Whether scripts may construct the class of that name: a name taken
    // from content, checked as an identifier and against the script
    // language's allow-list (installed beside makeScript); without it no
    // class is offered to scripts.
    static inline std::function<bool(std::string_view)> classAllowed;
    // Monster rows queued by the last monster wave and their side.
    pf::Value cpArr = pf::Value::array();
    int cDir = 1;

private:
    explicit ExecKScript(Clip clip);
    void onEnterFrame();
    std::shared_ptr<FrameScript> instanceAt(int index) const;
    static void logError(const std::exception& e);

    Clip clip_;
    pf::Value kobj_;
    std::vector<std::pair<int, std::shared_ptr<FrameScript>>> kscriptObj_;
    std::vector<std::shared_ptr<FrameScript>> enterFrameArr_;
    std::vector<std::shared_ptr<FrameScript>> underAttackArr_;
    std::optional<pf::gpu::EventListenerId> enterFrameListener_;
    bool listed_ = false;
    bool disposed_ = false;

    static inline pf::Value gobj_ = pf::Value::null();
    static inline std::vector<pf::Fn> valueChangeV_;
    static inline std::vector<ExecKScript*> execCatch_;
};
