// SDL_mixer behind the sound classes: device, decoding and channels.
#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace pf::audio {

namespace {

// CD rate, 16-bit stereo: what every sound of the system is mixed to.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Frames per device buffer: about 23 ms at 44.1 kHz, short enough that the
// device lags the frame clock by little.
constexpr int kBufferFrames = 1024;

// Channels SDL_mixer reported finished, from its audio thread. Never
// destroyed: a device still open at exit keeps its thread running while
// static objects go.
struct Finished {
    // Guards channels, which the mixer's thread fills and the frame thread empties.
    std::mutex mutex;
    std::vector<int> channels;
};

Finished& finished() {
    static auto* queue = new Finished;
    return *queue;
}

// SDL_mixer does not allow its own functions to be called from this callback, so it only queues
// the number; reclaim does the work later. Halting a channel reports it here too.
void SDLCALL onChannelFinished(int channel) {
    std::lock_guard lock(finished().mutex);
    finished().channels.push_back(channel);
}

// Weak, so the device closes with its last user and the next acquire opens a new one.
std::weak_ptr<AudioDevice>& openDevice() {
    static std::weak_ptr<AudioDevice> device;
    return device;
}

// On failure everything begun here is undone, so acquire can call it again with another driver.
bool openMixer(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // MP3 is optional: WAV decodes without it.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames) != 0) {
        // The message is read before the shutdown calls, which could replace it.
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// NaN counts as silence: clamp would pass it through, and rounding it to an integer has no defined
// result.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::acquire(bool headless, std::string* error) {
    // An open device is shared as it is; `headless` matters only for the call that opens it.
    if (auto device = openDevice().lock()) return device;

    // The environment's SDL_AUDIODRIVER still wins over this hint.
    if (headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    std::string why;
    if (!openMixer(why)) {
        // No sound device on this machine: play silently rather than not at all.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string again;
        if (!openMixer(again)) {
            if (error) *error = "no audio device: " + why + "; " + again;
            return nullptr;
        }
        std::fprintf(stderr, "audio: no sound device (%s); sounds play silently\n", why.c_str());
    }

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may have opened with another rate or channel count than asked for, so the sizes
    // come from what it reports. 16-bit stereo gives 2 * 2 = 4 bytes per frame.
    Mix_QuerySpec(&frequency, &format, &channels);
    const int bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * std::max(channels, 1);
    Mix_AllocateChannels(kMaxChannels);
    Mix_ChannelFinished(onChannelFinished);

    const char* driver = SDL_GetCurrentAudioDriver();
    std::shared_ptr<AudioDevice> device(new AudioDevice(driver ? driver : "", frequency, bytesPerFrame));
    // mixEffect reads the buffer as pairs of 16-bit samples, so setMix does nothing on any other
    // format.
    device->stereo16_ = channels == 2 && format == AUDIO_S16SYS;
    openDevice() = device;
    return device;
}

// The fallbacks keep both numbers above zero, since lengthMs divides by them.
AudioDevice::AudioDevice(std::string driver, int frequency, int bytesPerFrame)
    : driver_(std::move(driver)),
      frequency_(frequency > 0 ? frequency : kFrequency),
      bytesPerFrame_(bytesPerFrame > 0 ? bytesPerFrame : 4),
      slots_(kMaxChannels) {}

AudioDevice::~AudioDevice() {
    // Playback is halted before clearSlot frees the parts, so the mixer is not reading them any
    // more.
    Mix_HaltChannel(-1);
    for (int channel = 0; channel < static_cast<int>(slots_.size()); ++channel) clearSlot(channel);
    Mix_ChannelFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Halting has queued reports of its own; left there, the next device would take them for its
    // channels.
    std::lock_guard lock(finished().mutex);
    finished().channels.clear();
}

Mix_Chunk* AudioDevice::decode(std::span<const std::uint8_t> bytes, std::string* error) {
    // SDL takes the size as an int, hence the upper limit.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        if (error) *error = bytes.empty() ? "no sound bytes" : "sound too large";
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_mixer close the source, on failure too. The chunk holds decoded samples of
    // its own, so `bytes` need not outlive the call.
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (chunk == nullptr && error) *error = Mix_GetError();
    return chunk;
}

void AudioDevice::release(Mix_Chunk* chunk) {
    if (chunk == nullptr) return;
    // Channels are stopped before the free because they read the chunk's samples. One that plays a
    // part is found as well, since its slot names the whole chunk.
    for (int channel = 0; channel < static_cast<int>(slots_.size()); ++channel)
        if (slots_[channel].state != SlotState::Free && slots_[channel].chunk == chunk) stop(channel);
    Mix_FreeChunk(chunk);
}

double AudioDevice::lengthMs(const Mix_Chunk* chunk) const {
    if (chunk == nullptr) return 0.0;
    // Whole frames only: 176400 bytes at 4 per frame are 44100 frames, which is 1000 ms at 44100
    // Hz.
    const double frames = static_cast<double>(chunk->alen / static_cast<Uint32>(bytesPerFrame_));
    return frames * 1000.0 / frequency_;
}

int AudioDevice::start(Mix_Chunk* chunk, double offsetMs, int loops, double volume, double pan) {
    if (chunk == nullptr) return -1;
    // Takes in the finished channels first, so freeChannel need not cut a tail while one of them
    // could be reused.
    reclaim();
    const int channel = freeChannel();
    if (channel < 0) return -1;

    Mix_Chunk* part = nullptr;
    if (offsetMs > 0) {
        // Counts in whole frames so the start never falls between left and right: 500 ms at 44100
        // Hz is 22050 frames, or 88200 bytes at 4 per frame. The min below keeps the start inside
        // the buffer.
        const auto frames = static_cast<Uint32>(std::floor(offsetMs * frequency_ / 1000.0));
        const Uint32 offset = std::min(chunk->alen, frames * static_cast<Uint32>(bytesPerFrame_));
        // The part points into the chunk's own samples and copies nothing, so the chunk must
        // outlive it. Freeing the part leaves the samples alone.
        part = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
        if (part == nullptr) return -1;
    }
    // Volume and pan first, so not one buffer sounds at the channel's old ones.
    setVolume(channel, volume);
    setPan(channel, pan);
    if (Mix_PlayChannel(channel, part ? part : chunk, loops < 0 ? -1 : loops) < 0) {
        if (part) Mix_FreeChunk(part);
        return -1;
    }
    // Records the whole chunk for release to find and the part for clearSlot to free. The slot
    // starts without a stereo mix, so setMix has to come after start.
    slots_[channel] = Slot{SlotState::Busy, chunk, part, 0};
    return channel;
}

void AudioDevice::setVolume(int channel, double volume) {
    if (channel < 0) return;
    // Scales 0 to 1 onto SDL_mixer's 0 to 128: 0.5 gives 64.
    Mix_Volume(channel, static_cast<int>(std::lround(clamp01(volume) * MIX_MAX_VOLUME)));
}

void AudioDevice::setPan(int channel, double pan) {
    if (channel < 0) return;
    // Only the far side is turned down. Pan 0.5 gives left 128 and right 255; pan 0 gives 255 on
    // both. NaN counts as the centre.
    const double p = std::isnan(pan) ? 0.0 : std::clamp(pan, -1.0, 1.0);
    const auto left = static_cast<Uint8>(std::lround(255.0 * std::min(1.0, 1.0 - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0 * std::min(1.0, 1.0 + p)));
    Mix_SetPanning(channel, left, right);
}

void applyStereoMix(std::span<std::int16_t> samples, const StereoMix& mix) {
    auto clip = [](double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))); };
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        // Both inputs are read before either is written, since the right output needs the old left
        // sample. Sums are clipped and do not wrap: 30000 + 10000 becomes 32767.
        const double l = samples[i], r = samples[i + 1];
        samples[i] = clip(l * mix.leftToLeft + r * mix.rightToLeft);
        samples[i + 1] = clip(l * mix.leftToRight + r * mix.rightToRight);
    }
}

