// JumpLineLogic: the lane jump; see the header.
#include "fight/sprite/JumpLineLogic.h"

#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

// The timer, the touch-floor listener and the tween callbacks all hold a raw pointer to this
// object, so they must end with it.
JumpLineLogic::~JumpLineLogic() { dispose(); }

void JumpLineLogic::dispose() {
    stopFallWatch();
    if (!tween_) return;
    // The clock shares ownership of the tween, so dropping tween_ alone would leave it running.
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(tween_.get());
    tween_.reset();
}

// ----- the fall watch of a jump that ends in the air -----

void JumpLineLogic::startFallWatch() {
    KSetTimeout* timers = KSetTimeout::instance();
    if (!timers || !bp_) return;
    // The height at the start is the first value to compare with, so a sprite that does not move
    // at all falls on the first tick.
    parentY_ = bp_->superY();
    touchFloorId_ = bp_->addEventListener(KGameSprite::EVENT_TOUCH_FLOOR, [this](pf::gpu::Event&) { stopFallWatch(); });
    checkFallInterval_ = timers->setInterval([this] { fallWatch(); }, kFallWatchMs);
}

// Compares the drawn y with that of the previous tick: 400, then 380, then 380 again means the
// sprite hangs, and it is made to fall. The watch goes on after that until the sprite touches the
// floor or its jumpY is 0.
void JumpLineLogic::fallWatch() {
    KGameSprite& bp = *bp_;
    if (bp.isDisposing() || bp.jumpY() == 0) {
        stopFallWatch();
        return;
    }
    if (bp.superY() == parentY_) {
        bp.checkFallAction();
        bp.fallFun();
    } else {
        parentY_ = bp.superY();
    }
}

// Clears both ids, so it can be called again at no cost, also from its own timer or listener.
void JumpLineLogic::stopFallWatch() {
    if (checkFallInterval_ != 0)
        if (KSetTimeout* timers = KSetTimeout::instance()) timers->clearInterval(checkFallInterval_);
    checkFallInterval_ = 0;
    if (touchFloorId_ != pf::gpu::EventListenerId{} && bp_) bp_->removeEventListener(KGameSprite::EVENT_TOUCH_FLOOR, touchFloorId_);
    touchFloorId_ = {};
}

void JumpLineLogic::jump(int type) {
    KWorld* w = bp_ ? bp_->world() : nullptr;
    if (!w || !w->isJumpLine) return;
    // A jump still running is cancelled, not ended twice.
    dispose();
    ++jumps;
    KGameSprite& bp = *bp_;
    bp.isJumpLineing = true;
    jumpType = type;
    auto* layer = bp.parent();
    const bool front = w->mosterSp && layer == w->mosterSp.get();
    if (front) {
        targetScale = jumpTargetScale;
        toLine = 2;
        targetY = w->line2;
        // Index 0 is drawn first, behind the layer's other children; the other direction uses the
        // last index, in front of them.
        if (layer) layer->setChildIndex(&bp, 0);
    } else {
        targetScale = 1;
        toLine = 1;
        targetY = w->line1;
        if (layer) layer->setChildIndex(&bp, static_cast<int>(layer->numChildren()) - 1);
    }
    bp.currType = 3;
    // Type 0 keeps the current action. Otherwise a flier takes its hover label and the rest walk,
    // or run if they have no walk; a label already playing is not restarted.
    if (type != 0) {
        const auto cur = bp.getCurrLabel();
        if (bp.isFly()) {
            if (bp.getIsExistLabel("飞待机") && cur != "飞待机") bp.gotoAndPlayLabel("飞待机");
        } else if (bp.getIsExistLabel("走")) {
            if (cur != "走") bp.gotoAndPlayLabel("走");
        } else if (bp.getIsExistLabel("跑") && cur != "跑") {
            bp.gotoAndPlayLabel("跑");
        }
    }
    // Untouchable until the end (a label entered above may have reset it).
    bp.currType = 3;
    double seconds = kJumpSeconds;
    if (const pf::Value t = bp.getCurrFrameInfo().get("跳界时间"); t.isNumber() && !std::isnan(t.toNumber()))
        seconds = t.toNumber();
    const double scale = bp.timeScale();
    // A faster sprite jumps faster: 0.5 s at time scale 2 becomes 0.25 s. A zero, negative or NaN
    // scale leaves the time alone.
    if (scale > 0 && !std::isnan(scale)) seconds /= scale;
    // On a floor record the target is that record's edge for the new line, not the scene's line.
    if (bp.currFloor.isObject())
        targetY = toLine == 1 ? bp.currFloor.get("y2").toNumber() : bp.currFloor.get("y").toNumber();
    if (!bp.isFly()) bp.parentAddJumpYNum = 0;
    // Start values are fixed here while the targets are read at each step. From y 500 to 400 and
    // scale 1 to 0.85, progress 0.25 gives 475 and 0.9625.
    const double fromY = bp.y(), fromScale = bp.jScale();
    tween_ = std::make_shared<pf::gpu::Tween>(nullptr, seconds);
    KGameSprite* sprite = bp_;
    // A raw pointer, because a shared one inside the tween's own callback would keep the tween
    // alive for good.
    pf::gpu::Tween* tw = tween_.get();
    tween_->setOnUpdate([this, sprite, tw, fromY, fromScale] {
        const double p = tw->progress();
        sprite->setY(fromY + (targetY - fromY) * p);
        sprite->jScale(fromScale + (targetScale - fromScale) * p);
        sprite->flushShadowImg();
        sprite->checkMoveFloor();
    });
    tween_->setOnComplete([this] { end(); });
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->add(tween_);
    // Saved after the label change above, so end() compares with the label the jump really plays.
    srcIsHold_ = bp._isHoleMovie;
    srcLabel_ = bp.getCurrLabel();
    bp._isHoleMovie = true;
    srcCheckBorder_ = bp.isCheckBorder;
    bp.isCheckBorder = false;
}

