#pragma once
// KVideoImage: a GPU display that plays a video file into a texture and
// shows it as an image at the video's picture size, optionally looping. It
// sends EVENT_INIT_FIN when the first picture shows (50 ms of engine time
// after the picture is decoded), EVENT_PLAY_COMPLETE at the end (then
// disposes itself), EVENT_PLAY_FAIL when the file is missing or holds no
// video (on a later frame), and EVENT_DISPOSE once it has released its
// stream and texture. Event names: KVideoDisplay.
//
// `videoDispose` is the engine's list of streams still open; the engine's
// screen change (Util::turnStage) closes them all through closeOpenStreams.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class Animatable;
class Image;
}  // namespace pf::gpu
namespace pf::media {
class VideoStream;
}

class KVideoImage : public pf::gpu::Sprite {
public:
    static inline std::vector<std::shared_ptr<pf::media::VideoStream>> videoDispose;
    // Closes every listed stream, from the last to the first, and empties
    // the list.
    static void closeOpenStreams();

    // Opaque, untouchable, registered with the stage-turn registry.
    static std::shared_ptr<KVideoImage> create();
    ~KVideoImage() override;

    // A second call closes the stream of the first before it opens the new.
    void playFromPath(const std::string& path);
    void isLoop(bool value);
    bool isLoop() const { return isLoop_; }
    void stop();
    void play();
    // Runs once; later calls do nothing.
    void dispose() override;
    // The loop check, once a frame while looping.
    void advanceTime(double seconds);

    const std::shared_ptr<pf::media::VideoStream>& ns() const { return ns_; }
    const std::shared_ptr<pf::gpu::Image>& image() const { return i_; }
    const std::string& path() const { return path_; }
    bool isStop() const { return isStop_; }
    double maxTime() const { return maxTime_; }

    pf::Value obj;
    bool isDispose = false;

    std::string_view className() const override { return "KVideoImage"; }

private:
    KVideoImage() = default;
    void closeStream();
    void delayShowImg();
    void failed();

    std::shared_ptr<pf::media::VideoStream> ns_;
    std::shared_ptr<pf::gpu::Image> i_;
    std::shared_ptr<pf::gpu::Animatable> clock_;
    std::string path_;
    bool isStop_ = false;
    bool isLoop_ = false;
    double maxTime_ = std::numeric_limits<double>::quiet_NaN();
    double parentSetTime_ = std::numeric_limits<double>::quiet_NaN();
    double showTimeout_ = 0;
};
