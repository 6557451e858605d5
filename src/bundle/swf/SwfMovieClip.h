#pragma once
// SwfMovieClip: the frame clip a bundle makes from an "mc" entry. It shows
// one frame at a time by placing that frame's placement records with objects
// from per-class-link caches (`_displayObjects`), so an object keeps its
// identity from frame to frame and moves between frames without display
// events. It plays at its own rate (`fps`) by a time accumulator that its
// bundle's update manager feeds `TimeFrame` milliseconds per GPU frame;
// labels give playing ranges; at the range end it loops or stops and
// reports completion; frames may carry events; cached child clips follow
// their parent's play and stop. Frames count from 0.
//
// Callbacks (`frameFunction`, `completeFunction`, `eventFunction`,
// "complete" listeners) may jump, stop or dispose the clip: stepping ends as
// soon as the clip has no bundle.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bundle/swf/ISwfAnimation.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

class Swf;
class SwfUpdateManager;

class SwfMovieClip : public SwfSprite, public ISwfAnimation {
public:
    using Cache = std::map<std::string, std::vector<std::shared_ptr<pf::gpu::DisplayObject>>>;

    // The frame rate every new clip starts with (the app sets 30).
    static int FPS_default;
    // Milliseconds a playing clip's accumulator gains per update; 0 or less
    // at the making of a clip becomes 1000 / FPS_default.
    static double TimeFrame;
    // How many objects per class link the reader makes in advance.
    static int CacheNumBegin;
    // A frame record's "index" beyond this is taken for a broken file.
    static constexpr int kMaxSlotIndex = 4096;

    // `frames`: an array of record arrays; `caches`: null for a clip that
    // makes each frame's objects anew and disposes the previous frame's.
    SwfMovieClip(const pf::Value& frames, const pf::Value& labels, std::optional<Cache> caches,
                 std::shared_ptr<Swf> owner, const pf::Value& frameEvents = {});
    ~SwfMovieClip() override;

    // The child caches, by class link, indexed by a record's "index". Other
    // code may replace entries; an empty entry is filled again on demand.
    Cache _displayObjects;
    std::shared_ptr<Swf> _ownerSwf;

    // Frame numbers whose records are dropped: they show what the frame
    // before shows.
    void on缓存重复帧(const pf::Value& frames);

    void update() override;
    bool isAnimationVisible() const override { return visible(); }
    pf::gpu::Stage* animationStage() const override { return stage(); }

    int currentFrame() const { return currentFrame_; }
    void setCurrentFrame(int frame);
    int totalFrames() const { return static_cast<int>(frames_.size()); }
    // "currentFrame" and "totalFrames" read as the clip's own, the rest as a sprite's.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;

    void play(bool rePlayChildMovie = true);
    void stop(bool stopChild = false);
    // A label name (string) or a frame number.
    void gotoAndStop(const pf::Value& frame, bool stopChild = false);
    void gotoAndPlay(const pf::Value& frame, bool rePlayChildMovie = false);

    pf::Value getLabelData(std::string_view name) const;
    const std::vector<std::string>& labels() const;
    bool hasLabel(std::string_view name) const;
    const std::string& currentLabel() const { return currentLabel_; }

    bool isPlay() const { return isPlay_; }
    bool loop = true;
    // Called with the clip at the range end, then cleared.
    pf::Fn completeFunction;
    // Called with no argument whenever the current frame is set.
    pf::Fn frameFunction;
    // Called with a frame's event value after the frame is placed.
    pf::Fn eventFunction;

    bool autoUpdate() const { return autoUpdate_; }
    void setAutoUpdate(bool v);
    int fps() const { return fps_; }
    void setFps(int v) { fps_ = v > 0 ? v : 1; }
    double accumulator() const { return accumulator_; }

    int startFrame() const { return start_; }
    void setStartFrame(int v);
    int endFrame() const { return end_; }
    void setEndFrame(int v);

    // A class link or instance name that no later frame places.
    void removeChildFromAllFrame(const std::string& linkOrName);
    // Removes the child now and keeps it out of later frames.
    void removeChildF(const std::shared_ptr<pf::gpu::DisplayObject>& child, bool dispose = true);
    void removeChildF(std::string_view name, bool dispose = true);
    // The object a frame's first record of that name places, without placing.
    std::shared_ptr<pf::gpu::DisplayObject> getChildByName_onFrame(std::string_view name, int frame) const;

    // Tints the images of every cached object, shown or not.
    void setColor(std::uint32_t rgb) override;

    // Equality of filter records.
    static bool isEqualObj(const pf::Value& a, const pf::Value& b);
    static bool isEqualArr(const pf::Value& a, const pf::Value& b);

    bool hasCaches() const { return hasCaches_; }
    void dispose() override;
    std::string_view className() const override { return "SwfMovieClip"; }

private:
    SwfUpdateManager* manager() const;
    void nextFrame();
    void complete();
    pf::Value recordsOf(int frame) const;
    void placeFrame(const pf::Value& records);
    void placeRecord(const pf::Value& rec);
    std::shared_ptr<pf::gpu::DisplayObject>* slot(const std::string& link, int index);
    void forEachChildClip(const std::function<void(SwfMovieClip&)>& action);
    void jump(const pf::Value& frame);
    pf::Value self();

    std::vector<pf::Value> frames_;
    pf::Value labels_;
    mutable std::optional<std::vector<std::string>> labelNames_;
    pf::Value frameEvents_;
    bool hasCaches_;
    int start_ = 0;
    int end_ = 0;
    int currentFrame_ = 0;
    std::string currentLabel_;
    bool isPlay_ = false;
    bool autoUpdate_ = true;
    int childClipCount_ = 0;
    bool redrawWhileStopped_ = false;
    std::set<std::string, std::less<>> removedLinksAndNames_;
    std::set<const pf::gpu::DisplayObject*> removedObjects_;
    std::map<std::string, pf::Value> filterMemo_;
    int fps_ = 60;
    double accumulator_ = 0;
};
