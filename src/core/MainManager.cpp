// The frame loop: one frame's work, the deferred removals, the delay walk,
// the script slots, the stage's mouse-up and the GPU-context watchdog.
#include "core/MainManager.h"

#include <algorithm>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/GpuLayer.h"
#include "core/MyEventManager.h"
#include "core/MyTweenerManager.h"
#include "core/tools/MyPools.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/ClassRegistry.h"

// Drives the program's per-frame work from the stage's events. Each active frame calls the script
// components, then the per-frame functions, then the delayed functions that are due, and last
// checks the GPU context. Callbacks may add, remove or clear entries, or end the loop, while these
// lists are walked, so the walks use copies, indices and done marks, and endWork tidies up
// afterwards. init must run on a loop held by a shared_ptr, since it ties the loop to the stage;
// clearF empties the work but keeps the loop usable, while destroyF ends it.
std::shared_ptr<MainManager> MainManager::_instence;

namespace {

// The event the loop raises on the bus when the runtime is exiting.
constexpr const char* kExitEvent = "程序关闭";

void runCallback(const pf::Value& fun, const pf::Value& val) {
    // A missing value means a call without arguments, not a call with one null.
    if (val.isNullish()) {
        Tool_Function::onRunFunction(fun);
        return;
    }
    const pf::Value args[] = {val};
    Tool_Function::onRunFunction(fun, std::span<const pf::Value>(args));
}

}  // namespace

MainManager& MainManager::getInstence() {
    // destroyF lets go of the instance, so the next call here makes a fresh loop.
    if (!_instence) _instence = std::shared_ptr<MainManager>(new MainManager());
    return *_instence;
}

MainManager::~MainManager() {
    if (!stage_) return;
    stage_->removeEventListener(enterFrameListener_);
    stage_->removeEventListener(mouseUpListener_);
    stage_->removeEventListener(exitingListener_);
}

void MainManager::init(const std::shared_ptr<AppStage>& stage) {
    // A repeated init first leaves the old stage. Per-frame functions, delays and mouse-up
    // functions are kept, while the event and tween managers are made anew even when no stage is
    // given.
    if (stage_) {
        stage_->removeEventListener(enterFrameListener_);
        stage_->removeEventListener(exitingListener_);
        disconnectStageUp();
        stage_ = nullptr;
    }
    MEM = std::make_shared<MyEventManager>();
    MTM = std::make_shared<MyTweenerManager>(std::static_pointer_cast<MainManager>(shared_from_this()));
    if (!stage) return;
    stage_ = stage;
    // The listeners hold the loop weakly, so a stage that still has them does not keep the loop
    // alive.
    const std::weak_ptr<MainManager> self = std::static_pointer_cast<MainManager>(shared_from_this());
    exitingListener_ = stage_->addEventListener(AppStage::Event::Exiting, [self] {
        auto loop = self.lock();
        if (!loop || !loop->MEM) return;
        try {
            loop->MEM->dispatchF(kExitEvent);
        } catch (...) {
            CoreHooks::reportUncaught(std::current_exception());
        }
    });
    // The layers are set up before the enter-frame listener is added, so no frame of this stage
    // runs without them.
    if (CoreHooks::initLayers) CoreHooks::initLayers(*stage_);
    enterFrameListener_ = stage_->addEventListener(AppStage::Event::EnterFrame, [self] {
        auto loop = self.lock();
        if (!loop) return;
        try {
            loop->enterF();
        } catch (...) {
            CoreHooks::reportUncaught(std::current_exception());
        }
    });
    // Mouse-up functions may have been added before there was a stage; their listener is connected
    // now.
    if (!Dic_upFun.empty()) connectStageUp();
}

// ----- one frame -----

void MainManager::enterF() {
    // A skipped frame does not advance Time, and delays do not count down, so both measure frames
    // actually run.
    if (pause || !Config::Active || destroyed_) return;
    // A function of this frame may end the loop (a restart); the loop lives on
    // until the frame's work is over.
    const auto keepAlive = shared_from_this();
    ++Time;
    inEnter = true;
    // Taken before the scripts run: a function added by anything in this frame first runs in the
    // next one.
    const std::size_t enterCount = enterSlots_.size();
    try {
        runScripts();
        if (!destroyed_) runEnterFunctions(enterCount);
        if (!destroyed_) runDelays();
    } catch (...) {
        // An error drops the rest of this frame's work, but the removals and marks must still be
        // settled, or inEnter would stay set and later removals would only queue up. The stage
        // listener reports the error.
        endWork();
        throw;
    }
    endWork();
    if (!destroyed_) watchdog();
}

