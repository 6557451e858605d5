#pragma once
// KStageVideo: the full-screen player. It plays one video at a time on the
// window's video plane, beneath the GPU layer, which it hides while the
// video shows and brings back at the end, when the completion listeners
// run. A play may open with a page turn from the current screen to an
// intro picture and close with an out picture that a brush wipe removes
// (both pictures from the engine resource folder "video").
//
// Every step a play schedules carries the play's generation: a new play, the
// completion sequence and dispose start a new one, so steps of an overtaken
// phase do nothing. Every wait has an end: an intro that does not load, an
// out picture that does not decode, or a page turn that does not start or
// does not finish within kWaitLimitMs is skipped and the play goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/video/VideoEffects.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class BitmapData;
class GpuRuntime;
class Image;
class RenderTexture;
}  // namespace pf::gpu
namespace pf::media {
class VideoStream;
class VideoSurface;
}  // namespace pf::media

class KStageVideo {
public:
    static constexpr double kRevealMs = 300;
    static constexpr double kCloseMs = 100;
    static constexpr double kOutPictureMs = 10;
    static constexpr double kWaitLimitMs = 10000;

    // The player; the first call makes it (taking the window's video plane
    // and the renderer's viewport) and registers it with the engine's
    // singletons.
    static KStageVideo& getInstance();
    static KStageVideo* instance() { return instance_.get(); }
    // The effects of every player from now on.
    static void configure(VideoEffects effects);
    static const VideoEffects& effects() { return effects_; }

    void play(const std::string& path, int scaleType = 1, const pf::Value& showType = pf::Value::null(),
              const pf::Value& outType = pf::Value::null(), const pf::Fn& outStartFun = pf::Fn());
    void addFinListener(const pf::Fn& fun);
    void removeFinListener(const pf::Fn& fun);
    // Ends the player in any state: the stream closes, the plane is parked
    // and detached and the GPU layer shows again; no listener runs.
    void dispose();

    bool isPlaying = false;

    // Inspection.
    const pf::gpu::Rectangle& srcRect() const { return srcRect_; }
    const pf::gpu::Rectangle& minRect() const { return minRect_; }
    const pf::gpu::Rectangle& rect() const { return rect_; }
    const std::shared_ptr<pf::media::VideoSurface>& sv() const { return sv_; }
    const std::shared_ptr<pf::media::VideoStream>& ns() const { return ns_; }
    const std::shared_ptr<pf::gpu::Image>& effectImg() const { return effectImg_; }
    bool isStart() const { return isStart_; }
    // The video's rectangle in a view for a picture size and fit rule.
    static pf::gpu::Rectangle fit(const pf::gpu::Rectangle& view, double vw, double vh, int scaleType);

    ~KStageVideo();

private:
    KStageVideo();
    pf::gpu::GpuRuntime* gpu() const;
    bool current(std::uint64_t generation) const { return generation == generation_ && !disposed_; }
    void onPlayStatus(std::uint64_t generation, int status);
    void start(std::uint64_t generation);
    void showWithoutIntro();
    void loadImgRet(std::uint64_t generation);
    void startBook(std::uint64_t generation);
    void kbookEffectRet(std::uint64_t generation);
    void checkOut();
    void playComplete();
    void playFin();
    void setLayerVisible(bool visible);
    void dropEffectImg();
    void placeOnStage(const std::shared_ptr<pf::gpu::Image>& image);
    void guard(std::uint64_t generation, int phase);
    // A wall-clock step that does nothing once the player is gone.
    void later(double ms, std::function<void()> step);

    static inline std::unique_ptr<KStageVideo> instance_;
    static inline VideoEffects effects_;

    std::shared_ptr<pf::media::VideoSurface> sv_;
    std::shared_ptr<pf::media::VideoStream> ns_;
    pf::gpu::Rectangle srcRect_{};
    pf::gpu::Rectangle minRect_{};
    pf::gpu::Rectangle rect_{};
    std::vector<pf::Fn> finV_;
    std::string path_;
    int scaleType_ = 1;
    pf::Value showType_;
    pf::Value outType_;
    pf::Fn outStartFun_;
    bool isStart_ = false;
    std::shared_ptr<pf::gpu::BitmapData> l_;
    std::shared_ptr<pf::gpu::Image> effectImg_;
    std::shared_ptr<pf::gpu::RenderTexture> composite_;
    std::uint64_t generation_ = 0;
    // The phase a guard waits on: 1 loading the intro, 2 the page turn.
    int phase_ = 0;
    bool disposed_ = false;
    // Steps scheduled by the player hold it weakly.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
