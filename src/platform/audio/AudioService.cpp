// The per-runtime clock of sound playback, stepped in the Poll phase.
#include "platform/audio/AudioService.h"

#include <map>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundChannel.h"
#include "platform/runtime/Runtime.h"

namespace pf::audio {

namespace {

// Services by runtime. Weak: the runtime's Poll hook is the only owner.
std::map<const Runtime*, std::weak_ptr<AudioService>>& services() {
    static std::map<const Runtime*, std::weak_ptr<AudioService>> map;
    return map;
}

}  // namespace

AudioService::AudioService(Runtime& runtime, std::shared_ptr<AudioDevice> device)
    : runtime_(runtime), device_(std::move(device)) {}

AudioService::~AudioService() {
    // The list is emptied before the walk, so nothing an orphaned channel sets off can change the
    // vector being walked.
    for (auto& channel : std::exchange(channels_, {})) channel->orphan();
}

std::shared_ptr<AudioService> AudioService::of(Runtime& runtime, std::shared_ptr<AudioDevice> device) {
    auto& map = services();
    // Entries whose service has gone leave here; nothing else takes them out of the map.
    std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = map.find(&runtime); it != map.end())
        if (auto service = it->second.lock()) return service;
    // A live service was returned above whatever the device argument. Only making one needs a
    // device, so a null device turns the call into a plain lookup.
    if (!device) return nullptr;

    std::shared_ptr<AudioService> service(new AudioService(runtime, std::move(device)));
    runtime.addHook(Phase::Poll, [service] { service->poll(); });
    map[&runtime] = service;
    return service;
}

double AudioService::now() const { return runtime_.now(); }

void AudioService::enroll(std::shared_ptr<SoundChannel> channel) { channels_.push_back(std::move(channel)); }

void AudioService::poll() {
    const double time = now();
    // A snapshot: completion callbacks may start and stop sounds.
    const auto playing = channels_;
    std::vector<std::shared_ptr<SoundChannel>> completed;
    for (const auto& channel : playing)
        if (channel->advance(time)) completed.push_back(channel);
    // Channels that completed, faded out or were stopped from outside leave together, before any
    // callback runs. The completed list still holds the ones to be told, and a sound started by a
    // callback joins the cleaned list and first advances on a later poll.
    std::erase_if(channels_, [](const auto& channel) { return !channel->isPlaying(); });
    for (const auto& channel : completed) channel->deliverCompletion();
}

}  // namespace pf::audio
