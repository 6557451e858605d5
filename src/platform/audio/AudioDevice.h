#pragma once
// AudioDevice: the process's one sound output, SDL_mixer on an SDL audio
// device, shared by every runtime and sound (SDL_mixer has one device per
// process). It decodes sound files into the device's sample format and runs
// them on mixer channels; it knows nothing of time: the playback clock,
// completion and fades belong to SoundChannel and AudioService, which count
// them on the runtime's clock.
//
// Headless runs (and machines without a sound device) use SDL's "dummy"
// driver: sounds decode and play, silently, at the same lengths.
//
// A playback that has ended on the frame clock may still sound for a few
// milliseconds on the device, whose output runs behind; its channel then
// drains, left to play its tail out, and is reused once SDL_mixer reports it
// finished (or, when every channel is taken, cut). SDL_mixer reports that
// from its audio thread; the report is queued and read on the frame thread.
//
// Internal to src/platform/audio: Sound, SoundChannel and SoundLibrary are
// the API.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/StereoMix.h"

struct Mix_Chunk;

namespace pf::audio {

class AudioDevice {
public:
    // The source runtime mixed at most 32 sound channels; a play beyond that
    // yields no channel, as there.
    static constexpr int kMaxChannels = 32;

    // The open device, opened on first use (on the dummy driver when
    // `headless`); null, with the reason in `error`, when no device opens.
    static std::shared_ptr<AudioDevice> acquire(bool headless, std::string* error = nullptr);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const std::string& driver() const { return driver_; }
    // Sample frames per second and bytes per frame of the device format.
    int frequency() const { return frequency_; }
    int bytesPerFrame() const { return bytesPerFrame_; }

    // WAV or MP3 bytes (whatever SDL_mixer's chunk loader reads), decoded
    // into the device format; null with the reason when they do not decode.
    Mix_Chunk* decode(std::span<const std::uint8_t> bytes, std::string* error);
    // Stops every channel playing the chunk (or a part of it), then frees it.
    void release(Mix_Chunk* chunk);
    double lengthMs(const Mix_Chunk* chunk) const;

    // Starts `chunk` from `offsetMs` on a free channel at the volume and pan
    // given, repeating `loops` more times (-1: without end); -1 when no
    // channel is free.
    int start(Mix_Chunk* chunk, double offsetMs, int loops, double volume, double pan);
    void setVolume(int channel, double volume);
    // -1 is the left speaker alone, 1 the right alone.
    void setPan(int channel, double pan);
    // The channel's four stereo gains; a straight mix costs nothing.
    void setMix(int channel, const StereoMix& mix);
    void pause(int channel);
    void resume(int channel);
    // Stops the channel now.
    void stop(int channel);
    // The playback has ended on the frame clock: a channel that still sounds
    // drains, one that does not is free again.
    void finish(int channel);

private:
    enum class SlotState : std::uint8_t { Free, Busy, Draining };
    struct Slot {
        SlotState state = SlotState::Free;
        const Mix_Chunk* chunk = nullptr;  // what the channel plays (the whole sound)
        Mix_Chunk* part = nullptr;         // a part of `chunk` made for a start part-way in; owned
        std::uint64_t drainingSince = 0;   // order of draining, to cut the oldest first
        bool mixed = false;                // the stereo mix is on the channel
    };
    // Read by the device's thread while it mixes.
    struct Gains {
        std::atomic<float> ll{1}, lr{0}, rl{0}, rr{1};
    };
    static void mixEffect(int channel, void* stream, int len, void* gains);

    AudioDevice(std::string driver, int frequency, int bytesPerFrame);
    // Reads the channels SDL_mixer reported finished.
    void reclaim();
    int freeChannel();
    void clearSlot(int channel);

    std::string driver_;
    int frequency_;
    int bytesPerFrame_;
    std::vector<Slot> slots_;
    std::array<Gains, kMaxChannels> gains_;
    bool stereo16_ = false;
    std::uint64_t drainCount_ = 0;
};

}  // namespace pf::audio
