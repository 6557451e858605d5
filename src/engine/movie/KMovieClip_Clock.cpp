// KMovieClip: the frame clock, the step and the per-frame work (the
// composition of a frame is in KMovieClip_Compose.cpp).
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "engine/movie/MatrixValue.h"
#include "engine/movie/MovieTextures.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"

// ----- the clock call -----

void KMovieClip::advanceTime(double seconds) {
    // A paused clip returns before parentAdvanceTime_ and residue_ are touched, so the paused time
    // is not owed as frames later.
    if (pause_) return;
    // The step may take the clip off the clock, its last owner.
    std::shared_ptr<pf::gpu::DisplayObject> keep = onClock() ? sharedFromThis() : nullptr;
    // A clip disposed while on the clock is taken off here, on its next tick; keep holds it until
    // the call returns.
    if (isDispose_) {
        leaveClock();
        return;
    }
    const double now = nowMs();
    // Two calls within one reading of nowMs() count as one, whoever makes them.
    if (now == parentAdvanceTime_) return;
    parentAdvanceTime_ = now;
    // Zero seconds is a direct request for a step, as composeNested makes: the carried time and
    // the owed frames are dropped, so only the parentPlayTime_ test below decides.
    if (seconds == 0) {
        residue_ = 0;
        skipNum_ = 0;
    } else if (isAutoSkip() && !isFirstPlay_) {
        // Whole frames are taken out of the elapsed time and the rest is carried. With frameTime_
        // 40 and nothing carried, 0.1 s gives 100 ms, n = 2 and residue_ 20; a further 0.02 s
        // gives 40 ms, n = 1 and residue_ 0.
        const double ms = seconds * 1000 + residue_;
        const double n = std::trunc(ms / frameTime_);
        residue_ = ms - n * frameTime_;
        // The clamp comes before the cast, because converting a double outside the range of int is
        // undefined.
        skipNum_ += static_cast<int>(std::clamp(n, -1e6, 1e6));
        if (skipNum_ <= 0) return;
        // With noFastFrame a backlog collapses to one owed frame, so a late tick does not skip
        // pictures.
        if (noFastFrame) skipNum_ = 1;
    }
    isFirstPlay_ = false;
    // With auto skip and time passed, the count above has already decided that a frame is due.
    // Otherwise more than one frameTime_ must have gone by since parentPlayTime_. One call makes
    // at most one playNext.
    if (now - parentPlayTime_ > frameTime_ || (isAutoSkip() && seconds != 0)) playNext(now);
}

// A synced clip leaves the clock and is moved by nextFrame from its parent; framePlayEffectClips
// accepts such a clip even when it sits elsewhere in the display tree.
void KMovieClip::isSyncParentFrame(bool value) {
    isSyncParentFrame_ = value;
    if (value) {
        isPlayPower_ = false;
        leaveClock();
    } else {
        playMovieClip();
    }
}

// Each child clip passes the value on to its own children. It acts on sounds started later, since
// playFrameSounds multiplies it in when a sound begins.
void KMovieClip::volumeScale(double value) {
    if (value == volumeScale_) return;
    for (const auto& child : children())
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->volumeScale(value);
    volumeScale_ = value;
}

// Turning sound off stops the channel held from playFrameSounds; turning it on starts nothing
// until a frame with sounds is played.
void KMovieClip::isPlaySound(bool value) {
    isPlaySound_ = value;
    if (value || !frameSoundChannel_) return;
    PlaySound::stopSoundChannel(frameSoundChannel_);
    frameSoundChannel_.reset();
}

// ----- the step -----

