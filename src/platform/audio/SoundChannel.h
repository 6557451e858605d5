#pragma once
// SoundChannel: one playback of a Sound, from a start position, with a loop
// count, a volume and a pan: the plain sound channel of the source runtime.
//
// Its clock is the runtime's: the position advances with the runtime's time
// while the channel plays (not while paused), and the playback completes in
// the first frame at or after the moment its length times its loops has
// played; the completion callback then runs in that frame's Poll phase.
// stop() ends it without completion. Fades step once per frame, linearly
// over played time.
#include <functional>
#include <limits>
#include <memory>

#include "platform/audio/StereoMix.h"

namespace pf::audio {

class AudioService;
class Sound;

class SoundChannel {
public:
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    const std::shared_ptr<Sound>& sound() const { return sound_; }
    // Milliseconds into the sound; a looping channel counts from the start
    // position again on each loop.
    double position() const;
    // Neither completed nor stopped; a paused channel is playing.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return paused_; }
    bool isCompleted() const { return state_ == State::Completed; }
    // -1 plays without end.
    int loops() const { return loops_; }

    // 0 to 1; setting it ends a running fade.
    double volume() const { return volume_; }
    void setVolume(double volume);
    // -1 (left) to 1 (right).
    double pan() const { return pan_; }
    void setPan(double pan);
    // The four stereo gains (left/right to left/right), kept for the whole
    // playback.
    const StereoMix& mix() const { return mix_; }
    void setMix(const StereoMix& mix);
    // A factor on the volume that the volume itself does not show (a
    // library's master volume).
    void setGain(double gain);

    void pause();
    void resume();
    void stop();
    // Moves the volume to `volume` over `durationMs` of playing time (at once
    // for 0 or less); with `stopWhenDone` the channel stops when it gets there.
    void fadeTo(double volume, double durationMs, bool stopWhenDone = false);
    bool isFading() const { return fading_; }

    // Runs once, on completion only.
    void setOnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); }

private:
    friend class AudioService;
    friend class Sound;

    enum class State { Playing, Completed, Stopped };
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    SoundChannel(std::shared_ptr<Sound> sound, std::weak_ptr<AudioService> service, int hardware, double startMs,
                 int loops, double volume, double pan, double nowMs);

    double playedAt(double nowMs) const;
    double nowMs() const;
    void applyVolume();
    void end(State state);
    // Brings the clock and the fade up to `nowMs`; true when the playback
    // completed now.
    bool advance(double nowMs);
    void deliverCompletion();
    // The service is going away: silent, and no callback any more.
    void orphan();

    std::shared_ptr<Sound> sound_;
    std::weak_ptr<AudioService> service_;
    int hardware_;           // the device's channel, -1 for none
    double startMs_;         // where each loop starts in the sound
    double spanMs_;          // one loop: the sound's length less the start
    double totalMs_;         // the whole playback, kForever when looping without end
    int loops_;
    double volume_;
    double pan_;
    StereoMix mix_;
    double gain_ = 1.0;
    State state_ = State::Playing;
    bool paused_ = false;
    double playedMs_ = 0.0;  // played time up to `clockMs_`
    double clockMs_;         // when `playedMs_` was last brought up to date

    bool fading_ = false;
    bool stopWhenFaded_ = false;
    double fadeFrom_ = 0.0;
    double fadeTo_ = 0.0;
    double fadeStartPlayed_ = 0.0;
    double fadeDurationMs_ = 0.0;

    std::function<void()> onComplete_;
};

}  // namespace pf::audio
