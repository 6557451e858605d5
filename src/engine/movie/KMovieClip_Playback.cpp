// KMovieClip: labels, jumps, play and stop, time scale, and the rules at
// the end of a pass (loops, loop counts, end labels, completion).
#include <cmath>
#include <exception>

#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Object.h"

namespace {

// Drives a clip by placing currFrame_ one step before the wanted frame and letting advanceTime(0)
// take that step. isStop_ records that the clip itself was stopped, while isPlay_ says whether it
// is running now, so a parent can halt and resume children without losing their own state. At the
// end of a pass advancePointer calls frameComplete, which counts loops, sends the completion event
// and jumps to the end label. Listeners may jump, stop or dispose the clip during these calls, so
// state is read or checked again around them. A NaN loopNum_ means that no loop count is running.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// ----- labels -----

pf::Value KMovieClip::getLabels() const { return mcObj_.isNullish() ? pf::Value::null() : mcLabelObj_; }

pf::Value KMovieClip::getLabelObj(const std::string& label) const {
    if (mcObj_.isNullish() || !mcLabelObj_.isObject()) return pf::Value::null();
    return getLabelObject(label);
}

pf::Value KMovieClip::getLabelObject(const std::string& label) const {
    // Does not check that a symbol is set, which getLabelObj does for outside callers. An entry
    // that isn't an object counts as a missing label.
    pf::Value v = mcLabelObj_.get(std::string_view(label));
    return v.isObject() ? v : pf::Value::null();
}

bool KMovieClip::getIsExistLabel(const std::string& label) const {
    return !mcObj_.isNullish() && mcLabelObj_.isObject() && mcLabelObj_.has(std::string_view(label));
}

pf::Value KMovieClip::getCurrLabelObj() const {
    // The end is exclusive: begin 5 and end 10 cover frames 5 to 9. Without an end the range runs
    // on to the last frame.
    auto holds = [this](const pf::Value& record) {
        int begin = record.get("begin").toInt32();
        pf::Value end = record.get("end");
        return currFrame_ >= begin && (end.isNullish() || currFrame_ < end.toInt32());
    };
    // The playing label is preferred because ranges may overlap. The table is searched only if the
    // frame lies outside its range; a playing label that has no record gives null straight away.
    if (currPlayLabel_) {
        pf::Value record = getLabelObject(*currPlayLabel_);
        if (record.isNullish()) return pf::Value::null();
        if (holds(record)) return record;
    }
    if (std::shared_ptr<pf::Object> table = mcLabelObj_.asObject()) {
        for (const auto& [name, record] : *table)
            if (record.isObject() && holds(record)) return record;
    }
    return pf::Value::null();
}

pf::Value KMovieClip::getCurrFrameInfo() const {
    if (mcObj_.isNullish() || frameInfo_.isNullish()) return pf::Value::null();
    pf::Value v = frameInfo_.get(pf::Value(currFrame_));
    return v.isNullish() ? pf::Value::null() : v;
}

// ----- jumps -----

pf::Value KMovieClip::gotoAndPlayLabel(const std::string& label, std::optional<bool> flag, bool reverse) {
    const bool isPlayToEnd = flag.value_or(false);
    if (noHiddenPlay && !visible()) return pf::Value::null();
    reverse_ = reverse;
    // Before a symbol is set the label is only remembered, together with the direction stored
    // above.
    if (mcObj_.isNullish()) {
        delayGotoLabel_ = label;
        return pf::Value::null();
    }
    if (!mcLabelObj_.isObject()) return pf::Value::null();
    const double factorBefore = pTimeScale_;
    pf::Value record = getLabelObject(label);
    if (!record.isNullish()) {
        onLabelChange();
        pf::Value e = record.get("e_label");
        eLabel_ = e.isNullish() ? std::nullopt : std::optional<std::string>(e.toString());
        parentPlayLabel_ = currPlayLabel_;
        currPlayLabel_ = label;
        beginFrame_ = record.get("begin").toInt32();
        pf::Value end = record.get("end");
        // Turns the exclusive end into the last frame to show: end 10 gives 9. The value -1 means
        // no limit, so play runs to the last frame of the symbol.
        endFrame_ = end.isNullish() || isPlayToEnd ? -1 : end.toInt32() - 1;
        isLoop = !record.get("noLoop").toBoolean();
        loopNum_ = kNaN;
        if (!reverse_) {
            gotoAndPlay(beginFrame_);
        } else {
            // Reverse play starts at the end and needs a real frame number: with 20 frames, -1
            // becomes 19.
            if (endFrame_ == -1) endFrame_ = totalFrame_ - 1;
            gotoAndPlay(endFrame_);
        }
        // The jump can run listeners that move on to another label. The time scale of this record
        // must then not be laid over the newer one.
        if (currPlayLabel_ != label) return record;
        pf::Value ts = record.get("timeScale");
        if (!ts.isNullish() && ts.toNumber() != pTimeScale_) pTimeScale_ = ts.toNumber();
    } else {
        // An unknown label plays the whole timeline from frame 0 with no current label, and the
        // null record is returned.
        beginFrame_ = 0;
        endFrame_ = -1;
        parentPlayLabel_ = currPlayLabel_;
        currPlayLabel_ = std::nullopt;
        gotoAndPlay(0);
    }
    if (cn == className_) dispatchEventWith(EVENT_GOTOANDPLAYLABEL, false, pf::Value(label));
    // A label's factor ends with that label: one without its own time scale goes back to 1. The
    // frame time is worked out again only if the factor really changed.
    if (pTimeScale_ != 1 && (record.isNullish() || record.get("timeScale").isNullish())) pTimeScale_ = 1;
    if (pTimeScale_ != factorBefore) timeScale(srcTimeScale_);
    return record;
}

pf::Value KMovieClip::gotoAndStopLabel(const std::string& label, bool isStopChild) {
    pf::Value record = gotoAndPlayLabel(label);
    stop(isStopChild);
    return record;
}

void KMovieClip::gotoAndPlay(int frame) {
    if (noHiddenPlay && !visible()) return;
    isStop_ = false;
    gotoAndPlay2(frame);
}

void KMovieClip::gotoAndPlay2(int frame) {
    if (noHiddenPlay && !visible()) return;
    parentCFOObj_.clear();
    // One step before the target in the direction of play. For frame 5 this is 4 when going
    // forward and 6 in reverse.
    currFrame_ = reverse_ ? frame + 1 : frame - 1;
    parentPlayTime_ = kCleared;
    parentAdvanceTime_ = kCleared;
    // A jump that restarts playback also forgets a stop of this millisecond,
    // so a stop right after it (gotoAndStopLabel) is not dropped.
    ss_ = -1;
    isGoto_ = true;
    advanceTime(0);
    playMovieClip();
    isGoto_ = false;
}

void KMovieClip::gotoAndStop(int frame, bool isStopChild) {
    isStop_ = true;
    stopMovieClip(isStopChild);
    currFrame_ = reverse_ ? frame + 1 : frame - 1;
    parentPlayTime_ = kCleared;
    isGoto_ = true;
    // Raised after the stop for this single advance, so the target frame is drawn, and lowered
    // again to leave the clip stopped.
    isPlay_ = true;
    advanceTime(0);
    isPlay_ = false;
    isGoto_ = false;
}

void KMovieClip::nextFrame(bool isStop) {
    if (pause_) return;
    playInitialLabel();
    if (isStop) stopMovieClip();
    parentPlayTime_ = kCleared;
    isPlay_ = true;
    advanceTime(0);
    isPlay_ = false;
}

void KMovieClip::prevFrame() {
    if (pause_) return;
    playInitialLabel();
    stopMovieClip();
    // The frame before the shown one, whichever way the clip plays; before
    // frame 0 comes the last frame.
    int target = currFrame_ - 1;
    if (target < 0) target = totalFrame_ - 1;
    if (target < 0) target = 0;
    // At frame 5 the target is 4; forward play sets 3 and reverse play sets 5, and the step from
    // either lands on 4.
    currFrame_ = reverse_ ? target + 1 : target - 1;
    parentPlayTime_ = kCleared;
    isPlay_ = true;
    advanceTime(0);
    isPlay_ = false;
}

void KMovieClip::playInitialLabel() {
    static const std::string kInitial = "初始化";
    // The check for a current label also ends the recursion: the jump leads back here through
    // playMovieClip, by which time the label is set.
    if (!currPlayLabel_ && mcLabelObj_.isObject() && mcLabelObj_.has(std::string_view(kInitial))) gotoAndPlayLabel(kInitial);
}

// ----- play control -----

void KMovieClip::play() {
    if (isDispose_ || (noHiddenPlay && !visible())) return;
    const double now = nowMs();
    // A second play in the same millisecond is ignored. Clearing ss_ below lets a stop that
    // follows at once still take effect, and stop() does the same for sp_.
    if (now == sp_) return;
    sp_ = now;
    ss_ = -1;
    if (isStop_) isFirstPlay_ = true;
    isStop_ = false;
    playMovieClip();
}

void KMovieClip::stop(bool isStopChild) {
    const double now = nowMs();
    if (now == ss_) return;
    ss_ = now;
    sp_ = -1;
    isStop_ = true;
    stopMovieClip(isStopChild);
}

bool KMovieClip::checkParentPower() const {
    // Tells whether this clip is already driven by its own clock or by an ancestor's. The climb
    // goes on only while frame time and time scale agree, since a parent running at another pace
    // can't drive the clip; a stopped parent or the top of the tree ends it with false.
    if (isPlayPower_) return true;
    const KMovieClip* parent = parentClip();
    if (parent && parent->frameTime_ == symbolFrameTime_ && parent->srcTimeScale_ == srcTimeScale_)
        return parent->isStop_ ? false : parent->checkParentPower();
    return false;
}

void KMovieClip::playMovieClip() {
    if (isPlay_ || isChildContral_ || isDispose_) return;
    if (noHiddenPlay && !visible()) return;
    // The clip joins the clock itself only if it doesn't follow its parent's frame and no ancestor
    // drives it. A single frame needs no clock unless isAutoStop is off.
    if (!isSyncParentFrame_ && !checkParentPower() && (totalFrame_ > 1 || !isAutoStop)) {
        isPlayPower_ = true;
        joinClock();
    }
    isPlay_ = true;
    isLoopStop_ = false;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* mc = dynamic_cast<KMovieClip*>(it->get());
        // Children that were stopped on their own stay stopped when the parent starts.
        if (!mc || mc->isStop_) continue;
        try {
            mc->playMovieClip();
        } catch (const std::exception&) {
        }
    }
    playInitialLabel();
}

