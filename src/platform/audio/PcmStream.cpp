// A mixer channel that loops a silent buffer and, in its effect hook,
// replaces the silence with the queued samples.
#include "platform/audio/PcmStream.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/audio/AudioDevice.h"

namespace pf::audio {

namespace {
constexpr int kSilenceFrames = 1024;
constexpr int kStereoBytes = 4;
// Never freed: the mixer may still read it while the process ends.
std::uint8_t* silentBuffer() {
    static auto* buffer = new std::uint8_t[kSilenceFrames * kStereoBytes]();
    return buffer;
}
}  // namespace

struct PcmStream::Queue {
    std::mutex mutex;
    std::deque<std::int16_t> samples;
    std::uint64_t pushed = 0;
};

namespace {
// Runs on the mixer's audio thread for each block of the channel. The length is in bytes: 4096
// wants 2048 samples, so with 600 queued those 600 are copied out and removed, and the other 1448
// become zeros. The lock is held throughout, so push and clear wait until the block is done.
void SDLCALL fill(int, void* stream, int len, void* udata) {
    auto* queue = static_cast<PcmStream::Queue*>(udata);
    auto* out = static_cast<std::int16_t*>(stream);
    const auto wanted = static_cast<std::size_t>(len) / sizeof(std::int16_t);
    std::lock_guard lock(queue->mutex);
    const std::size_t n = std::min(wanted, queue->samples.size());
    std::copy_n(queue->samples.begin(), n, out);
    queue->samples.erase(queue->samples.begin(), queue->samples.begin() + static_cast<std::ptrdiff_t>(n));
    std::fill(out + n, out + wanted, std::int16_t{0});
}
}  // namespace

std::unique_ptr<PcmStream> PcmStream::open(bool headless, std::string* error) {
    auto device = AudioDevice::acquire(headless, error);
    if (!device) return nullptr;
    if (device->bytesPerFrame() != kStereoBytes) {
        if (error) *error = "the audio device is not 16-bit stereo";
        return nullptr;
    }
    std::unique_ptr<PcmStream> stream(new PcmStream(device, std::make_shared<Queue>()));
    // The chunk points at the buffer rather than copying it, so the buffer has to outlast the
    // chunk. On the early returns below, the destructor tidies up and skips the channel while
    // channel_ is negative.
    stream->silence_ = Mix_QuickLoad_RAW(silentBuffer(), kSilenceFrames * kStereoBytes);
    if (stream->silence_ == nullptr) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    stream->channel_ = device->start(stream->silence_, 0, -1, 1, 0);
    if (stream->channel_ < 0) {
        if (error) *error = "no free sound channel";
        return nullptr;
    }
    // The channel number is known only once start has returned; until the effect is on, the
    // channel plays plain silence. The mixer gets a bare pointer, so queue_ must live until the
    // effect is taken off.
    Mix_RegisterEffect(stream->channel_, fill, nullptr, stream->queue_.get());
    return stream;
}

PcmStream::PcmStream(std::shared_ptr<AudioDevice> device, std::shared_ptr<Queue> queue)
    : device_(std::move(device)), queue_(std::move(queue)) {}

PcmStream::~PcmStream() {
    if (channel_ >= 0) {
        // Taking the hook off holds the audio thread's lock: after it the
        // queue is no longer read.
        Mix_UnregisterEffect(channel_, fill);
        device_->stop(channel_);
    }
    // Freed after the channel is stopped, as the mixer reads the chunk while it plays.
    if (silence_) Mix_FreeChunk(silence_);
}

int PcmStream::frequency() const { return device_->frequency(); }

// The span must hold whole pairs: an odd count would swap left and right for everything queued
// after it. Eight samples add four to the pushed count.
void PcmStream::push(std::span<const std::int16_t> stereo) {
    std::lock_guard lock(queue_->mutex);
    queue_->samples.insert(queue_->samples.end(), stereo.begin(), stereo.end());
    queue_->pushed += stereo.size() / 2;
}

std::uint64_t PcmStream::pushedFrames() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->pushed;
}

// Pushed less queued frames gives what the mixer has taken, but each call locks by itself, so a
// block may be taken between the two.
std::uint64_t PcmStream::queuedFrames() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->samples.size() / 2;
}

void PcmStream::clear() {
    std::lock_guard lock(queue_->mutex);
    queue_->samples.clear();
    queue_->pushed = 0;
}

void PcmStream::pause() { device_->pause(channel_); }
void PcmStream::resume() { device_->resume(channel_); }
void PcmStream::setVolume(double volume) { device_->setVolume(channel_, volume); }

}  // namespace pf::audio
