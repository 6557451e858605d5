// Util: the engine-wide state changes: the pause, the restart and logout
// teardowns, the command entry points, the UI type and font embedding.
// Listener lists ignore a function already listed, remove by first
// occurrence and are called last registered first (from a copy, so a
// listener may remove itself).
#include <algorithm>
#include <exception>
#include <filesystem>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/FontLibrary.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"

namespace {

using pf::Value;

constexpr double kUIFadeSeconds = 1;

// An empty function is not taken, so code walking the lists can call the entries without a test.
void addOnce(std::vector<pf::Fn>& list, const pf::Fn& f) {
    if (f && std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
}

void removeFirst(std::vector<pf::Fn>& list, const pf::Fn& f) {
    if (auto it = std::find(list.begin(), list.end(), f); it != list.end()) list.erase(it);
}

// Calls every listener, last registered first, ignoring what they throw.
void callQuietly(const std::vector<pf::Fn>& list) {
    const std::vector<pf::Fn> copy = list;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        try {
            it->call({});
        } catch (const std::exception&) {
        }
    }
}

// Null while there is no GPU runtime. Callers then do without the clock: parking is skipped and UI
// fades jump to their end value.
pf::gpu::Juggler* juggler() {
    auto* gpu = pf::gpu::GpuRuntime::current();
    return gpu ? &gpu->juggler() : nullptr;
}

// Splits at each blank, so two blanks in a row give an empty word. An empty text gives one empty
// word, which is why execPlugin and execCommand can read parts[0] without a test.
std::vector<std::string> words(std::string_view str) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = str.find(' ', start);
        out.emplace_back(str.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

// Appends the elements of rest to the fixed arguments: first {list} with rest [7, 8] calls
// fun(list, 7, 8). A rest that is no array adds nothing.
void callWithRest(const Value& fun, const std::vector<Value>& first, const Value& rest) {
    std::vector<Value> args = first;
    if (auto list = rest.asArray()) args.insert(args.end(), list->items().begin(), list->items().end());
    try {
        fun.call(args);
    } catch (const std::exception&) {
    }
}

}  // namespace

// ----- pause -----

void Util::addPauseModifyListener(const pf::Fn& f) { addOnce(pmlh_, f); }
void Util::removePauseModifyListener(const pf::Fn& f) { removeFirst(pmlh_, f); }
void Util::tellPauseListeners() { callQuietly(pmlh_); }

// The caller must have checked that pauseCatch_ holds a record, as it is dereferenced at once.
// Telling the listeners is left to the caller too; pauseAll and restart both do so afterwards.
void Util::resumePauseRecord() {
    // The clock's parked animatables return first, in their clock order;
    // then the clips, from the end of the record.
    std::vector<PauseRecord> record = std::move(*pauseCatch_);
    pauseCatch_.reset();
    if (pf::gpu::Juggler* clock = juggler()) clock->unpark();
    for (auto it = record.rbegin(); it != record.rend(); ++it) {
        // The record holds weak pointers, so a clip that died during the pause is passed over.
        if (auto host = it->clip.lock()) {
            if (auto clip = std::dynamic_pointer_cast<KMovieClip>(host)) clip->pause(false);
        }
    }
    if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->play();
    isPauseing = false;
}

// Asking for the state already in force does nothing, so pauses do not nest: two calls with true
// are ended by one call with false.
void Util::pauseAll(bool b) {
    if (b == isPauseing) return;
    try {
        if (b) {
            if (pauseCatch_) return;
            isPauseing = true;
            // The record is opened before the first clip is paused and filled as the loop goes, so
            // after a throw the clips already noted can still be resumed by pauseAll(false).
            pauseCatch_.emplace();
            auto& clips = KMovieClip::memoryDebugCatch();
            for (std::size_t i = clips.size(); i-- > 0;) {
                KMovieClip* clip = clips[i];
                // A clip that was paused before stays off the record, or the resume would start
                // something this pause did not stop.
                if (clip->isPause()) continue;
                clip->pause(true);
                pauseCatch_->push_back({clip->weak_from_this()});
            }
            KSetTimeout& timeouts = KSetTimeout::getInstance();
            timeouts.stop();
            // The clock keeps what it parks, so a removal during the
            // pause (a disposed object) holds after the resume.
            if (pf::gpu::Juggler* clock = juggler()) clock->park(&timeouts);
        } else if (pauseCatch_) {
            resumePauseRecord();
        }
        tellPauseListeners();
    } catch (const std::exception& e) {
        log(std::string("pauseAll:") + e.what(), Log::ERROR);
    }
}

// ----- the registries as a whole -----

void Util::forgetRegistrations() {
    // Dropped without running the dispose functions, in contrast to restart. The UI displays below
    // go through removeUIDisplay instead of a plain clear, because their fades and dispose
    // listeners have to be taken back from the clock and the clips.
    instanceManage.clear();
    turnStageDispose.reset();
    pmlh_.clear();
    restartListenerV_.clear();
    uiTypeModifyCatch_.clear();
    while (!uiDisplayCatch_.empty()) removeUIDisplay(uiDisplayCatch_.back().get());
    uiCatchD_.clear();
    // Set to a text, not to null: null means a hidden UI, and addUIDisplay would then start new
    // displays invisible.
    currUIType_ = Value("");
    serverURLMovifyV_.clear();
    clientURLMovifyV_.clear();
    textureRestoreV_.reset();
    textureRestoryCatch_.reset();
}

// ----- restart and logout -----

void Util::addRestartListener(const pf::Fn& f) { addOnce(restartListenerV_, f); }
void Util::removeRestartListener(const pf::Fn& f) { removeFirst(restartListenerV_, f); }

// The teardown is the same for both values of isRestart. After it, true runs restartFun and the
// restart listeners, while false calls neither and lowers isDispatcherRestartListener.
void Util::restart(bool isRestart) {
    // The list is taken out first, so a dispose function that registers or removes a singleton
    // works on the emptied instanceManage and not on the list being walked. The last registered is
    // disposed of first.
    std::vector<Registered> singletons = std::move(instanceManage);
    instanceManage.clear();
    for (std::size_t i = singletons.size(); i-- > 0;) {
        if (!singletons[i].dispose) continue;
        // One failing dispose must not keep the others from running, so it is logged with its
        // index and the loop goes on.
        try {
            singletons[i].dispose();
        } catch (const std::exception& e) {
            log("销毁报错:" + std::to_string(i) + " " + e.what(), Log::ERROR);
        }
    }
    // A restart during a pause gives back what the pause took: the clock's
    // animatables would otherwise stay off the clock for good.
    if (pauseCatch_) {
        resumePauseRecord();
        tellPauseListeners();
    }
    if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->play();
    textureRestoreModify(false, nullptr);
    textureRestoreV_.reset();
    if (resetFightTallies) resetFightTallies();
    clearClientURLListeners();
    KAssetManager::getInstance().disposeAll(Value::null(), true);
    PlaySound::stopAll();
    if (isRestart) {
        if (restartFun.isFunction()) {
            // A throw from restartFun is dropped here so that the restart listeners are still
            // told.
            try {
                restartFun.call({});
            } catch (const std::exception&) {
            }
        }
        dispatcherRestartListener();
    } else {
        isDispatcherRestartListener = false;
    }
}

// The flag goes up before the first listener runs, so listeners can read it. Failures are logged,
// where callQuietly drops them; in both, a failing listener does not stop the next.
void Util::dispatcherRestartListener() {
    isDispatcherRestartListener = true;
    const std::vector<pf::Fn> copy = restartListenerV_;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        try {
            it->call({});
        } catch (const std::exception& e) {
            log(std::string("回调restart报错:") + e.what(), Log::ERROR);
        }
    }
}

