#pragma once
// MyTweenerManager: the tween driver of the frame loop (`MainManager.MTM`). It
// steps the frame tweens, one per target, and the temporary GPU-layer tweens
// once per frame, so that every tween of the framework counts frames of the
// frame loop and stands still whenever the loop does.
//
// Each kind has its own pass on the frame loop. The frame-tween pass is added
// with the first tween and stays until stopAll; the temporary pass is added
// with the first temporary tween and takes itself off one frame after its
// last tween ended. stopAll leaves temporary tweens running (the fade of a
// screen switch is one).
#include <memory>
#include <optional>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/OrderedMap.h"

class FrameTween;
class MainManager;
class TemporaryTween;

class MyTweenerManager : public std::enable_shared_from_this<MyTweenerManager> {
public:
    // Registers its passes with `frameLoop`, the frame loop of its creation.
    explicit MyTweenerManager(std::weak_ptr<MainManager> frameLoop);
    MyTweenerManager(const MyTweenerManager&) = delete;
    MyTweenerManager& operator=(const MyTweenerManager&) = delete;

    // Sets the frame tween of a target (by its identity), replacing an earlier
    // one; null removes the target's tween.
    void newTween(const void* target, std::shared_ptr<FrameTween> tween);
    // Steps the wrapper every frame until it ends.
    void addTmpTween(std::shared_ptr<TemporaryTween> wrapper);
    // Forgets every frame tween and takes their pass off the frame loop.
    void stopAll();

    bool hasTween(const void* target) const { return DIC_Tween.contains(target); }
    // Frame tweens added since creation or the last stopAll, less those removed.
    int countNum() const { return countNum_; }

    // While true the frame tweens stand still; temporary tweens go on.
    bool Pause = false;

private:
    void actionF();
    void enterTmpF();
    const pf::Fn& actionPass();
    const pf::Fn& tmpPass();
    std::shared_ptr<MainManager> frameLoop() const { return MM.lock(); }

    pf::OrderedMap<const void*, std::shared_ptr<FrameTween>> DIC_Tween;
    std::optional<std::vector<std::shared_ptr<TemporaryTween>>> Arr_tmpTween;
    int countNum_ = 0;
    std::weak_ptr<MainManager> MM;
    // Made on first use, when the driver is owned by a shared pointer; they
    // hold it weakly, so a pass left on a loop after the driver is gone is a
    // no-op.
    pf::Fn actionPass_;
    pf::Fn tmpPass_;
};