void KMovieClip::stopMovieClip(bool isStopChild) {
    isLoopStop_ = false;
    if (!isPlay_ || isChildContral_) return;
    isPlay_ = false;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* mc = dynamic_cast<KMovieClip*>(it->get());
        if (!mc) continue;
        // This halts the child without setting its isStop_, so the parent's next playMovieClip
        // starts it again.
        if (isStopChild) mc->stopMovieClip();
        else if (!mc->isStop_) mc->playMovieClip();
    }
    isPlayPower_ = false;
    leaveClock();
}

void KMovieClip::childPlay() {
    // While the flag is set, playMovieClip and stopMovieClip do nothing, so a parent can't start
    // or stop this clip. It is lifted for this call and is set afterwards, whatever it was before.
    isChildContral_ = 0;
    play();
    isChildContral_ = 1;
}

void KMovieClip::childStop() {
    isChildContral_ = 0;
    stop();
    isChildContral_ = 1;
}

void KMovieClip::computeFrameTime() {
    // At least 1 ms: a time scale faster than the symbol's frame time must
    // not stop the clip.
    const double ft = std::floor(symbolFrameTime_ / realTimeScale_);
    // The upper cap keeps a very small time scale from overflowing the int. A 40 ms frame at scale
    // 3 gives 13 ms.
    frameTime_ = ft >= 1 ? static_cast<int>(std::min(ft, 2147483647.0)) : 1;
}

