#pragma once
// VideoStream: plays a local video file into a texture of the GPU layer, its
// sound through the platform's audio.
//
// Decoding runs on the frame thread in bounded steps: once per frame (Poll
// phase) the stream reads at most kPacketsPerFrame packets and decodes at
// most kPicturesPerFrame pictures ahead, shows the latest picture that is
// due, and hands the decoded sound to a PcmStream. The playback position
// moves with the runtime's clock while the stream plays, so a virtual clock
// plays a video exactly, frame by frame.
//
// Everything a stream reports arrives on a later frame, never inside the
// call that caused it: the metadata, then the play-start status; the first
// picture; the play-complete status at the end, or the stream-not-found
// status when the file cannot be opened or holds no picture. A callback may
// close or destroy the stream.
//
// Only local files are read (the decoder's file protocol alone, so a path
// with a scheme, or a playlist naming other addresses, is not found).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"

namespace pf::gpu {
class BitmapData;
class ConcreteTexture;
}  // namespace pf::gpu

namespace pf::media {

struct VideoMetadata {
    double duration = 0;  // seconds; 0 when the file does not say
    int width = 0;        // picture size in pixels
    int height = 0;
    double frameRate = 0;
    bool hasAudio = false;
};

enum class VideoStatus : std::uint8_t { PlayStart, StreamNotFound, PlayComplete };

class VideoStream {
public:
    static constexpr int kPacketsPerFrame = 48;
    static constexpr int kPicturesPerFrame = 4;

    explicit VideoStream(Runtime& runtime = Runtime::instance());
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Closes what played before and opens `path`; the answers follow on
    // later frames.
    void play(const std::string& path);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Moves playback to `seconds` (the picture there shows on the next frame).
    void seek(double seconds);
    // The playback position in seconds.
    double time() const { return position_; }
    const VideoMetadata& metadata() const { return meta_; }
    const std::string& path() const { return path_; }
    // Stops decoding and sound and releases the file; the texture stays
    // with whoever holds it. Nothing is reported after it.
    void close();
    bool isOpen() const;
    bool hasEnded() const { return ended_; }

    // The pictures, made with the first one at the video's size; null before
    // it (or without a drawing context; `picture` still holds the pixels).
    const std::shared_ptr<gpu::ConcreteTexture>& texture() const { return texture_; }
    const std::shared_ptr<gpu::BitmapData>& picture() const { return picture_; }
    // Sound frames handed to the audio device so far.
    std::uint64_t soundFramesPushed() const;

    std::function<void(VideoStatus)> onStatus;
    std::function<void(const VideoMetadata&)> onMetaData;
    // The first picture is in the texture.
    std::function<void()> onFirstPicture;
    // A new picture is in the texture.
    std::function<void()> onPicture;

    struct Decoder;

private:
    void tick();
    // Calls a callback; false when the stream was closed or destroyed in it.
    bool report(const std::function<void()>& call);
    void showPicture();

    Runtime& runtime_;
    HookId hook_{};
    std::unique_ptr<Decoder> decoder_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string path_;
    VideoMetadata meta_;
    std::shared_ptr<gpu::ConcreteTexture> texture_;
    std::shared_ptr<gpu::BitmapData> picture_;
    double position_ = 0;
    double lastNow_ = 0;
    bool notFound_ = false;
    bool started_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool firstShown_ = false;
};

}  // namespace pf::media
