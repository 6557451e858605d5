#pragma once
// AudioService: the sound playback of one runtime. It holds every channel
// that is playing and, once per frame in the runtime's Poll phase, moves
// each one on by the runtime's clock: fades step, playbacks that have run
// their length (times their loops) complete, and their completion callbacks
// run, on the frame thread. Counting on the runtime's clock rather than the
// device's progress makes completion and fades exact under the virtual clock.
//
// Like the network service it is made on first use for a runtime and owned
// by its Poll hook alone: resetting or destroying the runtime drops it, and
// every channel still playing on it stops at once and reports nothing more.
//
// Internal to src/platform/audio.
#include <memory>
#include <vector>

namespace pf {
class Runtime;
}

namespace pf::audio {

class AudioDevice;
class SoundChannel;

class AudioService {
public:
    // The runtime's service, made and hooked into its Poll phase on first use.
    static std::shared_ptr<AudioService> of(Runtime& runtime, std::shared_ptr<AudioDevice> device);

    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    AudioDevice& device() { return *device_; }
    // The runtime's clock, in milliseconds.
    double now() const;
    // A channel that began playing; held until it completes or stops.
    void enroll(std::shared_ptr<SoundChannel> channel);

private:
    AudioService(Runtime& runtime, std::shared_ptr<AudioDevice> device);
    void poll();

    Runtime& runtime_;
    std::shared_ptr<AudioDevice> device_;
    std::vector<std::shared_ptr<SoundChannel>> channels_;
};

}  // namespace pf::audio