void MainManager::runScripts() {
    if (Dic_scriptEnter.empty()) return;
    // Walked as a copy, because a component may add or remove slots while it is called.
    const auto components = Dic_scriptEnter;
    const pf::Value enter[] = {pf::Value("enter")};
    for (const auto& [slot, component] : components) {
        auto held = Dic_scriptEnter.find(slot);
        // The slot may have been freed, or freed and given to another component, during this walk.
        // Only the component that held it at the start is called.
        if (held == Dic_scriptEnter.end() || !strictEquals(held->second, component)) continue;
        if (auto host = component.asHost()) host->callMethod("____getEvent", enter);
        if (destroyed_) return;
    }
}

void MainManager::runEnterFunctions(std::size_t count) {
    // The second bound guards against the list becoming shorter than the count taken at the start
    // of the frame.
    for (std::size_t i = 0; i < count && i < enterSlots_.size(); ++i) {
        // Copied: the function may add others, which can move the slots.
        const pf::Fn f = enterSlots_[i];
        // A slot is empty after a removal between frames or a clear during this one.
        if (!f) continue;
        f();
        if (destroyed_) return;
    }
}

// Entries that run are marked done at once and squeezed out after the walk;
// entries added by a delayed function are visited in the same walk.
void MainManager::runDelays() {
    walkingDelays_ = true;
    for (std::size_t i = 0; i < Arr_delay.size(); ++i) {
        Delay& entry = Arr_delay[i];
        if (entry.done) continue;
        if (entry.left > 0) {
            --entry.left;
            continue;
        }
        // Marked before the call, so a function that throws is not run again in the next frame.
        entry.done = true;
        // Copied out because the callback may add a delay, which can reallocate the list and leave
        // entry dangling.
        const pf::Value fun = entry.fun;
        const pf::Value val = entry.val;
        runCallback(fun, val);
        if (destroyed_) break;
    }
    walkingDelays_ = false;
    std::erase_if(Arr_delay, [](const Delay& d) { return d.done; });
}

// Leaves the working state: applies the removals asked for during the work,
// in order, and squeezes the emptied slots out.
void MainManager::endWork() noexcept {
    // Reset first, so that removeEnterFrameFun below removes at once instead of queueing again.
    inEnter = false;
    // Still set only when an error left runDelays early; its cleanup is done here instead.
    if (walkingDelays_) {
        walkingDelays_ = false;
        std::erase_if(Arr_delay, [](const Delay& d) { return d.done; });
    }
    std::vector<pf::Fn> removals;
    removals.swap(Arr_waiteRemove);
    for (const pf::Fn& f : removals) removeEnterFrameFun(f);
    // Each registered function has one map entry and one slot, so differing sizes mean there are
    // gaps. Slots [a, empty, c] become [a, c], and the index of c goes from 2 to 1.
    if (Dic_enterFun.size() != enterSlots_.size()) {
        std::erase_if(enterSlots_, [](const pf::Fn& f) { return !f; });
        for (std::size_t i = 0; i < enterSlots_.size(); ++i) Dic_enterFun[enterSlots_[i]] = i;
    }
}

void MainManager::watchdog() {
    if (!Config::NowGpu || !Config::NowGpu->contextLost()) return;
    // While a recovery is under way the count starts over, so that a second one is not started on
    // top of it.
    if (Config::isRecoveringGpu()) {
        countLostNothing = 0;
        return;
    }
    // The limit itself is still tolerated: with a limit of 10, the eleventh counted frame starts
    // the recovery.
    if (++countLostNothing > kLostContextFrames) {
        countLostNothing = 0;
        Config::onRecoverGpuFromANE(pf::Fn());
    }
}

// ----- per-frame functions -----

void MainManager::addEnterFrameFun(const pf::Fn& f) {
    if (!f || destroyed_) return;
    if (inEnter) {
        // The later request wins over removals asked for earlier in this frame.
        std::erase(Arr_waiteRemove, f);
    }
    // A function is held once; adding it again keeps its place in the order.
    if (Dic_enterFun.count(f)) return;
    Dic_enterFun.emplace(f, enterSlots_.size());
    enterSlots_.push_back(f);
}

void MainManager::removeEnterFrameFun(const pf::Fn& f) {
    if (!f) return;
    if (inEnter) {
        // During a frame the function stays in its slot, so it still runs in this frame if its
        // turn has not come. Asking twice is harmless, as the second removal finds nothing.
        if (Dic_enterFun.count(f)) Arr_waiteRemove.push_back(f);
        return;
    }
    auto found = Dic_enterFun.find(f);
    if (found == Dic_enterFun.end()) return;
    // The slot is emptied rather than erased, because erasing would shift the indices the map
    // holds for later functions.
    enterSlots_[found->second] = pf::Fn();
    Dic_enterFun.erase(found);
    // Squeezing between frames keeps the walk's indices stable during one.
    if (!inEnter && enterSlots_.size() > 2 * Dic_enterFun.size() + 8) {
        // Gaps are squeezed out here only once they outweigh the live entries: with 3 functions
        // left, at 15 slots or more. Smaller gaps wait for the end of the next frame.
        std::erase_if(enterSlots_, [](const pf::Fn& g) { return !g; });
        for (std::size_t i = 0; i < enterSlots_.size(); ++i) Dic_enterFun[enterSlots_[i]] = i;
    }
}

