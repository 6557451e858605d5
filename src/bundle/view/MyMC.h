#pragma once
// MyMC: plays one clip (a bundle frame clip or an engine-clip adapter) from
// the app's own frame loop, at a frame rate of its own, inside a frame or
// label range, with a loop flag and per-frame and completion callbacks.
//
// Time: every app frame adds `TimeFrame` ms (int(1000 / playSpeedTrue), so 33
// and not 33.3 at 30 frames per second) and the wrapper advances one frame
// per whole `NeedTime` (1000 / fps) gathered. At 30 fps the first app frame
// therefore advances nothing and about one app frame in a hundred none.
//
// Completion: the wrapper is complete at the end of its range, and also when
// the clip went back to an earlier frame than the one shown before the last
// step; so a looping wrapper calls `compFun` twice per pass (on the last
// frame and on the jump back). A non-looping one calls it once and stops in
// the same app frame.
//
// Every wrapper sits in a class-wide registry, so the app can pause all that
// play when it goes to the background and resume exactly those afterwards.
// A wrapper holds its frame registration only while it plays.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MainManagerOne;
class MyKMovieClip;
class SwfMovieClip;

class MyMC : public pf::gpu::Sprite {
public:
    // Use create/onNewByMc: the wrapper takes the clip's place in its parent.
    MyMC();
    ~MyMC() override;

    // ----- class-wide -----
    static int countid;
    static bool skeletonSelfPlay;
    static std::map<int, std::shared_ptr<MyMC>> dicAll;
    static double timescale();
    static void setTimescale(double value);

    // Null for null.
    static std::shared_ptr<MyMC> onNewByMc(const std::shared_ptr<pf::gpu::DisplayObject>& mc);
    static std::shared_ptr<MyMC> create(const std::shared_ptr<pf::gpu::DisplayObject>& mc);
    static void addF(const std::shared_ptr<MyMC>& mc);
    static void removeF(const std::shared_ptr<MyMC>& mc);
    static void pauseF_All();
    static void resumeF_All();
    static void destroyF_All();
    // Points the core's pause and resume of clips at pauseF_All/resumeF_All.
    static void installHooks();

    // ----- per wrapper -----
    std::shared_ptr<pf::gpu::DisplayObject> MC;
    int countID = 0;
    int TimeFrame = 33;
    double pastTime = 0;
    bool autoStopChild = false;
    bool isPlay = false;
    bool isPause = false;
    int lastFrame = -1;
    std::optional<std::string> nowLabel;
    int startFrame = 0;
    int endFrame = 0;
    int needLast = 1;
    pf::Fn frameFunction;
    pf::Fn compFun;
    pf::Value FunEvent = pf::Value::null();
    // Exists only while the wrapper plays.
    std::unique_ptr<MainManagerOne> mmo;

    int fps() const { return fps_; }
    void setFps(int value);
    double NeedTime() const { return needTime_; }
    bool loop() const { return loop_; }
    void setLoop(bool value);

    // 999999 without a clip.
    int currentFrame() const;
    int totalFrames() const;

    void play();
    void stop();
    // `f` is a frame number or a label text.
    void gotoAndStop(const pf::Value& f);
    void gotoAndPlay(const pf::Value& f);
    void nextFrame();
    void preFrame();
    // `time` other than 0 replaces the gathered time instead of adding a frame's.
    void enterPlayF(double time = 0);
    void enterPrePlayF(double time = 0);
    bool isComplete();
    void pauseF();
    void resumeF();
    void addEvent(const pf::Value& fun);
    // Bundle frame clips only: takes the backdrop (the clip's first child) out of
    // every frame into the wrapper, then fits the wrapper to the screen.
    void onWindowFit(bool needclearBG = true, double type = 4);
    void destroyF();

    SwfMovieClip* swfClip() const;
    MyKMovieClip* kClip() const;

    std::string_view className() const override { return "MyMC"; }

private:
    void onEnterFrame();
    void jumpTo(int frame);
    // Sets the range for a frame number or a label, as both go-tos do.
    void goTo(const pf::Value& f);
    void onSkeletonEvent(const std::string& name, const std::string& str, int value);

    static double timescale_;

    int fps_ = 30;
    double needTime_ = 1000.0 / 30;
    bool loop_ = false;
    bool skeletonListening_ = false;
    pf::Fn frameStep_;
};