void KMovieClip::playNext(double now) {
    if ((noHiddenPlay && !visible()) || pause_) return;
    skipNum_ -= 1;
    // The flag is up while the layers are being composed, so a listener that asks for a step in
    // the middle of a composition gets none.
    if (isParentPlaying_) return;
    const double elapsed = now - pTime_;
    pTime_ = now;
    parentPlayTime_ = now;
    // True when no frame has been shown yet: the pointer stands at -1, or, playing in reverse,
    // still above endFrame_. There is then no frame to complete.
    const bool first = currFrame_ == -1 || (reverse_ && endFrame_ != -1 && currFrame_ > endFrame_);
    if (!first && eck && !isGoto_ && elapsed > 0) {
        // The frame is being left; a hook that stopped the clip keeps it here.
        eck->frameComplete(currFrame_);
        if (isStop_ || isDispose_) return;
    }
    // A one-frame clip has nothing to compose again: its events, script and nested clips are run
    // on the picture already there.
    if (!first && totalFrame_ == 1) {
        if (!isLoop) {
            // The stop comes before frameComplete, so code run from there finds the clip already
            // stopped.
            stopMovieClip();
            isLoopStop_ = true;
            frameComplete();
            return;
        }
        if (frameComplete()) return;
        pf::Value mo = getScaleMo(currFrameObj_);
        if (!mo.isNullish()) dispatchEventWith(EVENT_MOVE, false, mo);
        if (!currArea_.isNullish()) dispatchSafely(EVENT_AREA, currArea_);
        runFrameScript();
        if (isDispose_) return;
        // The list is copied because a child's step may run listeners that add or remove children;
        // the shared pointers also keep each child alive until its turn.
        std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto* mc = dynamic_cast<KMovieClip*>(it->get());
            if (mc && !isMCPlay(*mc)) mc->nextFrame();
        }
        enterFrameFun();
        return;
    }
    prefetchLayers();
    if (!advancePointer()) return;
    if (mcObj_.isNullish() || !frameLayer_) return;
    // Raised before the frame is looked up. Each early exit below must lower it again, or playNext
    // would return at its check on every later step; on the normal path showDisplayFun lowers it.
    isParentPlaying_ = true;
    const int asked = currFrame_;
    if (asked < 0 || static_cast<std::size_t>(asked) >= frameLayer_->items().size()) {
        isParentPlaying_ = false;
        return;
    }
    const pf::Value& content = frameLayer_->items()[static_cast<std::size_t>(asked)];
    if (!content.isObject()) {
        isParentPlaying_ = false;
        return;
    }
    // Set only once the content is known to be an object, so a missing frame leaves the previous
    // record current.
    currFrameObj_ = content;
    showDisplayFun(first);
}

namespace {

void prefetchRange(const void* from, const void* to) {
    // One hint for each 64 bytes: 200 bytes give four, at offsets 0, 64, 128 and 192. A prefetch
    // does not fault on a bad address, so an empty or null range does no harm.
    for (auto* p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += 64) __builtin_prefetch(p);
}

void prefetchBytes(const void* from, std::size_t bytes) { prefetchRange(from, static_cast<const char*>(from) + bytes); }

}  // namespace

void KMovieClip::prefetchLayers() const {
    // With many clips on the clock a step waits on memory more than it
    // computes, and each wait comes from the last (clip, slot, element): the
    // lines the composition will read are asked for together here, so that
    // their misses overlap instead of following one another.
    prefetchBytes(parentCFOObj_.data(), parentCFOObj_.size() * sizeof(pf::Value));
    for (const Slot& slot : layerObj_) {
        if (const KImage* img = slot.img.get()) prefetchBytes(img, sizeof(KImage));
        if (const KMovieClip* mc = slot.mc.get()) {
            // The display part and the members a step reads.
            prefetchBytes(mc, sizeof(KSprite));
            // This relies on the order of declaration in the class: mcObj_ must stand before
            // scaleLink_, with the members a step reads between them. The + 1 takes in scaleLink_
            // itself.
            prefetchRange(&mc->mcObj_, &mc->scaleLink_ + 1);
        }
    }
}

// The callback is simply not called for a missing or non-object frame, and a std::exception it
// throws ends here, so the caller learns of neither.
void KMovieClip::getFrameObject(int frameIndex, const std::function<void(const pf::Value&)>& fun) const {
    if (!frameLayer_ || frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frameLayer_->items().size()) return;
    const pf::Value& content = frameLayer_->items()[static_cast<std::size_t>(frameIndex)];
    if (!content.isObject()) return;
    try {
        fun(content);
    } catch (const std::exception&) {
    }
}

// The scaled move data is kept inside the frame's own "fmo" record, under the scale as text, so
// later calls at that scale reuse it. With x 10, y 4 and a scale of 1.5 the entry "1.5" holds x 15
// and y 6. A later change to x or y does not reach an entry already made.
pf::Value KMovieClip::getScaleMo(const pf::Value& frameObj) const {
    const pf::Object* record = frameObj.objectPtr();
    const pf::Value* found = record ? record->props().find(std::string_view("fmo")) : nullptr;
    if (!found || !found->isObject()) return pf::Value::null();
    const pf::Value& fmo = *found;
    const double s = realScale();
    const pf::Value key(pf::numberToString(s));
    pf::Value cached = fmo.get("scaled").get(key);
    if (cached.isObject()) return cached;
    pf::Value scaled = pf::Value::object({{"x", fmo.get("x").toNumber() * s},
                                          {"y", fmo.get("y").toNumber() * s},
                                          {"moveType", fmo.get("moveType")}});
    if (!fmo.get("scaled").isObject()) fmo.set("scaled", pf::Value::object());
    fmo.get("scaled").set(key, scaled);
    return scaled;
}