void AudioDevice::mixEffect(int, void* stream, int len, void* gains) {
    // Runs on the device's thread, so the gains are atomics and no lock is taken. Each is read
    // whole, but the four are not one snapshot.
    const auto& g = *static_cast<const Gains*>(gains);
    const StereoMix mix{g.ll.load(std::memory_order_relaxed), g.lr.load(std::memory_order_relaxed),
                        g.rl.load(std::memory_order_relaxed), g.rr.load(std::memory_order_relaxed)};
    // len is in bytes: 4096 bytes are 2048 samples, or 1024 stereo frames.
    applyStereoMix(std::span(static_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 2), mix);
}

void AudioDevice::setMix(int channel, const StereoMix& mix) {
    if (channel < 0 || channel >= static_cast<int>(slots_.size()) || !stereo16_) return;
    Slot& slot = slots_[channel];
    Gains& g = gains_[static_cast<std::size_t>(channel)];
    // The gains are stored before the effect is registered, so its first buffer already uses them.
    // Later changes need only these stores.
    g.ll = static_cast<float>(mix.leftToLeft);
    g.lr = static_cast<float>(mix.leftToRight);
    g.rl = static_cast<float>(mix.rightToLeft);
    g.rr = static_cast<float>(mix.rightToRight);
    if (mix.isStraight()) {
        if (slot.mixed) Mix_UnregisterEffect(channel, &AudioDevice::mixEffect);
        slot.mixed = false;
    } else if (!slot.mixed) {
        // If registering fails, mixed stays false and the next call tries again.
        slot.mixed = Mix_RegisterEffect(channel, &AudioDevice::mixEffect, nullptr, &g) != 0;
    }
}

