// Named sounds, their instances and the master volume.
#include "platform/audio/SoundLibrary.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Sound.h"

namespace pf::audio {

SoundLibrary::SoundLibrary(Runtime& runtime) : runtime_(runtime) {}

SoundLibrary::~SoundLibrary() { removeAll(); }

// A null sound leaves the name as it was. A replaced instance is stopped first, since callers may
// still hold it from play; the new one starts with no listeners.
void SoundLibrary::addSound(std::string name, std::shared_ptr<Sound> sound) {
    if (!sound) return;
    if (auto it = instances_.find(name); it != instances_.end()) it->second->stop();
    instances_[name] = std::make_shared<SoundInstance>(name, std::move(sound));
}

// A failed decode returns before addSound, so a sound already under the name stays and is not
// stopped.
bool SoundLibrary::addSoundBytes(std::string name, std::span<const std::uint8_t> bytes, std::string* error) {
    auto sound = Sound::decode(bytes, runtime_, error);
    if (!sound) return false;
    addSound(std::move(name), std::move(sound));
    return true;
}

bool SoundLibrary::addSoundFile(std::string name, const io::Files& files, io::Root root, std::string_view path,
                                std::string* error) {
    auto sound = Sound::load(files, root, path, runtime_, error);
    if (!sound) return false;
    addSound(std::move(name), std::move(sound));
    return true;
}

bool SoundLibrary::hasSound(std::string_view name) const { return instances_.find(name) != instances_.end(); }

// Null means an unknown name or no free channel; in the second case start has already stopped the
// name's previous playback. The master volume goes in as the gain, so the instance's own volume
// does not show it.
std::shared_ptr<SoundInstance> SoundLibrary::play(std::string_view name, double volume, double startMs, int loops) {
    auto it = instances_.find(name);
    if (it == instances_.end()) return nullptr;
    auto instance = it->second;
    if (!instance->start(volume, startMs, loops, masterVolume_)) return nullptr;
    return instance;
}

std::shared_ptr<SoundInstance> SoundLibrary::playLoop(std::string_view name, double volume, double startMs) {
    return play(name, volume, startMs, -1);
}

std::shared_ptr<SoundInstance> SoundLibrary::instance(std::string_view name) const {
    auto it = instances_.find(name);
    return it == instances_.end() ? nullptr : it->second;
}

// Reaches instances that have a channel; later playbacks get the stored value through play. A
// master of 0.5 makes a sound at volume 0.6 play at 0.3.
void SoundLibrary::setMasterVolume(double volume) {
    masterVolume_ = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    for (auto& [name, instance] : instances_) instance->setGain(masterVolume_);
}

void SoundLibrary::stopAll() {
    for (auto& [name, instance] : instances_) instance->stop();
}

void SoundLibrary::pauseAll() {
    for (auto& [name, instance] : instances_)
        if (instance->isPlaying()) instance->pause();
}

// Nothing records who paused what, so a sound paused on its own resumes here too.
void SoundLibrary::resumeAll() {
    for (auto& [name, instance] : instances_)
        if (instance->isPaused()) instance->resume();
}

void SoundLibrary::removeSound(std::string_view name) {
    auto it = instances_.find(name);
    if (it == instances_.end()) return;
    // Erasing only drops the library's reference; without the stop, an instance held elsewhere
    // would play on.
    it->second->stop();
    instances_.erase(it);
}

void SoundLibrary::removeAll() {
    stopAll();
    instances_.clear();
}

}  // namespace pf::audio