void KMovieClip::timeScale(double num) {
    if (mcObj_.isNullish()) {
        delayTimeScale_ = num;
        return;
    }
    srcTimeScale_ = num;
    realTimeScale_ = num * pTimeScale_;
    // Written as a negated test so that NaN is caught as well as zero and negative values.
    if (!(realTimeScale_ > 0)) realTimeScale_ = 0.01;
    computeFrameTime();
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* mc = dynamic_cast<KMovieClip*>(it->get());
        // Children take the combined scale as their own, so factors multiply down the tree: 1.5
        // here with a label factor of 2 gives them 3. This replaces a scale set on the child
        // before.
        if (mc && mc->name() != "kgame_effect") mc->timeScale(realTimeScale_);
    }
    if (!isStop_) playMovieClip();
}

// ----- end of a pass -----

bool KMovieClip::advancePointer() {
    if (!reverse_) {
        const int next = currFrame_ + 1;
        if (next >= totalFrame_ || (endFrame_ != -1 && next > endFrame_)) {
            if (!isLoop) {
                stopMovieClip();
                // Set after the stop, because stopMovieClip clears it.
                isLoopStop_ = true;
                frameComplete();
                return false;
            }
            const std::optional<std::string> endLabel = eLabel_;
            if (frameComplete()) return false;
            // A listener or the end label may have stopped the clip or moved it elsewhere. Its
            // frame is then already right, and going back to beginFrame_ would undo that jump.
            if (!isPlay_ || (endLabel && currPlayLabel_ == endLabel) || eLabel_ != endLabel) return false;
            currFrame_ = beginFrame_;
            return true;
        }
        currFrame_ = next;
        return true;
    }
    const int next = currFrame_ - 1;
    if (next <= -1 || (currPlayLabel_ && next < beginFrame_)) {
        if (!isLoop) {
            stopMovieClip();
            isLoopStop_ = true;
            frameComplete();
            return false;
        }
        if (endFrame_ == -1) endFrame_ = totalFrame_ - 1;
        // The wrap comes before the completion, so a jump made during it is not overwritten.
        currFrame_ = endFrame_;
        return !frameComplete();
    }
    currFrame_ = next;
    return true;
}