void Util::logout() {
    // Blocks a second logout started from logoutFun or from a listener that restart calls.
    if (isLogouting_) return;
    // Ending the pause first lets logoutFun and the save logic run with the clock and the timeouts
    // going again.
    pauseAll(false);
    isLogouting_ = true;
    if (logoutFun.isFunction()) {
        try {
            logoutFun.call({});
        } catch (const std::exception&) {
        }
    }
    SaveLogic::getInstance().logout();
    KAssetManager::getInstance().disposeAll(Value::null(), true);
    sdkSave("getSDK", "logout");
    turnStage();
    restart();
    isLogouting_ = false;
}

// ----- commands -----

Value Util::execPlugin(std::string_view str) {
    const std::vector<std::string> parts = words(str);
    try {
        const Value entry = pluginObj().get(std::string_view(parts[0]));
        if (!entry.isFunction()) return Value::null();
        std::vector<Value> args(parts.begin() + 1, parts.end());
        return entry.call(args);
    } catch (const std::exception&) {
        return Value::null();
    }
}

// Unlike execPlugin, this hands over what follows the name as one text with its blanks kept: "foo
// 1 2" calls fun("1 2"), and "foo" alone passes an empty text.
Value Util::execCommand(std::string_view str) {
    const std::vector<std::string> parts = words(str);
    try {
        if (!debugCommends) return Value::null();
        const Value command = debugCommends().get(std::string_view(parts[0]));
        const Value fun = command.get("fun");
        if (!fun.isFunction()) return Value::null();
        std::string rest;
        for (std::size_t i = 1; i < parts.size(); ++i) rest += (i > 1 ? " " : "") + parts[i];
        const Value args[] = {Value(rest)};
        return fun.call(args);
    } catch (const std::exception&) {
        return Value::null();
    }
}

