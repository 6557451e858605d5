// KWorld: scene effects. The full-scene tint and the end of a sprite's
// kill effect.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/movie/KBlendMode.h"
#include "engine/movie/SoundWave.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorldContent.h"
#include "platform/gpu/GpuRuntime.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Quad.h"

// Shows or takes away one tint quad on the floor layer. Whichever way it is called, the pending
// automatic return is cancelled first; otherwise the timer of an earlier tint would take down a
// later one too soon.
void KWorld::fanxiang(bool b, double color, double al, double autoBackTime) {
    KSetTimeout* t = KSetTimeout::instance();
    if (fxTimer_ != 0 && t) t->clearTimeout(fxTimer_);
    fxTimer_ = 0;
    if (!b) {
        // The quad is detached but stays in fxQ_, so the next tint reuses its size and blend mode
        // and sets just colour and alpha.
        if (fxQ_) fxQ_->removeFromParent();
        return;
    }
    if (disposed_ || !floorSp) return;
    if (!fxQ_) {
        // The quad sticks out past the stage by this margin on each side, so a moved or shaken
        // floor layer does not bare an edge. With powerScale 2 the margin is 1000, and a stage
        // 1200 wide gets a quad 3200 wide that starts 1000 to its left. It is measured once, when
        // the quad is made.
        overNum_ = 500 * (std::isnan(Util::powerScale) ? 1 : Util::powerScale);
        const pf::gpu::Rectangle r = getStageRect();
        fxQ_ = std::make_shared<pf::gpu::Quad>(r.width + 2 * overNum_, r.height + 2 * overNum_, 0xFFFFFF);
        fxQ_->setBlendMode(std::string(KBlendMode::K_AIDA));
        fxQ_->setX(r.x - overNum_);
        fxQ_->setY(r.y - overNum_);
        fxQ_->setTouchable(false);
    }
    fxQ_->setColor(Util::skewtype == "hexie" ? 0 : static_cast<std::uint32_t>(color));
    fxQ_->setAlpha(al);
    if (fxQ_->parent() != floorSp.get()) floorSp->addChild(fxQ_);
    // A NaN time means no automatic return: the tint stays until fanxiang(false) is called.
    if (!std::isnan(autoBackTime) && t) {
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        fxTimer_ = t->setTimeout(
            [weak] {
                if (auto w = std::static_pointer_cast<KWorld>(weak.lock())) {
                    // Zeroed before the call, so fanxiang(false) does not try to clear the timer
                    // that is firing now.
                    w->fxTimer_ = 0;
                    w->fanxiang(false);
                }
            },
            autoBackTime);
    }
}

// Undoes a kill effect in order: the timer, the stopped sprites, the zoom, the tint, and last the
// camera's followers. A disposed scene stops after the timer, as there is nothing left to restore.
void KWorld::endKillEffect() {
    if (!killEffect.running) return;
    // The state is moved out and reset before anything else runs, so a call below that leads back
    // here finds running false and returns.
    KillEffect kill = std::move(killEffect);
    killEffect = {};
    if (KSetTimeout* t = KSetTimeout::instance(); t && kill.timer != 0) t->clearTimeout(kill.timer);
    if (disposed_) return;
    // Only the sprites the effect stopped play again.
    for (const auto& w : kill.stopped)
        if (auto s = w.lock(); s && !s->isDisposing()) s->play();
    // The camera zooms back only while the sprite still lives and is followed, no story holds the
    // scale, and delayBackCamera is NaN, that is, no delay is set for the return.
    if (auto s = kill.sprite.lock(); s && s->isFollowCamera && !isStoryCameraScale && std::isnan(delayBackCamera))
        backCamerScale();
    fanxiang(false);
    // The follow list is emptied before the saved followers call follow(); in the other order,
    // whatever they add to it would be wiped at once.
    removeAllFollowCameraDisplay();
    for (auto it = kill.followers.rbegin(); it != kill.followers.rend(); ++it)
        if (auto s = it->lock(); s && !s->isDisposing()) s->follow();
}

// ----- projectiles -----

void KWorld::addProp(const std::shared_ptr<KGameSprite>& prop) {
    if (!prop || disposed_) return;
    // A projectile is kept once however often it is added, so removeProp() leaves no second entry
    // behind.
    if (std::find(props.begin(), props.end(), prop) == props.end()) props.push_back(prop);
}

void KWorld::removeProp(const KGameSprite* prop) {
    std::erase_if(props, [prop](const std::shared_ptr<KGameSprite>& p) { return p.get() == prop; });
}

// ----- shake -----

double KWorld::currShakePowerNum() const {
    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    // Turns the amplitude back into the strength before scaling, the reverse of the default in
    // shake(). With powerScale 2 and bgScale_ 0.5 the default amplitude is 5 * 2 / 0.5 = 20, and
    // 20 * 0.5 / 2 gives 5 again.
    return shakeTimer_ == 0 && shakeNum_ <= 0 ? 0 : shakeAmp_ * bgScale_ / ps;
}