bool MainManager::hasEnterFrameFun(const pf::Fn& f) const { return Dic_enterFun.count(f) != 0; }

// Unlike a single removal, this takes effect within the running frame: the slots are blanked in
// place, so functions not yet reached are skipped while the walk's indices stay valid.
void MainManager::clearEnterFunctions() {
    Arr_waiteRemove.clear();
    Dic_enterFun.clear();
    if (inEnter)
        std::fill(enterSlots_.begin(), enterSlots_.end(), pf::Fn());
    else
        enterSlots_.clear();
}

// ----- delays -----

void MainManager::add_delayFunction(const pf::Value& fun, unsigned delay, const pf::Value& val) {
    if (destroyed_) return;
    // A callback object (one that answers runWith) waits in the list like a
    // function, so it must also run at once like one.
    if (delay == 0) {
        runCallback(fun, val);
        return;
    }
    // The count drops once per walk and the function runs on the walk that finds it at 0. With a
    // delay of 2 added between frames, the first two frames count down and the third runs it. An
    // entry added during a frame, before or within the walk, is already counted in that frame.
    Arr_delay.push_back(Delay{fun, static_cast<std::int64_t>(delay), val, false});
}

void MainManager::remove_delayFunction(const pf::Value& f) {
    // No function given means all delays go; a script call without an argument ends up here too.
    if (f.isNullish()) {
        clearDelays();
        return;
    }
    // Every entry with this function is dropped, whatever its value or remaining count. During a
    // walk the entries are only marked, since erasing would shift the ones still to be visited.
    for (Delay& entry : Arr_delay)
        if (strictEquals(entry.fun, f)) entry.done = true;
    if (!walkingDelays_) std::erase_if(Arr_delay, [](const Delay& d) { return d.done; });
}

void MainManager::clearDelays() {
    if (walkingDelays_)
        for (Delay& entry : Arr_delay) entry.done = true;
    else
        Arr_delay.clear();
}

// ----- stage mouse-up -----

void MainManager::addStageUpFun(const pf::Fn& f) {
    if (!f || std::find(Dic_upFun.begin(), Dic_upFun.end(), f) != Dic_upFun.end()) return;
    Dic_upFun.push_back(f);
    connectStageUp();
}

void MainManager::removeStageUpFun(const pf::Fn& f) {
    auto found = std::find(Dic_upFun.begin(), Dic_upFun.end(), f);
    if (found == Dic_upFun.end()) return;
    Dic_upFun.erase(found);
    if (Dic_upFun.empty()) disconnectStageUp();
}

void MainManager::connectStageUp() {
    // A listener id of 0 stands for not connected, which keeps repeated calls from adding a second
    // listener.
    if (!stage_ || mouseUpListener_ != 0) return;
    const std::weak_ptr<MainManager> self = std::static_pointer_cast<MainManager>(shared_from_this());
    mouseUpListener_ = stage_->addEventListener(AppStage::Event::MouseUp, [self] {
        auto loop = self.lock();
        if (!loop) return;
        try {
            loop->upF();
        } catch (...) {
            CoreHooks::reportUncaught(std::current_exception());
        }
    });
}

void MainManager::disconnectStageUp() {
    if (stage_ && mouseUpListener_ != 0) stage_->removeEventListener(mouseUpListener_);
    mouseUpListener_ = 0;
}

void MainManager::upF() {
    // The latest function added runs first. The copy allows changes during the walk, and the check
    // skips functions that an earlier one has removed; functions added meanwhile wait for the next
    // mouse-up.
    const std::vector<pf::Fn> functions = Dic_upFun;
    for (auto it = functions.rbegin(); it != functions.rend(); ++it)
        if (std::find(Dic_upFun.begin(), Dic_upFun.end(), *it) != Dic_upFun.end()) (*it)();
}

// ----- script slots -----

int MainManager::script_addEnterF(const pf::Value& component) {
    int slot;
    // The slot freed last is reused first: if 1, 2 and 3 are taken and 2 is removed, the next
    // component gets 2.
    if (!_arrScriptCanIndex.empty()) {
        slot = _arrScriptCanIndex.back();
        _arrScriptCanIndex.pop_back();
    } else {
        slot = countScriptIndex++;
    }
    Dic_scriptEnter[slot] = component;
    return slot;
}

