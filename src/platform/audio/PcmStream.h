#pragma once
// PcmStream: a sound fed while it plays. The caller pushes 16-bit stereo
// samples at the device's rate (a video's decoded sound track); the device
// plays them as they come, and silence while none are queued. It runs on
// one of the mixer's channels, so it counts against the channel limit and
// shares the device with every other sound.
//
// The device's audio thread reads the queue; pushing, pausing and dropping
// happen on the frame thread. Destroying the stream stops it at once.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct Mix_Chunk;

namespace pf::audio {

class AudioDevice;

class PcmStream {
public:
    // A stream on the process's device (the dummy driver when `headless`);
    // null with the reason when no device opens or no channel is free.
    static std::unique_ptr<PcmStream> open(bool headless, std::string* error = nullptr);
    ~PcmStream();
    PcmStream(const PcmStream&) = delete;
    PcmStream& operator=(const PcmStream&) = delete;

    // Samples per second per channel that push expects (two channels).
    int frequency() const;
    // Appends interleaved left/right samples.
    void push(std::span<const std::int16_t> stereo);
    // Frames (sample pairs) pushed since the stream opened or was cleared.
    std::uint64_t pushedFrames() const;
    // Frames still waiting for the device.
    std::uint64_t queuedFrames() const;
    // Drops what is queued (a rewind).
    void clear();
    void pause();
    void resume();
    void setVolume(double volume);

    struct Queue;

private:
    PcmStream(std::shared_ptr<AudioDevice> device, std::shared_ptr<Queue> queue);

    std::shared_ptr<AudioDevice> device_;
    std::shared_ptr<Queue> queue_;
    Mix_Chunk* silence_ = nullptr;
    int channel_ = -1;
};

}  // namespace pf::audio
