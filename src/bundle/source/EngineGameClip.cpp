// EngineGameClip: the bundle-side face of an engine game clip.
#include "bundle/source/EngineGameClip.h"

#include "engine/movie/KGameMovieClip.h"

// Passes the bundle layer's clip calls on to the engine clip in clip_, which is used unchecked and
// so must not be null. The skeletal calls depend on clip_->kcs: without it listeners are ignored
// and bone lookups give null, and hasSkeletonPlayer tells a caller which case it has.
std::shared_ptr<pf::gpu::DisplayObject> EngineGameClip::displayObject() { return clip_; }
int EngineGameClip::currentFrame() const { return clip_->currentFrame(); }
int EngineGameClip::totalFrame() const { return clip_->totalFrame(); }
bool EngineGameClip::isPlay() const { return clip_->isPlay(); }
double EngineGameClip::timeScale() const { return clip_->timeScale(); }
void EngineGameClip::setTimeScale(double scale) { clip_->timeScale(scale); }
bool EngineGameClip::isLoop() const { return clip_->isLoop; }
void EngineGameClip::setIsLoop(bool loop) { clip_->isLoop = loop; }
pf::Value EngineGameClip::getLabelObj(std::string_view label) { return clip_->getLabelObj(std::string(label)); }
pf::Value EngineGameClip::getLabels() const { return clip_->getLabels(); }
pf::Value EngineGameClip::getCurrArea() const { return clip_->getCurrArea(); }
void EngineGameClip::play() { clip_->play(); }
void EngineGameClip::stop() { clip_->stop(); }
void EngineGameClip::gotoAndPlay(int frame) { clip_->gotoAndPlay(frame); }
void EngineGameClip::gotoAndStop(int frame) { clip_->gotoAndStop(frame); }

pf::Value EngineGameClip::gotoAndPlayLabel(std::string_view label, bool isPlayToEnd) {
    return clip_->gotoAndPlayLabel(std::string(label), isPlayToEnd);
}

void EngineGameClip::gotoAndStopLabel(const std::optional<std::string>& label) {
    if (clip_->kcs) {
        // The loop flag is copied to the skeleton player before the label is applied. Without a
        // label the copy is all that happens, while a clip with no player is sent an empty label.
        clip_->kcs->isLoop = clip_->isLoop;
        if (label) clip_->gotoAndStopLabel(*label);
        return;
    }
    clip_->gotoAndStopLabel(label.value_or(std::string()));
}

bool EngineGameClip::hasSkeletonPlayer() const { return clip_->kcs != nullptr; }

void EngineGameClip::addSkeletonEventListener(SkeletonListener listener) {
    if (!clip_->kcs) return;
    // The lambda owns the listener and repacks the event as a SkeletonEvent, so callers need no
    // media types. No handle is kept for removing it.
    clip_->kcs->state().onEvent.add([listener = std::move(listener)](int track, const pf::media::EventData& e) {
        listener(track, SkeletonEvent{e.name, e.stringValue, e.intValue});
    });
}

pf::Value EngineGameClip::findBone(std::string_view name) const {
    if (!clip_->kcs) return pf::Value::null();
    std::shared_ptr<pf::media::Bone> bone = clip_->kcs->skeleton().findBone(name);
    // An unknown bone gives null; a found one is shared with the Value as a pf::Host.
    return bone ? pf::Value(std::static_pointer_cast<pf::Host>(bone)) : pf::Value::null();
}
