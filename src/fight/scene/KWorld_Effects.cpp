// KWorld: scene effects. The full-scene tint and the end of a sprite's
// kill effect.
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KBlendMode.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Quad.h"

void KWorld::fanxiang(bool b, double color, double al, double autoBackTime) {
    KSetTimeout* t = KSetTimeout::instance();
    if (fxTimer_ != 0 && t) t->clearTimeout(fxTimer_);
    fxTimer_ = 0;
    if (!b) {
        if (fxQ_) fxQ_->removeFromParent();
        return;
    }
    if (disposed_ || !floorSp) return;
    if (!fxQ_) {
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
    if (!std::isnan(autoBackTime) && t) {
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        fxTimer_ = t->setTimeout(
            [weak] {
                if (auto w = std::static_pointer_cast<KWorld>(weak.lock())) {
                    w->fxTimer_ = 0;
                    w->fanxiang(false);
                }
            },
            autoBackTime);
    }
}

void KWorld::endKillEffect() {
    if (!killEffect.running) return;
    KillEffect kill = std::move(killEffect);
    killEffect = {};
    if (KSetTimeout* t = KSetTimeout::instance(); t && kill.timer != 0) t->clearTimeout(kill.timer);
    if (disposed_) return;
    // Only the sprites the effect stopped play again.
    for (const auto& w : kill.stopped)
        if (auto s = w.lock(); s && !s->isDisposing()) s->play();
    if (auto s = kill.sprite.lock(); s && s->isFollowCamera && !isStoryCameraScale && std::isnan(delayBackCamera))
        backCamerScale();
    fanxiang(false);
    removeAllFollowCameraDisplay();
    for (auto it = kill.followers.rbegin(); it != kill.followers.rend(); ++it)
        if (auto s = it->lock(); s && !s->isDisposing()) s->follow();
}
