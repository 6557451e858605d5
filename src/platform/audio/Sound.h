#pragma once
// Sound: one decoded sound (MP3 or WAV), played any number of times at once
// on its own SoundChannels. The decoded samples live on the process's audio
// device; the sound plays on the runtime it was made for.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

struct Mix_Chunk;

namespace pf::audio {

class AudioDevice;
class SoundChannel;

class Sound : public std::enable_shared_from_this<Sound> {
public:
    // The sound in `bytes`, or null with the reason in `error` when they do
    // not decode (or no audio device opens). `runtime` must outlive it.
    static std::shared_ptr<Sound> decode(std::span<const std::uint8_t> bytes, Runtime& runtime = Runtime::instance(),
                                         std::string* error = nullptr);
    static std::shared_ptr<Sound> load(const io::Files& files, io::Root root, std::string_view path,
                                       Runtime& runtime = Runtime::instance(), std::string* error = nullptr);

    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    double lengthMs() const { return lengthMs_; }

    // Plays from `startMs` (clamped to the sound), then `loops` more times
    // from there (-1: without end). `gain` scales the volume without showing
    // in it (SoundChannel::setGain). Null when every channel is in use.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0, double volume = 1, double pan = 0,
                                       double gain = 1);

    AudioDevice& device() const { return *device_; }

private:
    Sound(Runtime& runtime, std::shared_ptr<AudioDevice> device, Mix_Chunk* chunk);

    Runtime& runtime_;
    std::shared_ptr<AudioDevice> device_;
    Mix_Chunk* chunk_;
    double lengthMs_;
};

}  // namespace pf::audio
