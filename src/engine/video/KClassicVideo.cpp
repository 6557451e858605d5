// The engine's video on the classic display list.
#include "engine/video/KClassicVideo.h"

#include <algorithm>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/video/KVideoDisplay.h"
#include "engine/video/KVideoImage.h"
#include "engine/video/VideoPath.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/Stage.h"
#include "platform/media/VideoStream.h"

// Plays one stream at a time on a classic video object: playFromPath() resolves the path, closes
// the earlier stream, hangs callbacks on a new one and attaches it. The stream is shared with
// KVideoImage::videoDispose, so it can outlive this object. stop() and play() keep their state in
// isStop_, which carries over to the next stream.
std::shared_ptr<KClassicVideo> KClassicVideo::create() { return std::shared_ptr<KClassicVideo>(new KClassicVideo()); }

KClassicVideo::~KClassicVideo() { attachNetStream(nullptr); }

void KClassicVideo::playFromPath(const std::string& path) {
    const auto resolved = engine_video::resolvePath(path, true);
    if (!resolved) {
        failed();
        return;
    }
    if (ns_) {
        // The earlier stream stops rather than playing on unseen.
        attachNetStream(nullptr);
        // The list shares ownership, so its entry goes too; otherwise it would keep the closed
        // stream alive.
        std::erase(KVideoImage::videoDispose, ns_);
        ns_->close();
    }
    path_ = *resolved;
    ns_ = std::make_shared<pf::media::VideoStream>(Util::runtime());
    KVideoImage::videoDispose.push_back(ns_);
    // The stream is a member and holds these callbacks, so a strong pointer here would form a
    // cycle that keeps both alive.
    std::weak_ptr<KClassicVideo> weak = std::static_pointer_cast<KClassicVideo>(shared_from_this());
    ns_->onMetaData = [weak](const pf::media::VideoMetadata&) {
        auto self = weak.lock();
        if (!self || !self->stage()) return;
        self->setWidth(self->stage()->stageWidth());
        self->setHeight(self->stage()->stageHeight());
    };
    ns_->onStatus = [weak](pf::media::VideoStatus status) {
        auto self = weak.lock();
        if (!self) return;
        if (status == pf::media::VideoStatus::StreamNotFound) {
            Util::log("没有找到视频: " + self->path_, Log::ERROR);
            self->dispatchEventWith(KVideoDisplay::EVENT_PLAY_FAIL);
        } else if (status == pf::media::VideoStatus::PlayComplete) {
            Util::log("视频播放完成", 0);
            self->setWidth(1);
            self->setHeight(1);
            // self holds the object through this call, even when the parent had the last other
            // reference.
            if (self->parent()) self->parent()->removeChild(self.get());
        }
    };
    if (isStop_) ns_->pause();
    ns_->play(path_);
    attachNetStream(ns_.get());
}

void KClassicVideo::failed() {
    std::weak_ptr<KClassicVideo> weak = std::static_pointer_cast<KClassicVideo>(shared_from_this());
    // The zero timer lets playFromPath() return first, so a listener added right after the call
    // still hears the failure.
    Util::runtime().setTimeout(0, [weak] {
        if (auto self = weak.lock()) self->dispatchEventWith(KVideoDisplay::EVENT_PLAY_FAIL);
    });
}

void KClassicVideo::stop() {
    isStop_ = true;
    if (ns_) ns_->pause();
}

void KClassicVideo::play() {
    isStop_ = false;
    if (ns_) ns_->resume();
}
