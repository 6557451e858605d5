// The playing instance of a named sound.
#include "platform/audio/SoundInstance.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"

namespace pf::audio {

SoundInstance::SoundInstance(std::string name, std::shared_ptr<Sound> sound)
    : name_(std::move(name)), sound_(std::move(sound)) {}

SoundInstance::~SoundInstance() { stop(); }

bool SoundInstance::isPlaying() const { return channel_ && channel_->isPlaying() && !channel_->isPaused(); }

bool SoundInstance::isPaused() const { return channel_ && channel_->isPlaying() && channel_->isPaused(); }

double SoundInstance::position() const { return channel_ ? channel_->position() : 0.0; }

double SoundInstance::volume() const { return channel_ && channel_->isPlaying() ? channel_->volume() : volume_; }

void SoundInstance::setVolume(double volume) {
    volume_ = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    if (channel_) channel_->setVolume(volume_);
}

// The pan carries over to later playbacks through start, unlike the volume, which start replaces.
void SoundInstance::setPan(double pan) {
    pan_ = std::isnan(pan) ? 0.0 : std::clamp(pan, -1.0, 1.0);
    if (channel_) channel_->setPan(pan_);
}

// Keeps the channel's volume, which a fade may have moved, before letting go of it. The callback
// is cleared because a channel that has completed in this frame but not yet told it ignores stop
// and would still report.
void SoundInstance::stop() {
    if (!channel_) return;
    volume_ = channel_->volume();
    channel_->setOnComplete(nullptr);
    channel_->stop();
    channel_.reset();
}

void SoundInstance::pause() {
    if (channel_) channel_->pause();
}

void SoundInstance::resume() {
    if (channel_) channel_->resume();
}

void SoundInstance::fade(double volume, double durationMs, bool stopAtZero) {
    if (!channel_ || !channel_->isPlaying()) return;
    // Also true for negative and NaN targets, which the channel clamps to 0. A fade to a level
    // above 0 does not stop the sound.
    const bool toSilence = !(volume > 0.0);
    channel_->fadeTo(volume, durationMs, stopAtZero && toSilence);
}

SoundListenerId SoundInstance::addCompleteListener(CompleteListener listener, bool once) {
    const SoundListenerId id{nextListener_++};
    listeners_.push_back(Listener{id, std::move(listener), once});
    return id;
}

// Both lists are searched every time: during a completion a once-listener has already left
// listeners_ and stands only in deliveringOnce_, and striking it off there keeps it from being
// called.
bool SoundInstance::removeCompleteListener(SoundListenerId id) {
    const bool delivering = std::erase(deliveringOnce_, id) > 0;
    return std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; }) > 0 || delivering;
}

// The old playback ends first, so its device channel is given up before a new one is asked for.
// That stop also writes volume_, so the new volume has to be set after it. When play fails, the
// instance is left without a channel.
bool SoundInstance::start(double volume, double startMs, int loops, double gain) {
    stop();
    volume_ = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    loops_ = loops < 0 ? -1 : loops;
    channel_ = sound_->play(startMs, loops_, volume_, pan_, gain);
    if (!channel_) return false;
    // Weak, because the instance holds the channel and the channel holds the callback: a strong
    // capture would close a cycle.
    std::weak_ptr<SoundInstance> self = weak_from_this();
    channel_->setOnComplete([self] {
        if (auto instance = self.lock()) instance->onChannelComplete();
    });
    return true;
}

void SoundInstance::setGain(double gain) {
    if (channel_) channel_->setGain(gain);
}

void SoundInstance::onChannelComplete() {
    // Held for the calls: a listener may remove the sound from its library.
    auto keep = shared_from_this();
    volume_ = channel_ ? channel_->volume() : volume_;
    // Listeners added by a listener wait for the next completion; one that
    // a listener removes is not called any more.
    const auto current = listeners_;
    deliveringOnce_.clear();
    for (const Listener& l : current)
        if (l.once) deliveringOnce_.push_back(l.id);
    // With once-listeners A and B and a lasting C, listeners_ shrinks to C while deliveringOnce_
    // holds A and B. If A removes B, the loop no longer finds B and skips it, while C still runs.
    std::erase_if(listeners_, [](const Listener& l) { return l.once; });
    for (const Listener& listener : current) {
        const bool stillThere =
            listener.once
                ? std::find(deliveringOnce_.begin(), deliveringOnce_.end(), listener.id) != deliveringOnce_.end()
                : std::any_of(listeners_.begin(), listeners_.end(),
                              [&](const Listener& l) { return l.id == listener.id; });
        if (!stillThere) continue;
        std::erase(deliveringOnce_, listener.id);
        listener.callback(*this);
    }
    deliveringOnce_.clear();
}

}  // namespace pf::audio
