// The mixer's channel handle over a platform channel.
#include "engine/media/KSoundChannel.h"

#include <algorithm>

#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"

// A null channel gives a null handle. The constructor is private, out of reach of make_shared, and
// attach has to wait until a shared_ptr owns the handle because it calls weak_from_this.
std::shared_ptr<KSoundChannel> KSoundChannel::wrap(std::shared_ptr<pf::audio::SoundChannel> channel) {
    if (!channel) return nullptr;
    std::shared_ptr<KSoundChannel> handle(new KSoundChannel());
    handle->attach(std::move(channel));
    return handle;
}

void KSoundChannel::attach(std::shared_ptr<pf::audio::SoundChannel> channel) {
    channel_ = std::move(channel);
    // Given null, the handle keeps the sound of its last playback.
    if (!channel_) return;
    sound_ = channel_->sound();
    // The callback holds the handle weakly; a strong pointer would form a cycle, since the handle
    // owns the channel.
    std::weak_ptr<KSoundChannel> self = weak_from_this();
    channel_->setOnComplete([self] {
        if (auto handle = self.lock()) handle->complete();
    });
}

void KSoundChannel::adopt(KSoundChannel& other) {
    if (&other == this) return;
    // Read before the channel is replaced, because both come from the channel itself. The volume
    // is not carried over: it stays that of the adopted playback.
    const double keptPan = pan();
    const pf::audio::StereoMix keptMix = mix();
    if (channel_) channel_->stop();
    auto channel = std::move(other.channel_);
    other.channel_ = nullptr;
    attach(std::move(channel));
    if (!channel_) return;
    channel_->setPan(keptPan);
    channel_->setMix(keptMix);
}

// Without a channel the getters answer 0, false or a default mix, and the setters and controls do
// nothing.
double KSoundChannel::position() const { return channel_ ? channel_->position() : 0; }
bool KSoundChannel::isPlaying() const { return channel_ && channel_->isPlaying(); }
bool KSoundChannel::isPaused() const { return channel_ && channel_->isPaused(); }
double KSoundChannel::volume() const { return channel_ ? channel_->volume() : 0; }
void KSoundChannel::setVolume(double volume) {
    if (channel_) channel_->setVolume(volume);
}
double KSoundChannel::pan() const { return channel_ ? channel_->pan() : 0; }
void KSoundChannel::setPan(double pan) {
    if (channel_) channel_->setPan(pan);
}
pf::audio::StereoMix KSoundChannel::mix() const { return channel_ ? channel_->mix() : pf::audio::StereoMix{}; }
void KSoundChannel::setMix(const pf::audio::StereoMix& mix) {
    if (channel_) channel_->setMix(mix);
}
void KSoundChannel::stop() {
    if (channel_) channel_->stop();
}
void KSoundChannel::pause() {
    if (channel_) channel_->pause();
}
void KSoundChannel::resume() {
    if (channel_) channel_->resume();
}

int KSoundChannel::addCompleteListener(std::function<void()> listener) {
    // Ids count up and are not reused, so removing with an old id cannot hit a newer listener.
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void KSoundChannel::removeCompleteListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void KSoundChannel::complete() {
    // A listener may remove others or add new ones: each listener present
    // at the completion runs once, unless removed before its turn.
    auto keep = shared_from_this();
    // Ids are stored instead of iterators, which additions and removals would invalidate. If
    // listener 1 of 1, 2 and 3 removes 2 and adds 4, then 1 and 3 run and 4 does not.
    std::vector<int> ids;
    for (const auto& l : listeners_) ids.push_back(l.first);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end()) continue;
        // Copied, so a listener that removes itself does not destroy the function while it runs.
        auto listener = it->second;
        listener();
    }
}