void MainManager::script_removeEnterF(int slot) {
    auto found = Dic_scriptEnter.find(slot);
    // Ignoring an unknown slot also keeps a double removal from putting the same number on the
    // free list twice, which would give two components one slot.
    if (found == Dic_scriptEnter.end()) return;
    Dic_scriptEnter.erase(found);
    _arrScriptCanIndex.push_back(slot);
}

// ----- teardown -----

void MainManager::destroyF() {
    if (destroyed_) return;
    // Releasing the static instance below may drop the last owner while this method is still
    // running.
    const auto keepAlive = shared_from_this();
    disconnectStageUp();
    clearDelays();
    clearEnterFunctions();
    if (stage_) stage_->removeEventListener(enterFrameListener_);
    enterFrameListener_ = 0;
    // The layers go while the event and tween managers still exist.
    if (CoreHooks::destroyLayers) CoreHooks::destroyLayers();
    if (MEM) MEM->destroyF();
    MEM = nullptr;
    if (MTM) MTM->stopAll();
    MTM = nullptr;
    if (CoreHooks::destroyServerTable) CoreHooks::destroyServerTable();
    if (CoreHooks::destroyTextGlyphs) CoreHooks::destroyTextGlyphs();
    MyPools::getInstance()->destroyF();
    if (stage_) stage_->removeEventListener(exitingListener_);
    exitingListener_ = 0;
    stage_ = nullptr;
    Dic_scriptEnter.clear();
    Dic_upFun.clear();
    destroyed_ = true;
    // Only this loop's own registration is withdrawn; a different instance stays in place.
    if (_instence.get() == this) _instence = nullptr;
}

// The stage listeners, the event manager and the mouse-up functions stay. Slot numbering starts
// again at 1, so numbers handed out earlier must not be used afterwards.
void MainManager::clearF() {
    clearDelays();
    clearEnterFunctions();
    Dic_scriptEnter.clear();
    countScriptIndex = 1;
    _arrScriptCanIndex.clear();
    if (MTM) MTM->stopAll();
    MyPools::getInstance()->destroyF();
    MTM = std::make_shared<MyTweenerManager>(std::static_pointer_cast<MainManager>(shared_from_this()));
}

// ----- scripts -----

bool MainManager::hasProperty(std::string_view name) const {
    return name == "Time" || name == "pause" || name == "MEM";
}

pf::Value MainManager::getProperty(std::string_view name) const {
    if (name == "Time") return pf::Value(Time);
    if (name == "pause") return pf::Value(pause);
    if (name == "MEM") return pf::Value(MEM);
    return pf::Value();
}

bool MainManager::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "Time") {
        Time = value.toInt32();
        return true;
    }
    if (name == "pause") {
        pause = value.toBoolean();
        return true;
    }
    // MEM ends here as well: scripts can read it but not replace it.
    return false;
}

pf::Value MainManager::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    auto fnArg = [&](std::size_t i) {
        // The value is kept while its function is read: the pointer lives in it.
        const pf::Value v = arg(i);
        const pf::Fn* f = v.asFunction();
        return f ? *f : pf::Fn();
    };
    // An argument left out becomes null, which the delay methods treat as no value and as all
    // functions.
    auto valArg = [&](std::size_t i) { return arg(i).isUndefined() ? pf::Value::null() : arg(i); };
    if (name == "addEnterFrameFun") addEnterFrameFun(fnArg(0));
    else if (name == "removeEnterFrameFun") removeEnterFrameFun(fnArg(0));
    else if (name == "add_delayFunction") add_delayFunction(arg(0), arg(1).toUint32(), valArg(2));
    else if (name == "remove_delayFunction") remove_delayFunction(valArg(0));
    else if (name == "addStageUpFun") addStageUpFun(fnArg(0));
    else if (name == "removeStageUpFun") removeStageUpFun(fnArg(0));
    else if (name == "script_addEnterF") return pf::Value(script_addEnterF(arg(0)));
    else if (name == "script_removeEnterF") script_removeEnterF(arg(0).toInt32());
    else if (name == "clearF") clearF();
    else if (name == "destroyF") destroyF();
    else return pf::Host::callMethod(name, args);
    return pf::Value();
}

void MainManager::registerClass(pf::ModuleClasses& module) {
    // Reading _instence gives the current loop or an empty value, while getInstence makes a loop
    // when there is none.
    module.add("com.MyClass.MainManager")
        .staticMethod("getInstence", pf::Fn::make([] {
            getInstence();
            return pf::Value(_instence);
        }))
        .staticMember("_instence", pf::StaticMember{[] { return pf::Value(_instence); }, nullptr, pf::Fn()});
}