// ----- the frame's work -----

void KMovieClip::dispatchSafely(std::string_view type, pf::Value data) {
    // A listener that throws a std::exception does not break off the step that sent the event.
    try {
        dispatchEventWith(type, false, std::move(data));
    } catch (const std::exception&) {
    }
}

// The stages run in a fixed order: area, sounds, effects, script, nested clips, effect clips,
// enter-frame. Listeners and scripts may dispose the clip, hence the repeated isDispose_ checks.
// stepped names the clips the composition has already moved, so that they are passed over here.
void KMovieClip::framePlay(const std::vector<KMovieClip*>& stepped) {
    if (isDispose_) return;
    isModifyWH_ = true;
    // The frame record's members, found in one walk.
    const pf::Value *areaMember = nullptr, *soundMember = nullptr, *effectMember = nullptr;
    if (const pf::Object* record = currFrameObj_.objectPtr())
        for (const auto& [key, value] : record->props()) {
            const std::string_view k = key;
            if (k == "area") areaMember = &value;
            else if (k == "soundObj") soundMember = &value;
            else if (k == "effect") effectMember = &value;
        }
    // Only these flags and the copy of area are used after the event is sent; the member pointers
    // lead into the record, which a listener may change.
    const bool hasSounds = soundMember != nullptr, hasEffects = effectMember != nullptr;
    pf::Value area = areaMember ? *areaMember : pf::Value();
    if (!area.isNullish()) {
        currArea_ = area;
        if (isInSkeleton_) areaMovieClipFlush();
        try {
            dispatchEventWith(EVENT_AREA, false, area);
        } catch (const std::exception& e) {
            Log::debug(std::string("areaErr:") + e.what());
        }
    }
    // The listeners of the area event may have changed the frame record:
    // what it holds now is asked again.
    const bool recordKept = areaMember == nullptr;
    if (isPlaySound_ && (recordKept ? hasSounds : currFrameObj_.has("soundObj"))) playFrameSounds();
    // The clips already stepped in this frame (by the composition, then by
    // the effect pass).
    std::vector<KMovieClip*> steppedByEffects;
    // The caller's list is used as it is; a copy is paid for only when an effect pass has to add
    // to it.
    const std::vector<KMovieClip*>* done = &stepped;
    if (recordKept ? hasEffects : currFrameObj_.has("effect")) {
        steppedByEffects = stepped;
        effectPass(steppedByEffects);
        done = &steppedByEffects;
    }
    if (isDispose_) return;
    runFrameScript();
    if (isDispose_) return;
    // The nested clips of the layers, from the top layer down, and the
    // effect clips inside the clip or following its frames. Most clips
    // have a few: they are held in place, without a list of their own.
    constexpr std::size_t kInline = 8;
    std::shared_ptr<KMovieClip> inlineNested[kInline];
    std::vector<std::shared_ptr<KMovieClip>> moreNested;
    std::size_t nestedCount = 0;
    for (const Slot& slot : layerObj_) {
        if (!slot.mc || slot.mc->parent() != this) continue;
        if (nestedCount < kInline) inlineNested[nestedCount] = slot.mc;
        else moreNested.push_back(slot.mc);
        // Counts both stores. With ten clips, 0 to 7 are held in place and 8 and 9 are
        // moreNested[0] and [1]; the walk below goes from 9 down to 0.
        ++nestedCount;
    }
    for (std::size_t k = nestedCount; k-- > 0;) {
        KMovieClip* mc = k < kInline ? inlineNested[k].get() : moreNested[k - kInline].get();
        // The parent is asked again, since the step of a clip above may have taken this one out.
        if (mc->parent() != this || isMCPlay(*mc)) continue;
        if (std::find(done->begin(), done->end(), mc) != done->end()) continue;
        mc->nextFrame();
    }
    if (!effectClips_.empty()) framePlayEffectClips(*done);
    if (isDispose_) return;
    enterFrameFun();
}

