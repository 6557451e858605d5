#pragma once
// SoundLibrary: the named sounds of the app: sounds registered under a name
// (from decoded sounds, bytes or files), each with one playing instance,
// and a master volume over all of them. Playing a name that plays restarts
// it from the start position asked for.
//
// The master volume multiplies every instance's own volume on the device;
// the instances' volumes do not show it.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/SoundInstance.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

namespace pf::audio {

class Sound;

class SoundLibrary {
public:
    // `runtime` must outlive the library.
    explicit SoundLibrary(Runtime& runtime = Runtime::instance());
    // Stops every sound.
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Registers (or replaces, stopping the old one) a sound under `name`.
    void addSound(std::string name, std::shared_ptr<Sound> sound);
    // False, with the reason in `error`, when the bytes do not decode.
    bool addSoundBytes(std::string name, std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    bool addSoundFile(std::string name, const io::Files& files, io::Root root, std::string_view path,
                      std::string* error = nullptr);
    bool hasSound(std::string_view name) const;

    // The instance, playing; null for an unknown name or when no channel is
    // free. `loops` more times after the first (-1: without end).
    std::shared_ptr<SoundInstance> play(std::string_view name, double volume = 1, double startMs = 0, int loops = 0);
    std::shared_ptr<SoundInstance> playLoop(std::string_view name, double volume = 1, double startMs = 0);
    // The instance of a registered name, playing or not; null when unknown.
    std::shared_ptr<SoundInstance> instance(std::string_view name) const;

    double masterVolume() const { return masterVolume_; }
    void setMasterVolume(double volume);

    void stopAll();
    // Pauses every sounding instance; resumeAll resumes every paused one.
    void pauseAll();
    void resumeAll();
    // Stops the sound and forgets it.
    void removeSound(std::string_view name);
    void removeAll();

private:
    Runtime& runtime_;
    std::map<std::string, std::shared_ptr<SoundInstance>, std::less<>> instances_;
    double masterVolume_ = 1.0;
};

}  // namespace pf::audio
