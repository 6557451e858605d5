#pragma once
// KClassicVideo: a video on the classic display list (drawn without the GPU
// layer). It takes the stage's full size once the stream's metadata
// arrives and leaves its parent at the end; its stream stays in the
// open-stream list until the engine's screen change. A missing file or a
// stream that finds nothing sends EVENT_PLAY_FAIL (on a later frame).
#include <memory>
#include <string>

#include "platform/classic/Video.h"

class KClassicVideo : public pf::classic::Video {
public:
    static std::shared_ptr<KClassicVideo> create();
    ~KClassicVideo() override;

    // A second call closes the stream of the first before it opens the new.
    void playFromPath(const std::string& path);
    void stop();
    void play();

    const std::shared_ptr<pf::media::VideoStream>& ns() const { return ns_; }
    const std::string& path() const { return path_; }
    bool isStop() const { return isStop_; }

    std::string_view className() const override { return "KClassicVideo"; }

private:
    KClassicVideo() = default;
    void failed();

    std::shared_ptr<pf::media::VideoStream> ns_;
    std::string path_;
    bool isStop_ = false;
};
