#pragma once
// KVideoDisplay: a GPU container that plays one video at a time through a
// KVideoImage, making a new image for every path; it relays the image's
// first-picture, end and failure events and can dispose itself at the end.
// The event names are the ones KVideoImage sends.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class KVideoImage;

class KVideoDisplay : public pf::gpu::Sprite {
public:
    // The first picture shows.
    static constexpr std::string_view EVENT_INIT_FIN = "EVENT_INIT_FIN";
    // The video has played to its end.
    static constexpr std::string_view EVENT_PLAY_COMPLETE = "EVENT_PLAY_COMPLETE";
    // An image released its stream and texture (the image's own; not relayed).
    static constexpr std::string_view EVENT_DISPOSE = "EVENT_DISPOSE";
    // The file is missing or holds no video: nothing will show.
    static constexpr std::string_view EVENT_PLAY_FAIL = "EVENT_PLAY_FAIL";

    // Registers with the stage-turn registry.
    static std::shared_ptr<KVideoDisplay> create();
    ~KVideoDisplay() override;

    void playFromPath(const std::string& path);
    // Safe to call more than once.
    void dispose() override;

    const std::shared_ptr<KVideoImage>& currentImage() const { return image_; }
    const std::string& path() const { return path_; }

    bool playCompleteDispose = false;
    // Handed to every new image.
    bool isLoop = false;
    pf::Value obj;

    std::string_view className() const override { return "KVideoDisplay"; }

private:
    KVideoDisplay() = default;
    void disposeImage();

    std::shared_ptr<KVideoImage> image_;
    std::vector<std::pair<std::string_view, pf::gpu::EventListenerId>> listeners_;
    std::string path_;
    bool disposed_ = false;
};
