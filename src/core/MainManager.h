#pragma once
// MainManager: the framework's frame loop, one per module start. On every
// enter-frame event of the stage (30 a second) it drives the script
// components, the per-frame functions, the frame-counted delays and a
// watchdog over the GPU drawing context; it owns the event bus (`MEM`) and
// the tween driver (`MTM`). Every framework delay and tween counts these
// frames, so all of them stand still while the app is in the background
// (`Config.Active` false) or the loop is paused.
//
// Frame arithmetic: a delay of N frames added between frames runs during the
// (N + 1)-th frame after it (a delay of 1 in the second frame); a delay of 0
// runs at once, inside the call that adds it.
//
// Changes during a frame: a per-frame function added during the frame's work
// starts with the next frame; one removed during it is only taken out when the
// work ends, so it still runs in this frame if it had not yet, and adding it
// again before the end cancels the removal. Owners of bound functions must
// therefore keep the bound object alive until the end of the frame in which
// they remove the function; the per-owner registries (MainManagerOne,
// MyEventManagerOne) hold their state in shared blocks for that reason.
//
// An error raised by a component, a per-frame function or a delayed function
// ends the frame's work there; the loop leaves its working state, applies the
// removals asked for so far, and hands the error to the uncaught-error
// handling (CoreHooks::uncaughtError).
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}
class AppStage;
class MyEventManager;
class MyTweenerManager;

class MainManager : public pf::Host {
public:
    // The singleton; null after destroyF, and callers that run late test it.
    static std::shared_ptr<MainManager> _instence;
    // The singleton, made on first call and again after destroyF.
    static MainManager& getInstence();

    // Frames without a drawing context after which the watchdog asks for a
    // recovery: two seconds at 30 frames per second.
    static constexpr int kLostContextFrames = 60;

    ~MainManager() override;
    MainManager(const MainManager&) = delete;
    MainManager& operator=(const MainManager&) = delete;

    // Makes the bus and the tween driver, connects the runtime's exiting event
    // (which raises "程序关闭" on the bus) and, with a stage, sets up the
    // classic layers on it and listens to its enter-frame event. Without a
    // stage nothing runs per frame.
    void init(const std::shared_ptr<AppStage>& stage);

    // A function called without arguments on every frame; adding one that is
    // there changes nothing.
    void addEnterFrameFun(const pf::Fn& f);
    void removeEnterFrameFun(const pf::Fn& f);
    bool hasEnterFrameFun(const pf::Fn& f) const;

    // Runs `fun` (a callback value) after `delay` frames, with `val` as its
    // argument when `val` is not null. Delay 0 runs it at once. The same
    // function may wait several times.
    void add_delayFunction(const pf::Value& fun, unsigned delay, const pf::Value& val = pf::Value::null());
    // Removes every waiting entry of `f`; null empties the whole delay list.
    void remove_delayFunction(const pf::Value& f);

    // Functions called without arguments on every mouse-up of the stage, the
    // last added first.
    void addStageUpFun(const pf::Fn& f);
    void removeStageUpFun(const pf::Fn& f);

    // Gives a script component a slot for the per-frame "enter" event and
    // returns its number; freed numbers are reused, the last freed first.
    int script_addEnterF(const pf::Value& component);
    void script_removeEnterF(int slot);

    // Ends the frame loop (restart and exit): disconnects the stage, empties
    // every list, drops the bus and the tween driver, and forgets the singleton.
    void destroyF();
    // After an uncaught error: empties the delays, the per-frame functions and
    // the script slots, stops the frame tweens and makes a new tween driver.
    // Bus listeners, mouse-up functions and the stage listeners stay.
    void clearF();

    std::shared_ptr<MyEventManager> MEM;
    std::shared_ptr<MyTweenerManager> MTM;
    // Frames run since init; frames skipped in the background or while paused
    // do not count.
    int Time = 0;
    // While true a frame does nothing.
    bool pause = false;

    std::string_view className() const override { return "MainManager"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    static void registerClass(pf::ModuleClasses& module);

private:
    MainManager() = default;

    struct Delay {
        pf::Value fun;
        std::int64_t left = 0;
        pf::Value val;
        bool done = false;
    };

    void enterF();
    void runScripts();
    void runEnterFunctions(std::size_t count);
    void runDelays();
    void endWork() noexcept;
    void watchdog();
    void upF();
    void clearEnterFunctions();
    void clearDelays();
    void connectStageUp();
    void disconnectStageUp();

    std::shared_ptr<AppStage> stage_;
    std::uint64_t enterFrameListener_ = 0;
    std::uint64_t mouseUpListener_ = 0;
    std::uint64_t exitingListener_ = 0;
    bool destroyed_ = false;

    bool inEnter = false;
    std::vector<pf::Fn> Arr_waiteRemove;
    // The per-frame functions in the order added: a slot per function, an
    // empty slot where one was taken out, and an index for constant-time
    // membership. Empty slots are squeezed out between frames.
    std::vector<pf::Fn> enterSlots_;
    std::unordered_map<pf::Fn, std::size_t, pf::FnHash> Dic_enterFun;
    bool walkingDelays_ = false;
    std::vector<Delay> Arr_delay;
    std::vector<pf::Fn> Dic_upFun;
    std::map<int, pf::Value> Dic_scriptEnter;
    int countScriptIndex = 1;
    std::vector<int> _arrScriptCanIndex;
    int countLostNothing = 0;
};
