// MyKMovieClip: the bundle-clip face of an engine game clip.
#include "bundle/view/MyKMovieClip.h"

#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Event.h"

// Forwards play, stop and jumps to an engine clip held as a child, translating label-relative
// frames to engine frames. A label jump first checks that the label exists, then stores it, moves
// the engine clip and reads the label's range, which later numeric jumps use as their offset. The
// engine's frame-complete event runs completeFunction and stops a clip that does not loop. With a
// null clip, or after destroyF, the calls do nothing or return defaults.
MyKMovieClip::MyKMovieClip(std::shared_ptr<IKGameMovieClip> mc) : kGameMc(std::move(mc)) {
    if (!kGameMc) return;
    auto display = kGameMc->displayObject();
    // The clip is our child and its listeners go in destroyF or with us, so
    // the listener never outlives this adapter.
    display->addEventListener(IKGameMovieClip::kFrameComplete, [this](pf::gpu::Event&) { onFrameComplete(); });
    addChild(display);
}

MyKMovieClip::~MyKMovieClip() {
    if (kGameMc) kGameMc->displayObject()->removeEventListeners(IKGameMovieClip::kFrameComplete);
}

void MyKMovieClip::onFrameComplete() {
    // The function may destroy us (a play-once holder ending).
    auto keep = sharedFromThis();
    if (completeFunction) {
        // Called through a copy, since the function may replace or clear completeFunction while it
        // runs. loop_ and kGameMc are read afterwards, so its changes to them count.
        pf::Fn call = completeFunction;
        call();
    }
    if (!loop_ && kGameMc) kGameMc->stop();
}

void MyKMovieClip::gotoAndPlay(const pf::Value& frame, bool) {
    if (frame.isString()) {
        gotoAndPlayLable(frame.toString());
        return;
    }
    if (!kGameMc) return;
    // With a label that begins at engine frame 40, a request for 3 goes to 43; without a label the
    // number is absolute.
    kGameMc->gotoAndPlay(frame.toInt32() + (nowLabel ? startFrame : 0));
}

void MyKMovieClip::gotoAndStop(const pf::Value& frame, bool) {
    if (frame.isString()) {
        gotoAndStopLable(frame.toString());
        return;
    }
    if (!kGameMc) return;
    kGameMc->gotoAndStop(frame.toInt32() + (nowLabel ? startFrame : 0));
    kGameMc->stop();
}

// Not a pure test: a missing label restarts the current one. Callers must therefore ask before
// they overwrite nowLabel, and leave it as it was on false.
bool MyKMovieClip::hasLabelOrReplay(const std::string& label) {
    if (!kGameMc) return false;
    if (!kGameMc->getLabelObj(label).isNull()) return true;
    if (showToast) showToast("没有动作：" + label);
    if (nowLabel) kGameMc->gotoAndPlayLabel(*nowLabel, loop_);
    return false;
}

void MyKMovieClip::gotoAndPlayLable(const std::string& label) {
    if (!hasLabelOrReplay(label)) return;
    nowLabel = label;
    kGameMc->gotoAndPlayLabel(label, loop_);
    readRange();
}

void MyKMovieClip::gotoAndStopLable(const std::string& label) {
    if (!hasLabelOrReplay(label)) return;
    nowLabel = label;
    kGameMc->gotoAndStopLabel(label);
    readRange();
}

void MyKMovieClip::readRange() {
    if (!kGameMc) return;
    if (!nowLabel) {
        startFrame = 0;
        endFrame = kGameMc->totalFrame();
        return;
    }
    const pf::Value labels = kGameMc->getLabels();
    if (!labels.isObject() || !labels.has(std::string_view(*nowLabel))) return;
    const pf::Value rec = labels[std::string_view(*nowLabel)];
    if (!rec.isObject()) return;
    const int begin = rec["begin"].toInt32();
    startFrame = begin;
    // The record's end is exclusive.
    endFrame = rec["end"].toInt32() - begin - 1;
}

void MyKMovieClip::play(bool) {
    if (kGameMc) kGameMc->play();
}

void MyKMovieClip::stop(bool) {
    if (kGameMc) kGameMc->stop();
}

void MyKMovieClip::setLoop(bool value) {
    loop_ = value;
    if (!kGameMc) return;
    kGameMc->setIsLoop(value);
    // Must be read before the jump below, which stops the clip. Changing the loop flag thus also
    // rewinds to the start of the current label, and only a clip that was playing goes on.
    const bool wasPlaying = kGameMc->isPlay();
    kGameMc->gotoAndStopLabel(nowLabel);
    if (wasPlaying) kGameMc->play();
}

pf::Value MyKMovieClip::get区域() const { return kGameMc ? kGameMc->getCurrArea() : pf::Value::null(); }

void MyKMovieClip::addSkeletonEventListener(IKGameMovieClip::SkeletonListener fun) {
    if (!kGameMc || !kGameMc->hasSkeletonPlayer()) return;
    kGameMc->addSkeletonEventListener(std::move(fun));
}

pf::Value MyKMovieClip::findBone(std::string_view bName) const {
    if (!kGameMc || !kGameMc->hasSkeletonPlayer()) return pf::Value::null();
    return kGameMc->findBone(bName);
}

void MyKMovieClip::destroyF() {
    completeFunction = pf::Fn();
    if (kGameMc) {
        auto display = kGameMc->displayObject();
        display->removeEventListeners();
        display->removeFromParent(true);
        // With kGameMc empty, a second destroyF and the destructor skip the engine clip.
        kGameMc.reset();
    }
    removeFromParent(true);
}