// Returns true only if the clip has been disposed, and callers must then stop using it.
bool KMovieClip::frameComplete() {
    if (!std::isnan(loopNum_)) {
        loopNum_ -= 1;
        if (loopNum_ > 0) return false;
    } else if (isLoop && currPlayLabel_) {
        pf::Value loop = getLabelObject(*currPlayLabel_).get("loop");
        if (!loop.isNullish()) {
            const int passes = loop.toInt32();
            if (passes == 0) return false;
            // A loop of 3 sets the count to 2 after the first pass; the second leaves 1, and the
            // third reaches 0 and completes. A loop of 0 repeats without ever completing, and a
            // label without the entry completes on each pass.
            loopNum_ = passes - 1;
            if (loopNum_ > 0) return false;
        }
    }
    loopNum_ = kNaN;
    // A pass that ends while this clip's completion is still running (a
    // listener or the end label jumped to a range that ends at once) is not
    // announced again: the completion never re-enters itself.
    if (isCompleting_) return isDispose_;
    struct Completing {
        bool& flag;
        explicit Completing(bool& f) : flag(f) { flag = true; }
        ~Completing() { flag = false; }
        Completing(const Completing&) = delete;
        Completing& operator=(const Completing&) = delete;
    } completing(isCompleting_);
    // Both values are read before the event, since a listener may jump to another label and change
    // them.
    const std::optional<std::string> endLabel = eLabel_;
    const bool disposeAfter = completeDispose;
    try {
        dispatchEventWith(EVENT_FRAME_COMPLETE, false,
                          currPlayLabel_ ? pf::Value(*currPlayLabel_) : pf::Value::null());
    } catch (const std::exception&) {
    }
    if (disposeAfter) {
        dispose();
        return true;
    }
    if (isDispose_) return true;
    // Skipped if the end label is already playing, so a label that names itself simply loops.
    if (endLabel && !isNoEnd && currPlayLabel_ != endLabel) gotoAndPlayLabel(*endLabel);
    return isDispose_;
}
