#pragma once
// MainManagerOne: one owner's registry on the frame loop. A screen or control
// keeps one, registers its per-frame, once-per-second and delayed functions
// and its temporary tweens there, and releases all of them with one destroyF.
//
// It puts at most two passes on the frame loop, and only while it has
// something to do: the owner pass (per-frame and once-per-second functions)
// and the delay pass. Frame arithmetic:
// - a once-per-second function first runs on the (playSpeedTrue + 1)-th
//   owner pass after it was added, then every playSpeedTrue + 1 passes:
//   every 31 frames at 30 frames per second;
// - a delay of N runs on the (N + 1)-th delay pass; a delay of 0 on the first,
//   that is in the next frame, never at once.
//
// Changes asked for during the owner pass (additions, removals, destroyF)
// are carried out when the pass ends, so a removed function still runs in
// that pass; removing once-per-second functions and adding delays take effect
// at once. The registry's state lives in a shared block that its passes hold
// weakly, so the owner may drop the registry from inside one of its own
// functions.
#include <memory>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

class MainManagerOne {
public:
    // Throws pf::ScriptError("无法新建") when the frame loop does not exist.
    MainManagerOne();
    // Releases whatever destroyF has not (the owner forgot to call it).
    ~MainManagerOne();
    MainManagerOne(const MainManagerOne&) = delete;
    MainManagerOne& operator=(const MainManagerOne&) = delete;

    void addEnterFrameFun(const pf::Fn& f);
    // Also finds the first once-per-second entry of the function.
    void removeEnterFrameFun(const pf::Fn& f);
    void addEnterSecondFun(const pf::Fn& f);
    void removeEnterSecondFun(const pf::Fn& f);

    // `fun` is a callback value (a function or an object answering runWith),
    // called with `val` when `val` is not null.
    void add_delayFunction(const pf::Value& fun, unsigned delay, const pf::Value& val = pf::Value::null());
    // Removes only the first waiting entry of `f`.
    void remove_delayFunction(const pf::Value& f);

    // A temporary GPU-layer tween of `seconds` on the target, owned by this
    // registry. Properties: delay, alpha, scale, scaleX, scaleY, x, y,
    // onComplete, param.
    void addTmpTween(const pf::Value& target, double seconds, const pf::Value& properties);

    // Releases everything of the owner; temporary tweens end without their
    // completion. During the owner pass it is carried out when the pass ends.
    void destroyF();

    // Whether the owner pass is on the frame loop.
    bool isListen() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
