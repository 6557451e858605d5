// One playback on the runtime's clock: position, loops, fades, completion.
#include "platform/audio/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/Sound.h"

namespace pf::audio {

namespace {

double clampVolume(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
double clampPan(double p) { return std::isnan(p) ? 0.0 : std::clamp(p, -1.0, 1.0); }

}  // namespace

// For a 1000 ms sound started at 400 with 2 loops, spanMs_ is 600 and totalMs_ is 600 * 3 = 1800.
// The initializers read sound_ and then spanMs_, so the declaration order of these members
// matters.
SoundChannel::SoundChannel(std::shared_ptr<Sound> sound, std::weak_ptr<AudioService> service, int hardware,
                           double startMs, int loops, double volume, double pan, double nowMs)
    : sound_(std::move(sound)),
      service_(std::move(service)),
      hardware_(hardware),
      startMs_(startMs),
      spanMs_(std::max(0.0, sound_->lengthMs() - startMs)),
      totalMs_(loops < 0 ? kForever : spanMs_ * (static_cast<double>(loops) + 1.0)),
      loops_(loops < 0 ? -1 : loops),
      volume_(clampVolume(volume)),
      pan_(clampPan(pan)),
      clockMs_(nowMs) {
    // A loop of no length would never end; it plays nothing and completes.
    if (spanMs_ <= 0.0) totalMs_ = 0.0;
}

SoundChannel::~SoundChannel() {
    if (state_ == State::Playing) end(State::Stopped);
}

// Once the service is gone, time stands still at the last clockMs_, so position still has an
// answer on a channel that outlives the service.
double SoundChannel::nowMs() const {
    auto service = service_.lock();
    return service ? service->now() : clockMs_;
}

// A running channel adds the time since clockMs_ to what is already counted; a paused or ended one
// adds nothing. With 200 counted at clock 1000, a now of 1050 gives 250.
double SoundChannel::playedAt(double nowMs) const {
    if (state_ != State::Playing || paused_) return playedMs_;
    return playedMs_ + std::max(0.0, nowMs - clockMs_);
}

double SoundChannel::position() const {
    const double played = std::min(playedAt(nowMs()), totalMs_);
    if (spanMs_ <= 0.0) return startMs_;
    if (state_ == State::Completed) return startMs_ + spanMs_;
    // With a start of 400 and a span of 600, 1300 played leaves 100 into the loop, so the position
    // is 500. Completion is handled above because a whole number of spans would wrap back to the
    // start.
    return startMs_ + std::fmod(played, spanMs_);
}

void SoundChannel::applyVolume() {
    if (state_ == State::Playing) sound_->device().setVolume(hardware_, volume_ * gain_);
}

void SoundChannel::setVolume(double volume) {
    fading_ = false;
    volume_ = clampVolume(volume);
    applyVolume();
}

void SoundChannel::setPan(double pan) {
    pan_ = clampPan(pan);
    if (state_ == State::Playing) sound_->device().setPan(hardware_, pan_);
}

void SoundChannel::setMix(const StereoMix& mix) {
    mix_ = mix;
    if (state_ == State::Playing) sound_->device().setMix(hardware_, mix_);
}

void SoundChannel::setGain(double gain) {
    gain_ = clampVolume(gain);
    applyVolume();
}

void SoundChannel::pause() {
    if (state_ != State::Playing || paused_) return;
    const double now = nowMs();
    // Counted before paused_ is set: afterwards playedAt would return the old value, and the
    // stretch since the last update would be lost.
    playedMs_ = playedAt(now);
    clockMs_ = now;
    paused_ = true;
    sound_->device().pause(hardware_);
}

void SoundChannel::resume() {
    if (state_ != State::Playing || !paused_) return;
    // Only the clock moves, not playedMs_, so the time spent paused is not counted.
    clockMs_ = nowMs();
    paused_ = false;
    sound_->device().resume(hardware_);
}

void SoundChannel::stop() {
    if (state_ == State::Playing) end(State::Stopped);
}

void SoundChannel::fadeTo(double volume, double durationMs, bool stopWhenDone) {
    if (state_ != State::Playing) return;
    const double target = clampVolume(volume);
    // Written this way round so that NaN also counts as no duration; past here advance can divide
    // by it.
    if (!(durationMs > 0.0)) {
        setVolume(target);
        if (stopWhenDone) stop();
        return;
    }
    fading_ = true;
    stopWhenFaded_ = stopWhenDone;
    fadeFrom_ = volume_;
    fadeTo_ = target;
    // Measured in played time, so pausing the channel holds the fade too.
    fadeStartPlayed_ = playedAt(nowMs());
    fadeDurationMs_ = durationMs;
}

void SoundChannel::end(State state) {
    state_ = state;
    fading_ = false;
    // A stopped playback never completes; its callback may hold the channel.
    if (state == State::Stopped) onComplete_ = nullptr;
    if (hardware_ < 0) return;
    // A completed playback may still sound on the device for a moment: let
    // it finish there; a stopped one is cut.
    if (state == State::Completed)
        sound_->device().finish(hardware_);
    else
        sound_->device().stop(hardware_);
    hardware_ = -1;
}

// The clock is settled first, as both the fade and the end are judged by playedMs_. A fade from 1
// to 0.2 over 400 ms has t = 0.25 after 100 ms, giving 0.8. A fade that stops the channel returns
// false even if the full length is reached in the same frame, so no completion is told.
bool SoundChannel::advance(double nowMs) {
    if (state_ != State::Playing) return false;
    playedMs_ = playedAt(nowMs);
    clockMs_ = nowMs;

    if (fading_) {
        const double t = std::min(1.0, (playedMs_ - fadeStartPlayed_) / fadeDurationMs_);
        volume_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
        applyVolume();
        if (t >= 1.0) {
            fading_ = false;
            volume_ = fadeTo_;
            if (stopWhenFaded_) {
                end(State::Stopped);
                return false;
            }
        }
    }
    // With an infinite totalMs_ this returns on every frame, so an endless loop never completes.
    if (playedMs_ < totalMs_) return false;
    end(State::Completed);
    return true;
}

void SoundChannel::deliverCompletion() {
    // Taken out before the call, so it runs at most once and the callback may set a new one.
    auto callback = std::exchange(onComplete_, nullptr);
    if (callback) callback();
}

void SoundChannel::orphan() {
    onComplete_ = nullptr;
    if (state_ == State::Playing) end(State::Stopped);
    service_.reset();
}

}  // namespace pf::audio
