#pragma once
// The screen effects the full-screen video player opens and closes a play
// with, and the fight scene it tears down behind the page turn. They live
// elsewhere in the engine; the player reaches them through these seams,
// which the engine installs with KStageVideo::configure (tests install
// doubles).
#include <functional>
#include <memory>

namespace pf::gpu {
class DisplayObject;
}

// The page turn from the current GPU screen to a picture.
class IPageTurnEffect {
public:
    virtual ~IPageTurnEffect() = default;
    // Turns the screen over like a book page onto `next`, after `delayMs`,
    // the turn lasting `speed` seconds; at its end `next` lies on the GPU
    // stage beneath the fading book and `finRet` runs. False while a turn
    // of its own is still on the stage; finRet then runs when that turn is
    // over (callers that go on at once must not mind a late call).
    virtual bool start(std::function<void()> finRet, std::shared_ptr<pf::gpu::DisplayObject> next,
                       double delayMs = 0, double speed = 0.5) = 0;
};

// The brush wipe that takes a still picture of the screen away.
class IScreenWipe {
public:
    virtual ~IScreenWipe() = default;
    // Puts a still picture of the GPU stage, drawn over `color`, on top of it.
    virtual void show(double color) = 0;
    // Sweeps the still picture away; `finRet` runs at the end.
    virtual void start(std::function<void()> finRet) = 0;
};

struct VideoEffects {
    std::shared_ptr<IPageTurnEffect> pageTurn;
    std::shared_ptr<IScreenWipe> wipe;
    // Disposes the fight scene when one exists.
    std::function<void()> disposeFightScene;
};
