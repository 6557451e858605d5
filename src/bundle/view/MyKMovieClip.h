#pragma once
// MyKMovieClip: gives an engine game clip the face of a bundle frame clip, so
// a screen that asks a bundle name for a clip can play, stop, loop and jump
// by frame or label even when the name was loaded as an engine library.
//
// While a label is current, frames are counted from the label's beginning:
// `currentFrame` is the engine frame minus `startFrame`, and `totalFrames`
// (`endFrame`) is the label's last frame counted that way. Without a label
// `totalFrames` is the engine clip's frame count once a range was read, and
// 0 before.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bundle/swf/SwfSprite.h"
#include "bundle/view/IKGameMovieClip.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

class MyKMovieClip : public SwfSprite {
public:
    explicit MyKMovieClip(std::shared_ptr<IKGameMovieClip> mc);
    ~MyKMovieClip() override;

    // The short notice for a missing label (`AlertSmall.showF`), set by the
    // UI layer; empty shows nothing.
    static inline std::function<void(const std::string& text)> showToast;

    std::shared_ptr<IKGameMovieClip> kGameMc;
    std::optional<std::string> nowLabel;
    int startFrame = 0;
    int endFrame = 0;
    pf::Fn completeFunction;

    // A text plays that label; a number plays from that frame.
    void gotoAndPlay(const pf::Value& frame, bool rePlayChildMovie = false);
    void gotoAndStop(const pf::Value& frame, bool stopChild = false);
    void gotoAndPlayLable(const std::string& label);
    void gotoAndStopLable(const std::string& label);
    void play(bool rePlayChildMovie = true);
    void stop(bool stopChild = false);

    bool loop() const { return loop_; }
    void setLoop(bool value);
    int totalFrames() const { return kGameMc ? endFrame : 0; }
    int currentFrame() const { return kGameMc ? kGameMc->currentFrame() - startFrame : 0; }
    // The engine clip's speed factor (1 without one).
    double timeScale() const { return kGameMc ? kGameMc->timeScale() : 1; }
    bool isPlay() const { return kGameMc && kGameMc->isPlay(); }

    void pauseF() { stop(); }
    void resumeF() { play(); }

    pf::Value get区域() const;
    void addSkeletonEventListener(IKGameMovieClip::SkeletonListener fun);
    pf::Value findBone(std::string_view bName) const;

    void destroyF();

    std::string_view className() const override { return "MyKMovieClip"; }

private:
    // False when the clip has no such label: the notice is shown and the
    // current label, if any, plays again from its start.
    bool hasLabelOrReplay(const std::string& label);
    void readRange();
    void onFrameComplete();

    bool loop_ = false;
};