void AudioDevice::pause(int channel) {
    if (channel >= 0) Mix_Pause(channel);
}

void AudioDevice::resume(int channel) {
    if (channel >= 0) Mix_Resume(channel);
}

void AudioDevice::stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(slots_.size())) return;
    Mix_HaltChannel(channel);
    clearSlot(channel);
}

void AudioDevice::finish(int channel) {
    if (channel < 0 || channel >= static_cast<int>(slots_.size())) return;
    // A paused channel still counts as playing but would never reach its end, so it is stopped at
    // once and not left to drain.
    if (Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0) {
        slots_[channel].state = SlotState::Draining;
        slots_[channel].drainingSince = ++drainCount_;
        return;
    }
    stop(channel);
}

void AudioDevice::reclaim() {
    std::vector<int> reported;
    {
        std::lock_guard lock(finished().mutex);
        // Swaps the list out under the lock, so the mixer's thread waits only for a moment. Only
        // draining slots are then freed; a busy one stays taken until finish or stop, even if the
        // device was done first.
        reported.swap(finished().channels);
    }
    for (int channel : reported)
        if (channel >= 0 && channel < static_cast<int>(slots_.size()) && slots_[channel].state == SlotState::Draining)
            clearSlot(channel);
}

// Takes the first channel that is free or has drained without its report being read yet. Failing
// that, it cuts the tail that began draining first: of 5 and 9, the one with 5. Busy channels are
// not taken, so the result is -1 when all are busy.
int AudioDevice::freeChannel() {
    int oldestDraining = -1;
    for (int channel = 0; channel < static_cast<int>(slots_.size()); ++channel) {
        const Slot& slot = slots_[channel];
        if (slot.state == SlotState::Free) return channel;
        if (slot.state != SlotState::Draining) continue;
        if (Mix_Playing(channel) == 0) {
            clearSlot(channel);
            return channel;
        }
        if (oldestDraining < 0 || slot.drainingSince < slots_[oldestDraining].drainingSince) oldestDraining = channel;
    }
    if (oldestDraining >= 0) stop(oldestDraining);
    return oldestDraining;
}

// Frees only the part; the chunk stays with whoever decoded it until release.
void AudioDevice::clearSlot(int channel) {
    Slot& slot = slots_[channel];
    // Freeing a part halts the channel if it still plays it.
    if (slot.part) Mix_FreeChunk(slot.part);
    slot = Slot{};
}

}  // namespace pf::audio
