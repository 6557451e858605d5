#pragma once
// A classic timeline: frames counted from 1, labels, frame scripts and
// children that stand on a range of frames. Each enter-frame of the stage a
// playing clip moves on one frame (from its last back to its first), parents
// before their nested clips, and the script of the frame it arrives at runs.
//
// Frame scripts are registered by 0-based frame index and run each time the
// timeline arrives at that frame, by playing on or by a go-to, and not again
// while it stands there; a go-to that names the frame the clip already shows
// leaves it there and runs no script. A new clip shows frame 1 and runs its
// script at its first enter-frame on the stage, without moving on; so does a
// nested clip that its parent's timeline places anew, as a new instance.
//
// A graphic symbol is a nested clip without a playhead of its own: the frame
// it shows is fixed by the frame its parent shows.
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include "platform/classic/Sprite.h"
#include "platform/dyn/Fn.h"

namespace pf::classic {

class MovieClip : public Sprite {
public:
    explicit MovieClip(int totalFrames = 1);

    int totalFrames() const { return totalFrames_; }
    void setTotalFrames(int frames);
    int currentFrame() const { return currentFrame_; }
    // The label of the current frame or of the nearest labelled frame
    // before it; empty when none.
    std::string currentLabel() const;
    bool isPlaying() const { return playing_; }

    void play();
    void stop();
    void nextFrame();
    void prevFrame();
    // By frame number (clamped into the timeline) or label; an unknown label
    // changes nothing and answers false.
    bool gotoAndPlay(int frame);
    bool gotoAndPlay(std::string_view label);
    bool gotoAndStop(int frame);
    bool gotoAndStop(std::string_view label);

    void addFrameLabel(std::string label, int frame);
    // 0 when there is no such label.
    int frameOfLabel(std::string_view label) const;
    // A null function removes the frame's script.
    void addFrameScript(int frameIndex, pf::Fn script);
    // The child is on the clip from `firstFrame` to `lastFrame` (inclusive)
    // and off it on the other frames, as a timeline's keyframes place it.
    void placeOnFrames(const std::shared_ptr<DisplayObject>& child, int firstFrame, int lastFrame);
    // The graphic symbol `child` is on the clip from `firstFrame` for as many
    // frames as `childFrames` holds, and on frame f shows its frame
    // childFrames[f - firstFrame], standing there.
    void placeGraphic(const std::shared_ptr<MovieClip>& child, int firstFrame, std::vector<int> childFrames);

    // One enter-frame of the timeline (the stage calls it).
    void advanceTimeline();

    std::string_view className() const override { return "MovieClip"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    struct Placement {
        std::shared_ptr<DisplayObject> child;
        int first;
        int last;
        // For a graphic symbol: the child's frame on each of first..last.
        std::shared_ptr<MovieClip> graphic;
        std::vector<int> frames;
    };
    void arriveAt(int frame);
    void updatePlacements();
    bool goTo(int frame, bool play);
    // Back to frame 1, playing, its script still to run: a new instance.
    void restart();

    // Go-tos from scripts may chain; past this depth they stop chaining,
    // so two scripts sending each other back and forth cannot loop forever.
    static constexpr int kMaxScriptDepth = 16;

    int totalFrames_;
    int currentFrame_ = 1;
    bool playing_ = true;
    // False until the first enter-frame, which runs frame 1's script.
    bool entered_ = false;
    int scriptDepth_ = 0;
    std::map<int, pf::Fn> scripts_;  // by 0-based index
    std::vector<std::pair<std::string, int>> labels_;
    std::vector<Placement> placements_;
};

}  // namespace pf::classic
