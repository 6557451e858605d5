#pragma once
// KSoundChannel: the channel the engine's mixer hands to its callers, one
// playback of a sound. It stands in front of the platform channel so that
// it stays the same object for the whole life of the playback: pausing and
// resuming keep it (with its position and loops), and the music of the group
// "bg" that starts again from its start time plays on in it. Several parties
// hear its completion (the mixer, a completion watch); a stopped playback
// completes for no one.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/StereoMix.h"

namespace pf::audio {
class Sound;
class SoundChannel;
}  // namespace pf::audio

class KSoundChannel : public std::enable_shared_from_this<KSoundChannel> {
public:
    static std::shared_ptr<KSoundChannel> wrap(std::shared_ptr<pf::audio::SoundChannel> channel);

    const std::shared_ptr<pf::audio::Sound>& sound() const { return sound_; }
    // Milliseconds into the sound; where it stood when it stopped.
    double position() const;
    bool isPlaying() const;
    bool isPaused() const;
    double volume() const;
    void setVolume(double volume);
    double pan() const;
    void setPan(double pan);
    // The four stereo gains of the channel's transform; kept, with the pan,
    // by every playback the handle takes over.
    pf::audio::StereoMix mix() const;
    void setMix(const pf::audio::StereoMix& mix);
    void stop();
    void pause();
    void resume();

    // Listeners run once, when the playback plays to its end.
    int addCompleteListener(std::function<void()> listener);
    void removeCompleteListener(int id);

    // Takes over the playback of `other` (which is left without one), with
    // this handle's pan and stereo gains.
    void adopt(KSoundChannel& other);

private:
    KSoundChannel() = default;
    void attach(std::shared_ptr<pf::audio::SoundChannel> channel);
    void complete();

    std::shared_ptr<pf::audio::SoundChannel> channel_;
    std::shared_ptr<pf::audio::Sound> sound_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
};
