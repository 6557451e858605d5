// The engine's video image and its open-stream list.
#include "engine/video/KVideoImage.h"

#include <algorithm>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/video/KVideoDisplay.h"
#include "engine/video/VideoPath.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/media/VideoStream.h"

namespace {

// Plays a video stream into a texture and shows that texture as a child image. playFromPath opens
// the stream and hooks its callbacks: metadata fills the length, the first picture starts a short
// timer that ends in delayShowImg, and the end of the play sends its event and disposes the
// object. Each opened stream is held both by its image and by the shared videoDispose list, so
// closing one must also take it off that list. While looping, a small clock object calls
// advanceTime, which seeks back to the start shortly before the end.
constexpr double kShowDelayMs = 50;
constexpr double kRewindSpacingMs = 1000;

// The image's place on the animation clock.
class LoopCheck : public pf::gpu::Animatable {
public:
    explicit LoopCheck(std::weak_ptr<KVideoImage> image) : image_(std::move(image)) {}
    void advanceTime(double seconds) override {
        if (auto image = image_.lock()) image->advanceTime(seconds);
    }

private:
    // Weak, so that the juggler, which shares ownership of this object, doesn't keep the image
    // alive.
    std::weak_ptr<KVideoImage> image_;
};

std::string errorText(const std::exception& e) { return e.what(); }

}  // namespace

void KVideoImage::closeOpenStreams() {
    // The list is moved out first, so a close that leads back into closeStream can erase from
    // videoDispose without disturbing this loop. One stream that throws doesn't keep the others
    // open.
    std::vector<std::shared_ptr<pf::media::VideoStream>> streams = std::move(videoDispose);
    videoDispose.clear();
    for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
        try {
            if (*it) (*it)->close();
        } catch (const std::exception&) {
        }
    }
}

std::shared_ptr<KVideoImage> KVideoImage::create() {
    std::shared_ptr<KVideoImage> image(new KVideoImage());
    image->setBlendMode("none");
    image->setTouchable(false);
    std::weak_ptr<KVideoImage> weak = image;
    Util::addTurnStageDispose(image.get(), [weak] {
        if (auto self = weak.lock()) Util::disposeDisplay(self);
    });
    return image;
}

// Covers an image dropped without dispose(). The list still shares the stream, so without the
// erase and close it would stay open after its image is gone.
KVideoImage::~KVideoImage() {
    Util::removeTurnStageDispose(this);
    if (ns_) {
        std::erase(videoDispose, ns_);
        ns_->close();
    }
}

void KVideoImage::closeStream() {
    if (!ns_) return;
    std::erase(videoDispose, ns_);
    // The callbacks go before the close, so closing can't send a status or start a new show timer.
    ns_->onStatus = nullptr;
    ns_->onMetaData = nullptr;
    ns_->onFirstPicture = nullptr;
    ns_->close();
    if (ns_->texture()) ns_->texture()->dispose();
    ns_.reset();
    // 0 means no timer is pending. A timer left running would call delayShowImg for a stream
    // already closed.
    if (showTimeout_ != 0) {
        if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->clearTimeout(showTimeout_);
        showTimeout_ = 0;
    }
    if (i_) {
        Util::disposeDisplay(i_);
        i_.reset();
    }
}

void KVideoImage::playFromPath(const std::string& path) {
    if (isDispose) return;
    const auto resolved = engine_video::resolvePath(path, false);
    if (!resolved) {
        failed();
        return;
    }
    // The stream of an earlier play stops here rather than playing on
    // unseen until the screen changes.
    closeStream();
    path_ = *resolved;
    // Until the new metadata arrives the length is unknown; keeping the old one could make
    // advanceTime rewind the new video too early.
    maxTime_ = std::numeric_limits<double>::quiet_NaN();
    ns_ = std::make_shared<pf::media::VideoStream>(Util::runtime());
    videoDispose.push_back(ns_);
    // The image owns the stream and the stream owns these callbacks, so a strong pointer here
    // would form a cycle.
    std::weak_ptr<KVideoImage> weak = std::static_pointer_cast<KVideoImage>(shared_from_this());
    ns_->onMetaData = [weak](const pf::media::VideoMetadata& meta) {
        // A duration of 0 or less leaves the length NaN, and then advanceTime doesn't rewind.
        if (auto self = weak.lock()) self->maxTime_ = meta.duration > 0 ? meta.duration : self->maxTime_;
    };
    ns_->onStatus = [weak](pf::media::VideoStatus status) {
        auto self = weak.lock();
        if (!self || self->isDispose) return;
        if (status == pf::media::VideoStatus::StreamNotFound) {
            Util::log("没有找到视频: " + self->path_, Log::ERROR);
            self->dispatchEventWith(KVideoDisplay::EVENT_PLAY_FAIL);
        } else if (status == pf::media::VideoStatus::PlayComplete) {
            self->dispatchEventWith(KVideoDisplay::EVENT_PLAY_COMPLETE);
            self->dispose();
        }
    };
    ns_->onFirstPicture = [weak] {
        auto self = weak.lock();
        if (!self || self->isDispose) return;
        self->showTimeout_ = KSetTimeout::getInstance().setTimeout(
            [weak] {
                if (auto image = weak.lock()) image->delayShowImg();
            },
            kShowDelayMs);
    };
    // Carries a stop() made before this call over to the new stream.
    if (isStop_) ns_->pause();
    ns_->play(path_);
}