// The assets are disposed of even when no class is named. Otherwise the first word picks the class
// and the trimmed remainder becomes its single argument; an unknown class ends the call quietly.
void Util::test(std::string_view parameter, const Value&) {
    if (KAssetManager* assets = KAssetManager::instance()) assets->disposeAll();
    if (parameter.empty()) return;
    std::string className(parameter);
    Value argument = Value::null();
    if (const std::size_t blank = parameter.find(' ', 1); blank != std::string_view::npos) {
        className = std::string(parameter.substr(0, blank));
        std::string rest(parameter.substr(blank + 1));
        rest.erase(0, rest.find_first_not_of(" \t\r\n"));
        // When the text is nothing but blanks, the erase before has emptied it; npos + 1 wraps to
        // 0 here, erase(0) is valid and the argument stays null.
        rest.erase(rest.find_last_not_of(" \t\r\n") + 1);
        if (!rest.empty()) argument = Value(rest);
    }
    const pf::ClassRecord* record = getClassByString(className);
    if (!record) return;
    // A failed construction shows as a throw, and the bool lets the code below try a second
    // argument list: none and then one null, or the given argument and then none.
    auto attempt = [record](std::span<const Value> args) {
        try {
            record->construct(args);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    const Value none[] = {Value::null()};
    if (argument.isNull()) {
        if (!attempt({})) attempt(none);
    } else {
        const Value one[] = {argument};
        if (!attempt(one)) attempt({});
    }
}

// ----- UI type -----

void Util::addUITypeModifyListener(const pf::Fn& f) { addOnce(uiTypeModifyCatch_, f); }
void Util::removeUITypeModifyListener(const pf::Fn& f) { removeFirst(uiTypeModifyCatch_, f); }

// Util shares ownership of the display until removeUIDisplay, which a KMovieClip's dispose event
// also triggers. While the UI is hidden, a new display is hidden at once, and its touchable is
// noted before being switched off so that setCurrUIType can restore it.
void Util::addUIDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!d || std::find(uiDisplayCatch_.begin(), uiDisplayCatch_.end(), d) != uiDisplayCatch_.end()) return;
    UIRecord record;
    if (currUIType_.isNull()) {
        record.recorded = true;
        record.touchable = d->touchable();
        d->setVisible(false);
        d->setTouchable(false);
        d->setAlpha(0);
    }
    uiDisplayCatch_.push_back(d);
    if (auto clip = std::dynamic_pointer_cast<KMovieClip>(d)) {
        // removeUIDisplay just compares this pointer. A shared pointer in the listener would make
        // the clip keep itself alive.
        pf::gpu::DisplayObject* raw = d.get();
        record.disposeListener = static_cast<std::uint64_t>(clip->addEventListener(
            KMovieClip::EVENT_MC_DISPOSE, [raw](pf::gpu::Event&) { removeUIDisplay(raw); }));
    }
    uiCatchD_.emplace_back(d.get(), record);
}

// Takes back the fade and the listener but leaves alpha, visible and touchable as they are at that
// moment. An unlisted display is ignored.
void Util::removeUIDisplay(pf::gpu::DisplayObject* d) {
    auto listed = std::find_if(uiDisplayCatch_.begin(), uiDisplayCatch_.end(), [d](const auto& p) { return p.get() == d; });
    if (listed == uiDisplayCatch_.end()) return;
    // Erasing the entry may drop the last other owner, yet the display is still needed below to
    // remove its listener.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = *listed;
    uiDisplayCatch_.erase(listed);
    auto it = std::find_if(uiCatchD_.begin(), uiCatchD_.end(), [d](const auto& r) { return r.first == d; });
    if (it == uiCatchD_.end()) return;
    if (pf::gpu::Juggler* clock = juggler(); clock && it->second.fade) clock->removeById(it->second.fade);
    if (it->second.disposeListener)
        keep->removeEventListener(KMovieClip::EVENT_MC_DISPOSE, pf::gpu::EventListenerId{it->second.disposeListener});
    uiCatchD_.erase(it);
}

