#pragma once
// TmpMovieClip: plays a clip of the GPU layer once and then acts by its
// type word: "nor" calls back and destroys itself, "手动" calls back and
// stays for its owner to destroy, "点击" waits for a tap on itself,
// "屏幕点击" for the first touch that ends anywhere on the GPU stage, and
// "循环点击" loops the clip until a tap. The callback runs at most once.
//
// Bundle frame clips and engine-clip adapters play and report their end
// themselves; a still bundle sprite under "点击" or "循环点击" only waits for
// a tap, and under any other word is a caller's mistake.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Sprite.h"

class TmpMovieClip : public pf::gpu::Sprite {
public:
    TmpMovieClip();
    ~TmpMovieClip() override;

    // Throws pf::ScriptError("TmpMovieClip参数错误") for a still bundle sprite
    // under a type other than "点击" and "循环点击". A null clip ends at once.
    static std::shared_ptr<TmpMovieClip> create(const std::shared_ptr<pf::gpu::DisplayObject>& mc, pf::Fn f = {},
                                                std::string type = "nor");

    pf::Fn Fun;
    std::string Type = "nor";
    bool End = false;
    std::shared_ptr<pf::gpu::DisplayObject> bimg;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> Arr;

    void addMC(const std::shared_ptr<pf::gpu::DisplayObject>& mc);
    // The first held clip must be a bundle frame clip: its backdrop (first
    // child) leaves every frame and becomes `bimg` at index 0 of the holder,
    // then the holder is fitted to the screen.
    void onWindowFit(bool needclearBG = true, double type = 4);
    void stopF();
    void playF();
    // Destroys the holder when it leaves the stage.
    void addStageRemoveListener();
    void destroyF();

    std::string_view className() const override { return "TmpMovieClip"; }

private:
    void onEnd();
    void runCallbackOnce();
    // Waits for a touch that ends on the holder; the tap calls back and destroys.
    void waitForTap();
    void waitForTapOnStage();
    void listenTapOnAddedToStage();

    bool tapListening_ = false;
    bool stageRemoveListening_ = false;
    std::weak_ptr<pf::gpu::DisplayObject> stageTarget_;
    pf::gpu::EventListenerId stageTouchId_{};
};