void JumpLineLogic::end() {
    // The clock lets go of the tween after this call.
    tween_.reset();
    KGameSprite& bp = *bp_;
    bp.isNoCheckFloor = false;
    // Border checks switched on again during the jump stay on; otherwise the saved setting
    // returns.
    if (!bp.isCheckBorder) bp.isCheckBorder = srcCheckBorder_;
    bp.jScale(targetScale);
    bp.currType = 0;
    // A label entered during the jump keeps its own hold flag; the saved one belongs to the old
    // label.
    if (bp.getCurrLabel() == srcLabel_) bp._isHoleMovie = srcIsHold_;
    bp.isJumpLineing = false;
    // Keeps the sprite alive if a listener of the end events lets go of it.
    std::shared_ptr<pf::gpu::DisplayObject> keep = bp.sharedFromThis();
    if (KWorld* w = bp.world()) w->dispatchEventWith(KWorld::EVENT_JUMPLINE_END, false, pf::Value(std::static_pointer_cast<pf::Host>(keep)));
    bp.dispatchEventWith(KGameSprite::EVENT_JUMPLINE_END);
    // A failed line change must not stop the landing below.
    try {
        bp.line(toLine);
    } catch (const std::exception&) {
    }
    // A sprite in its hover label skips the landing. One that does not fly is put on the floor and
    // plays the first label it has: its own f_label, then the two landing labels, or else it
    // waits. A flier in another label gets the fall watch.
    if (bp.getCurrLabel() != "飞待机") {
        if (!bp.isFly()) {
            bp.jumpY(0);
            const std::optional<std::string> landing = bp.f_label();
            if (landing && !landing->empty()) bp.gotoAndPlayLabel(*landing);
            else if (bp.getIsExistLabel("落地")) bp.gotoAndPlayLabel("落地");
            else if (bp.getIsExistLabel("跳落地")) bp.gotoAndPlayLabel("跳落地");
            else {
                bp.checkBorder();
                bp.wait();
            }
        } else {
            startFallWatch();
        }
    }
    // The events or the landing label may have disposed the sprite.
    if (bp.isDisposing()) return;
    bp.checkBorder();
    // Riders change lanes with the sprite they stand on.
    const int line = toLine;
    bp.checkMoveFloor(pf::Value(pf::Fn(
        [line](std::span<const pf::Value> args) {
            if (auto rider = args.empty() ? nullptr : args[0].asHost<KGameSprite>()) rider->line(line);
            return pf::Value();
        },
        1)));
    // Comes after the line change, because floor records are matched by the sprite's line.
    if (bp.cfy && !bp.isDisposing()) bp.cfy->check();
}