// Null hides the listed displays and another value shows them. The type is stored first, so the
// listeners called at the end read the new one. A change between two non-null types also fades to
// alpha 1 and tells the listeners.
void Util::setCurrUIType(const Value& type) {
    if (type == currUIType_) return;
    currUIType_ = type;
    pf::gpu::Juggler* clock = juggler();
    const auto displays = uiDisplayCatch_;
    for (auto d = displays.rbegin(); d != displays.rend(); ++d) {
        auto it = std::find_if(uiCatchD_.begin(), uiCatchD_.end(), [&d](const auto& r) { return r.first == d->get(); });
        if (it == uiCatchD_.end()) it = uiCatchD_.insert(uiCatchD_.end(), {d->get(), UIRecord{}});
        // Noted once, because after a hide touchable is false for that reason alone. Showing puts
        // the noted value back and overwrites a touchable that other code has set since.
        if (!it->second.recorded) {
            it->second.recorded = true;
            it->second.touchable = (*d)->touchable();
        }
        // The old fade must leave the clock first, or two tweens would pull alpha towards
        // different ends.
        if (clock && it->second.fade) clock->removeById(it->second.fade);
        it->second.fade = 0;
        const bool hide = type.isNull();
        if (hide) {
            (*d)->setTouchable(false);
        } else {
            (*d)->setVisible(true);
            (*d)->setTouchable(it->second.touchable);
        }
        if (clock) {
            Value to = Value::object({{"alpha", Value(hide ? 0.0 : 1.0)}, {"transition", Value("linear")}});
            it->second.fade = clock->tween(*d, kUIFadeSeconds, to);
        } else {
            (*d)->setAlpha(hide ? 0 : 1);
        }
    }
    callQuietly(uiTypeModifyCatch_);
}

// p is in dc's coordinates and has to end up in those of d's parent, which x and y refer to.
// Unscaled, with dc at 100,50 on the stage and the parent at 30,0, a p of 10,20 becomes 110,70 and
// then 80,70.
void Util::moveDisplayTo(const std::shared_ptr<pf::gpu::DisplayObject>& d, const pf::gpu::DisplayObject& dc,
                         const pf::gpu::Point& p, const Value& proprety) {
    try {
        if (!d) return;
        pf::gpu::Point target = dc.localToGlobal(p);
        if (auto* parent = d->parent()) target = parent->globalToLocal(target);
        const Value t = proprety.get("t");
        const Value type = proprety.get("type");
        const Value fin = proprety.get("fin");
        Value props = Value::object({{"x", Value(target.x)},
                                     {"y", Value(target.y)},
                                     {"transition", type.isString() ? type : Value("easeOut")}});
        if (proprety.get("o").get("cf").toBoolean()) {
            // The scene's camera follows the display while it moves.
            std::weak_ptr<pf::gpu::DisplayObject> weak = d;
            props.set("onUpdate", Value(pf::Fn::make([weak] {
                          if (auto moved = weak.lock(); moved && cameraFollow) cameraFollow(*moved);
                      })));
        }
        if (fin.isFunction()) {
            // The tween's callback holds d weakly; if d is gone when it fires, fin still runs and
            // gets an empty host pointer.
            std::weak_ptr<pf::gpu::DisplayObject> weak = d;
            props.set("onComplete", Value(pf::Fn::make([fin, weak] {
                          try {
                              const Value args[] = {Value(std::static_pointer_cast<pf::Host>(weak.lock()))};
                              fin.call(args);
                          } catch (const std::exception& e) {
                              log(std::string("err:") + e.what(), Log::ERROR);
                          }
                      })));
        }
        // Without an animation clock nothing is started: d stays where it is and fin is not
        // called. A missing t means one second.
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock())
            clock->tween(d, t.isNullish() ? 1.0 : t.toNumber(), props);
    } catch (const std::exception& e) {
        log(std::string("err:") + e.what(), Log::ERROR);
    }
}

// ----- fonts -----

void Util::embedFont(const std::string& swfPath, const Value& finRet, const Value& finRetArr) {
    // Every call answers exactly once: with the names the file registered,
    // an empty list when it registered none (a repeat answers from the first).
    auto answer = [&](const std::vector<std::string>& names) {
        if (!finRet.isFunction()) return;
        Value list = Value::array();
        for (const std::string& n : names) list.asArray()->push(Value(n));
        callWithRest(finRet, {list}, finRetArr);
    };
    if (auto it = embedFontCatch_.find(swfPath); it != embedFontCatch_.end()) {
        log("embedFont:" + swfPath + " 已经加载，不需要重复加载", 0);
        answer(it->second);
        return;
    }
    // The entry is made before the file is tried, so a path that fails is remembered too: a repeat
    // gets the empty list and does not read the file again.
    std::vector<std::string>& names = embedFontCatch_[swfPath];
    // The read hook answers only for files under the two roots.
    const bool readable = getFileByteArray && getFileByteArray(swfPath).has_value();
    // The font is registered under the file name without folder and extension: "ttf/abc.ttf"
    // becomes "abc".
    const std::string name = std::filesystem::path(swfPath).stem().string();
    if (!readable) {
        log("加载字体文件路径:" + swfPath + " 错误", Log::ERROR);
    } else if (pf::gpu::FontLibrary::registerFont(name, swfPath)) {
        names.push_back(name);
    }
    answer(std::vector<std::string>(names));
}
