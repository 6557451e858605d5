/*
 * Stands in for an engine clip that moves only when a test calls advance, so tests decide exactly
 * when a pass ends. Playing or stopping at a label sets the current range and rewinds to its
 * start, and advance then walks that range while the clip is playing. At its end a notice goes out
 * to whoever listens, such as the adapter. Label calls are also logged, so a test can check what
 * reached the engine.
 */
#pragma once
// A small engine game clip for the adapter's tests: labels with begin/end,
// an absolute frame, play state, and a pass-complete notice sent by
// `advance` at the end of the current range, as the engine sends it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle/view/IKGameMovieClip.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Sprite.h"

namespace bundle_test {

class FakeEngineClip : public pf::gpu::Sprite, public IKGameMovieClip {
public:
    // Until a label is chosen the range is the whole clip, from 0 up to but not including total.
    explicit FakeEngineClip(int total) : total_(total), end_(total) {}

    std::map<std::string, std::pair<int, int>> labelTable;  // name -> (begin, end exclusive)
    std::vector<std::string> calls;
    std::vector<SkeletonListener> skeletonListeners;
    bool skeleton = false;

    // This needs the clip to be owned by a shared_ptr, as the tests' make_shared provides.
    std::shared_ptr<pf::gpu::DisplayObject> displayObject() override { return sharedFromThis(); }
    int currentFrame() const override { return frame_; }
    int totalFrame() const override { return total_; }
    bool isPlay() const override { return playing_; }
    double timeScale() const override { return scale_; }
    void setTimeScale(double s) override { scale_ = s; }
    bool isLoop() const override { return loop_; }
    void setIsLoop(bool v) override { loop_ = v; }

    pf::Value getLabelObj(std::string_view label) override {
        auto it = labelTable.find(std::string(label));
        if (it == labelTable.end()) return pf::Value::null();
        return pf::Value::object({{"begin", it->second.first}, {"end", it->second.second}});
    }
    pf::Value getLabels() const override {
        pf::Value out = pf::Value::object();
        for (const auto& [name, range] : labelTable)
            out.set(std::string_view(name), pf::Value::object({{"begin", range.first}, {"end", range.second}}));
        return out;
    }
    pf::Value getCurrArea() const override { return pf::Value::null(); }

    void play() override { playing_ = true; }
    void stop() override { playing_ = false; }
    // The frame is absolute and is not checked against the range, which stays as it was.
    void gotoAndPlay(int frame) override {
        frame_ = frame;
        playing_ = true;
    }
    void gotoAndStop(int frame) override {
        frame_ = frame;
        playing_ = false;
    }
    pf::Value gotoAndPlayLabel(std::string_view label, bool) override {
        calls.push_back("play:" + std::string(label));
        // An unknown label leaves range and frame alone, yet the call is logged, the clip plays
        // and null is returned.
        setRange(std::string(label));
        playing_ = true;
        return getLabelObj(label);
    }
    void gotoAndStopLabel(const std::optional<std::string>& label) override {
        calls.push_back("stop:" + label.value_or("(none)"));
        // Without a label the clip stops on the frame it shows.
        if (label) setRange(*label);
        playing_ = false;
    }
    bool hasSkeletonPlayer() const override { return skeleton; }
    void addSkeletonEventListener(SkeletonListener listener) override {
        // Listeners are only stored; a test calls them itself to send an event.
        skeletonListeners.push_back(std::move(listener));
    }
    pf::Value findBone(std::string_view name) const override { return pf::Value(std::string(name)); }

    // One engine frame: at the end of the range a pass ends.
    void advance() {
        if (!playing_) return;
        // With a range of 10 to 20 the pass ends on frame 19. A frame set beyond the range ends it
        // too.
        if (frame_ + 1 >= end_) {
            // The rewind comes before the notice, so a listener that moves or stops the clip has
            // the last word. Without looping the frame stays, and every further advance sends the
            // notice again until the clip is stopped or moved.
            if (loop_) frame_ = begin_;
            dispatchEventWith(IKGameMovieClip::kFrameComplete);
            return;
        }
        ++frame_;
    }

private:
    void setRange(const std::string& label) {
        auto it = labelTable.find(label);
        if (it == labelTable.end()) return;
        begin_ = it->second.first;
        end_ = it->second.second;
        frame_ = begin_;
    }

    // This is the length of the whole clip and does not follow the label range.
    int total_;
    int frame_ = 0;
    int begin_ = 0;
    int end_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    double scale_ = 1;
};

}  // namespace bundle_test