// Adds num to the shakes still to come and starts the chain of steps if none is pending. A running
// chain is not restarted; its next step picks up the new amplitude, interval and type.
void KWorld::shake(double num, double timeScale, double sp, double s, int shakeType) {
    if (noShake || disposed_) return;
    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    const double scale = bgScale_ > 0 ? bgScale_ : 1;
    // A strength of 0 or NaN takes the default, which grows as the background scale shrinks. A
    // given strength is used as it is.
    shakeAmp_ = std::isnan(sp) || sp == 0 ? 5 * ps / scale : sp;
    // Calls add up but stop at 20: with 15 left, a call for 10 gives 20, not 25.
    shakeNum_ = std::min(20.0, shakeNum_ + (std::isnan(num) ? 0 : num));
    // The interval is 30 divided by timeScale, so 2 gives 15. Zero, negative and NaN scales count
    // as 1, which also keeps the division away from zero.
    shakeStepMs_ = 30 / (timeScale > 0 ? timeScale : 1);
    shakeType_ = shakeType;
    shakeFirst_ = true;
    // Starting a second chain while a step is pending would run the phases twice as fast, so only
    // an idle scene takes its first step here.
    if (shakeTimer_ == 0) {
        shakePhase_ = 0;
        shakeStep();
    }
    shakeNotify();
    if (!std::isnan(s) && s != 1) shakeScale(s);
    caveDust();
}

void KWorld::shakeOffset(double offset) {
    for (auto* floor : {mosterSp.get(), mosterSp2.get(), floorSp.get(), shadowSp.get()})
        if (floor) floor->shakeY(offset);
    if (bgSp) bgSp->shakeY(offset);
    // Type 1 also moves the whole content holder, on top of the layers' own offsets.
    if (shakeType_ == 1 && kwc) kwc->shakeY(offset);
}

// Alternates between an offset and a return to 0, then schedules itself. The count drops after
// each return and the chain ends below zero, so a count of 2 gives three offsets (2, 1, 0). It can
// end only on a return, which leaves the layers at rest.
void KWorld::shakeStep() {
    shakeTimer_ = 0;
    if (disposed_) return;
    if (shakePhase_ == 0) {
        // An offset step, up or down by turns; the first after a call is
        // one and a half times as strong.
        const double sign = (static_cast<int>(shakeNum_) % 2 == 0) ? 1 : -1;
        shakeOffset(sign * shakeAmp_ * (shakeFirst_ ? 1.5 : 1));
        shakeFirst_ = false;
        shakePhase_ = 1;
    } else {
        shakeOffset(0);
        shakePhase_ = 0;
        // Dropping the count by one also flips its parity, from which the next offset takes its
        // direction.
        shakeNum_ -= 1;
        if (shakeNum_ < 0) {
            // The count is put back to 0, so the next shake() does not start from -1, and
            // currShakePowerNum() reads 0 with no timer pending.
            shakeNum_ = 0;
            return;
        }
    }
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    if (KSetTimeout* t = KSetTimeout::instance())
        shakeTimer_ = t->setTimeout(
            [weak] {
                if (auto w = std::static_pointer_cast<KWorld>(weak.lock())) w->shakeStep();
            },
            shakeStepMs_);
}

void KWorld::shakeScale(double scale, double time) {
    for (auto* group : {bgSp.get(), fBgSp.get(), mBgSp.get(), bBgSp.get(), lfBgSp.get()})
        if (group) group->setScale(scale, time);
    for (auto* layer : {floorSp.get(), shadowSp.get()})
        if (layer) layer->setScale(scale, time);
}

// ----- the sound wave -----

void KWorld::soundWave(const pf::Value& p, double time, double scale, double option) {
    if (noShowSoundWave || disposed_) return;
    // One wave at a time: the former one is removed at once, without its closing out() step.
    if (sw_) {
        sw_->removeFromParent();
        sw_->dispose();
        sw_.reset();
    }
    auto wave = SoundWave::create(sharedFromThis(), p.get("x").toNumber(), p.get("y").toNumber(), scale, option);
    if (!wave) return;
    sw_ = wave;
    pf::Runtime& rt = Util::runtime();
    // Without this, the close timer of the replaced wave would end the new one early.
    if (closeSID_) rt.cancelTimer(*closeSID_);
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    closeSID_ = rt.setTimeout(time, [weak] {
        if (auto w = std::static_pointer_cast<KWorld>(weak.lock())) w->endSoundWave();
    });
    addChild(wave);
    // The flag records that this scene stopped the display. A second wave during the stop leaves
    // it set, and endSoundWave() restarts the display only if it was set here.
    if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current(); gpu && gpu->isStarted() && !waveStoppedDisplay_) {
        gpu->stop();
        waveStoppedDisplay_ = true;
    }
}

// Starts the wave's closing and lets the display run again. sw_ is not cleared here, so the next
// soundWave() can still detach and dispose the old wave.
void KWorld::endSoundWave() {
    closeSID_.reset();
    if (auto wave = std::dynamic_pointer_cast<SoundWave>(sw_)) {
        wave->setAlpha(0.5);
        wave->out();
    }
    if (waveStoppedDisplay_) {
        waveStoppedDisplay_ = false;
        if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) gpu->start();
    }
}

// ----- the stage tip -----

void KWorld::showStageTip() {
    if (disposed_ || KAssetManager::getInstance().getMCObject(libObj, "StageTip").isNullish()) return;
    KMovieClipOptions options;
    options.set_libScale = NaN;
    auto tip = KMovieClip::create(libObj, "StageTip", 1, options);
    if (!tip) return;
    tip->setX(std::floor(_w / 2));
    tip->setY(std::floor(_h / 2));
    addChild(tip);
    KMovieClip* raw = tip.get();
    // The listener must remove itself but gets its id only after it has been added, so the id
    // lives in a shared holder that is filled in afterwards. The tip is captured as a raw pointer,
    // since a shared one stored in its own listener would keep it alive.
    auto once = std::make_shared<pf::gpu::EventListenerId>();
    *once = tip->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, [raw, once](pf::gpu::Event&) {
        raw->removeEventListener(KMovieClip::EVENT_FRAME_COMPLETE, *once);
        raw->removeFromParent();
        raw->dispose();
    });
    tip->play();
}
