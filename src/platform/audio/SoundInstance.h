#pragma once
// SoundInstance: the one playing instance of a named sound in a
// SoundLibrary. Playing the name again restarts it; the instance carries the
// name ("type"), its volume and pan, the playing and paused flags, pause,
// resume, stop, fades, and completion listeners that receive the instance.
//
// Completion is told once per playback, after all its loops, in the Poll
// phase of the frame in which it happens; stop() and a restart end a
// playback without it. A listener added "once" is dropped before it runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf::audio {

class Sound;
class SoundChannel;

enum class SoundListenerId : std::uint64_t {};

class SoundInstance : public std::enable_shared_from_this<SoundInstance> {
public:
    using CompleteListener = std::function<void(SoundInstance&)>;

    SoundInstance(std::string name, std::shared_ptr<Sound> sound);
    ~SoundInstance();
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;

    const std::string& name() const { return name_; }
    const std::shared_ptr<Sound>& sound() const { return sound_; }

    // Sounding: started, and neither completed, stopped nor paused.
    bool isPlaying() const;
    bool isPaused() const;
    double position() const;
    int loops() const { return loops_; }

    // 0 to 1, before the library's master volume.
    double volume() const;
    void setVolume(double volume);
    double pan() const { return pan_; }
    void setPan(double pan);

    void stop();
    void pause();
    void resume();
    // Moves the volume to `volume` over `durationMs`; by default a fade to 0
    // stops the sound when it gets there.
    void fade(double volume, double durationMs, bool stopAtZero = true);

    SoundListenerId addCompleteListener(CompleteListener listener, bool once = true);
    bool removeCompleteListener(SoundListenerId id);

private:
    friend class SoundLibrary;

    // Starts a fresh playback; false when no channel was free.
    bool start(double volume, double startMs, int loops, double gain);
    void setGain(double gain);
    void onChannelComplete();

    struct Listener {
        SoundListenerId id;
        CompleteListener callback;
        bool once;
    };

    std::string name_;
    std::shared_ptr<Sound> sound_;
    std::shared_ptr<SoundChannel> channel_;
    double volume_ = 1.0;
    double pan_ = 0.0;
    int loops_ = 0;
    std::vector<Listener> listeners_;
    // Once-listeners of the completion being told that have not run yet.
    std::vector<SoundListenerId> deliveringOnce_;
    std::uint64_t nextListener_ = 1;
};

}  // namespace pf::audio
