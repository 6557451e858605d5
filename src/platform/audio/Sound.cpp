// Decoded sounds and starting their playbacks.
#include "platform/audio/Sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/SoundChannel.h"

namespace pf::audio {

// On success the new Sound owns the chunk and releases it in its destructor through the same
// device, which it keeps alive by sharing it.
std::shared_ptr<Sound> Sound::decode(std::span<const std::uint8_t> bytes, Runtime& runtime, std::string* error) {
    auto device = AudioDevice::acquire(runtime.isHeadless(), error);
    if (!device) return nullptr;
    Mix_Chunk* chunk = device->decode(bytes, error);
    if (chunk == nullptr) return nullptr;
    return std::shared_ptr<Sound>(new Sound(runtime, std::move(device), chunk));
}

std::shared_ptr<Sound> Sound::load(const io::Files& files, io::Root root, std::string_view path, Runtime& runtime,
                                   std::string* error) {
    auto bytes = files.read(root, path);
    if (!bytes) {
        if (error) *error = "cannot read " + std::string(path);
        return nullptr;
    }
    return decode(*bytes, runtime, error);
}

// The length is read through device_, since the parameter has been moved from by then; this relies
// on device_ being declared before lengthMs_.
Sound::Sound(Runtime& runtime, std::shared_ptr<AudioDevice> device, Mix_Chunk* chunk)
    : runtime_(runtime), device_(std::move(device)), chunk_(chunk), lengthMs_(device_->lengthMs(chunk)) {}

Sound::~Sound() { device_->release(chunk_); }

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, double volume, double pan, double gain) {
    // A Sound is made only with a device in hand, so there is always one to build the service
    // with.
    auto service = AudioService::of(runtime_, device_);
    const double start = std::isnan(startMs) ? 0.0 : std::clamp(startMs, 0.0, lengthMs_);
    // Nothing to sound from the very end on: the playback completes in the
    // next frame without taking a device channel.
    int hardware = -1;
    if (start < lengthMs_) {
        // The device gets the product, while the channel keeps volume and gain apart: 0.8 with a
        // gain of 0.5 sounds at 0.4 but reports 0.8.
        hardware = device_->start(chunk_, start, loops, volume * gain, pan);
        if (hardware < 0) return nullptr;
    }
    std::shared_ptr<SoundChannel> channel(
        new SoundChannel(shared_from_this(), service, hardware, start, loops, volume, pan, service->now()));
    channel->gain_ = std::isnan(gain) ? 0.0 : std::clamp(gain, 0.0, 1.0);
    // Only enrolled channels are advanced; without this the playback would neither step its fades
    // nor complete.
    service->enroll(channel);
    return channel;
}

}  // namespace pf::audio