void KVideoImage::failed() {
    // Sent on a later frame, so that a listener added right after the call hears it.
    std::weak_ptr<KVideoImage> weak = std::static_pointer_cast<KVideoImage>(shared_from_this());
    Util::runtime().setTimeout(0, [weak] {
        if (auto self = weak.lock(); self && !self->isDispose) self->dispatchEventWith(KVideoDisplay::EVENT_PLAY_FAIL);
    });
}

void KVideoImage::delayShowImg() {
    showTimeout_ = 0;
    if (isDispose || !ns_ || !ns_->texture()) return;
    if (i_) Util::disposeDisplay(i_);
    i_ = std::make_shared<pf::gpu::Image>(ns_->texture());
    addChild(i_);
    dispatchEventWith(KVideoDisplay::EVENT_INIT_FIN);
    // A listener of the event may have disposed this image, so ns_ is tested again.
    if (isStop_ && ns_) ns_->pause();
}

void KVideoImage::isLoop(bool value) {
    isLoop_ = value;
    pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current();
    if (value) {
        // A NaN here would make the spacing test in advanceTime false every time, so no rewind
        // would happen.
        if (std::isnan(parentSetTime_)) parentSetTime_ = 0;
        if (!clock_) clock_ = std::make_shared<LoopCheck>(std::static_pointer_cast<KVideoImage>(shared_from_this()));
        if (gpu && !gpu->juggler().contains(clock_.get())) gpu->juggler().add(clock_);
    } else if (clock_ && gpu) {
        gpu->juggler().remove(clock_.get());
    }
}

void KVideoImage::stop() {
    isStop_ = true;
    if (ns_) ns_->pause();
}

void KVideoImage::play() {
    isStop_ = false;
    if (ns_) ns_->resume();
}

void KVideoImage::advanceTime(double) {
    // Goes on only in the last second: with a length of 12.5, time 11.4 leaves 1.1 and returns,
    // 11.6 leaves 0.9 and passes. The negated test also returns for a NaN length.
    if (!ns_ || isDispose || !(maxTime_ - ns_->time() < 1)) return;
    const double now = Util::runtime().now();
    // One rewind per second at most: after one at 5000, a check at 5900 does nothing and one at
    // 6001 may seek again.
    if (now - parentSetTime_ > kRewindSpacingMs) {
        ns_->seek(0);
        parentSetTime_ = now;
    }
}

void KVideoImage::dispose() {
    if (isDispose) return;
    isDispose = true;
    // Kept alive to the end of its own dispose.
    const std::shared_ptr<pf::Host> self = weak_from_this().lock();
    Util::removeTurnStageDispose(this);
    removeFromParent();
    if (clock_)
        if (auto* gpu = pf::gpu::GpuRuntime::current()) gpu->juggler().remove(clock_.get());
    // The stream and the event have separate try blocks, so a failure in either still lets
    // Sprite::dispose run.
    try {
        closeStream();
    } catch (const std::exception& e) {
        Util::log("KVideoImage1:" + errorText(e), Log::ERROR);
    }
    try {
        dispatchEventWith(KVideoDisplay::EVENT_DISPOSE);
    } catch (const std::exception& e) {
        Util::log("KVideoImage2:" + errorText(e), Log::ERROR);
    }
    obj = pf::Value::null();
    Sprite::dispose();
}