void KMovieClip::framePlayEffectClips(const std::vector<KMovieClip*>& done) {
    std::erase_if(effectClips_, [](const auto& w) { return w.expired(); });
    // A copy is walked, because a step may add effects to effectClips_ or drop them.
    std::vector<std::weak_ptr<KMovieClip>> effects = effectClips_;
    for (const auto& weak : effects) {
        std::shared_ptr<KMovieClip> mc = weak.lock();
        if (!mc || mc->isDispose() || isMCPlay(*mc) || !mc->parent()) continue;
        // An effect placed outside this clip is moved from here only if it follows its parent's
        // frames.
        if (mc->parent() != this && !mc->isSyncParentFrame()) continue;
        if (std::find(done.begin(), done.end(), mc.get()) != done.end()) continue;
        mc->nextFrame();
    }
}

void KMovieClip::playFrameSounds() {
    try {
        std::shared_ptr<pf::Array> entries = currFrameObj_.get("soundObj").asArray();
        if (!entries) return;
        const std::vector<pf::Value> list = entries->items();
        // The walk goes from the last entry to the first, so frameSoundChannel_ ends up with the
        // channel of the earliest entry that was played.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const pf::Value& entry = *it;
            if (!entry.isObject() || entry.has("p")) continue;
            pf::Value lib = libObj_;
            // An entry with a file name takes its sound from that file's library instead of the
            // clip's own; if none is found, the entry is skipped.
            if (entry.has("fileName")) {
                KAssetManager* assets = KAssetManager::instance();
                lib = assets ? assets->getLibObj(entry.get("fileName").toString()) : pf::Value::null();
            }
            pf::Value bytes = lib.isObject() ? lib.get("sObj").get(std::string_view(entry.get("libName").toString()))
                                             : pf::Value::null();
            if (!bytes.asByteArray()) continue;
            const pf::Value v = entry.get("v");
            // A missing "v" counts as full volume: 0.5 with a volumeScale_ of 0.4 plays at 0.2.
            const double volume = (v.isNullish() ? 1 : v.toNumber()) * volumeScale_;
            const pf::Value tg = entry.get("tg");
            const PlaySound::Group group = tg.isNullish() ? PlaySound::Group() : PlaySound::Group(tg.toString());
            auto number = [&](std::string_view key) {
                const pf::Value n = entry.get(key);
                // NaN tells play that the entry does not give this value, which keeps it apart
                // from a given 0.
                return n.isNullish() ? PlaySound::NaN : n.toNumber();
            };
            PlaySound::Channel channel =
                PlaySound::play(bytes.asByteArray(), 0, entry.get("type").toInt32(), volume, group, number("st"),
                                number("et"), number("eIn"), number("eOut"));
            frameSoundChannel_ = channel;
        }
    } catch (const std::exception&) {
    }
}

void KMovieClip::runFrameScript() {
    if (!scriptObj2_.isObject() && !scriptObj2_.isArray()) return;
    pf::Value text = scriptObj2_.get(pf::Value(currFrame_));
    if (!text.isString() || text.toString().empty()) return;
    // The script may release the last owner of the clip, so a reference is held until exeScript
    // returns.
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    scriptHost().exeScript(text.toString(), currFrame_);
}

void KMovieClip::enterFrameFun() {
    const pf::Value index(currFrame_);
    if (!aroundSound_.isNullish()) {
        pf::Value list = aroundSound_.get(index);
        // Util::addAroundSound is a hook that may be unset; the event is then not sent either.
        if (list.isArray() && Util::addAroundSound) {
            try {
                pf::Value self = selfValue();
                Util::addAroundSound(list, self);
                dispatchEventWith(EVENT_ADD_AROUND_SOUND, false, pf::Value::object({{"arr", list}, {"d", self}}));
            } catch (const std::exception&) {
            }
        }
    }
    pf::Value info = getCurrFrameInfo();
    if (!info.isNullish()) dispatchEventWith(EVENT_FRAME_INFO, false, info);
    flushFrameInfo();
    if (isDispose_) return;
    flushBindEffect();
    if (isDispose_) return;
    // Sent last, so its listeners see the frame's info, position and bound effects already
    // handled.
    dispatchEventWith(EVENT_ENTER_FRAME);
}

void KMovieClip::flushFrameInfo() {
    if (mcObj_.isNullish() || frameInfo_.isNullish()) return;
    pf::Value info = getCurrFrameInfo();
    if (!info.isNullish() && info.has("position")) dispatchEventWith(EVENT_POSITION);
    frameMeo();
    if (isDispose_) return;
    std::vector<KMovieClip*> none;
    framePeo(none);
}
