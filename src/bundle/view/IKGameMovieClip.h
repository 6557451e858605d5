#pragma once
// IKGameMovieClip: what the bundle layer needs of an engine game clip.
// EngineGameClip gives the engine's KGameMovieClip this face; the clip
// adapter (MyKMovieClip) and the clip wrapper (MyMC) only ever reach engine
// clips through it, so the view classes do not depend on the engine.
//
// Frames count from 0. A label record is an object with "begin" (its first
// frame) and "end" (the frame after its last). The clip is also a GPU display
// object (`displayObject`); it dispatches kFrameComplete on that object each
// time a pass of the current label, or of the whole clip, has ended.
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
}

class IKGameMovieClip {
public:
    // The engine's `KMovieClip.EVENT_FRAME_COMPLETE`.
    static constexpr std::string_view kFrameComplete = "kframeComplete";

    // One event of the skeleton player's animation state.
    struct SkeletonEvent {
        std::string name;
        std::string stringValue;
        int intValue = 0;
    };
    using SkeletonListener = std::function<void(int trackIndex, const SkeletonEvent& event)>;

    virtual ~IKGameMovieClip() = default;

    // The clip as a display object of the GPU layer (never null).
    virtual std::shared_ptr<pf::gpu::DisplayObject> displayObject() = 0;

    virtual int currentFrame() const = 0;
    virtual int totalFrame() const = 0;
    virtual bool isPlay() const = 0;
    virtual double timeScale() const = 0;
    virtual void setTimeScale(double scale) = 0;
    virtual bool isLoop() const = 0;
    virtual void setIsLoop(bool loop) = 0;

    // The label record or null.
    virtual pf::Value getLabelObj(std::string_view label) = 0;
    // Label name to record.
    virtual pf::Value getLabels() const = 0;
    // The shown frame's areas, an array of {id, x, y, w, h}, or null.
    virtual pf::Value getCurrArea() const = 0;

    virtual void play() = 0;
    virtual void stop() = 0;
    // Absolute frames.
    virtual void gotoAndPlay(int frame) = 0;
    virtual void gotoAndStop(int frame) = 0;
    // Returns the label record or null.
    virtual pf::Value gotoAndPlayLabel(std::string_view label, bool isPlayToEnd) = 0;
    // Shows the label's first frame stopped; must accept a clip without a
    // skeleton player and no label (`label` empty).
    virtual void gotoAndStopLabel(const std::optional<std::string>& label) = 0;

    // The skeleton player `kcs`; without one, listening does nothing and
    // bones are null.
    virtual bool hasSkeletonPlayer() const = 0;
    virtual void addSkeletonEventListener(SkeletonListener listener) = 0;
    virtual pf::Value findBone(std::string_view name) const = 0;
};
