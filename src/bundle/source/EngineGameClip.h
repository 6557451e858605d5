#pragma once
// EngineGameClip: an engine game clip (KGameMovieClip) seen through the
// bundle layer's IKGameMovieClip, so the clip adapter and the clip wrapper
// play engine symbols, frame-based or skeletal, without knowing the engine.
#include <memory>

#include "bundle/view/IKGameMovieClip.h"

class KGameMovieClip;

class EngineGameClip : public IKGameMovieClip {
public:
    explicit EngineGameClip(std::shared_ptr<KGameMovieClip> clip) : clip_(std::move(clip)) {}

    const std::shared_ptr<KGameMovieClip>& clip() const { return clip_; }

    std::shared_ptr<pf::gpu::DisplayObject> displayObject() override;
    int currentFrame() const override;
    int totalFrame() const override;
    bool isPlay() const override;
    double timeScale() const override;
    void setTimeScale(double scale) override;
    bool isLoop() const override;
    void setIsLoop(bool loop) override;
    pf::Value getLabelObj(std::string_view label) override;
    pf::Value getLabels() const override;
    pf::Value getCurrArea() const override;
    void play() override;
    void stop() override;
    void gotoAndPlay(int frame) override;
    void gotoAndStop(int frame) override;
    pf::Value gotoAndPlayLabel(std::string_view label, bool isPlayToEnd) override;
    void gotoAndStopLabel(const std::optional<std::string>& label) override;
    bool hasSkeletonPlayer() const override;
    void addSkeletonEventListener(SkeletonListener listener) override;
    pf::Value findBone(std::string_view name) const override;

private:
    std::shared_ptr<KGameMovieClip> clip_;
};
