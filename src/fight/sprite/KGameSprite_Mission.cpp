// KGameSprite: the mission tip, a marker ("mission2" of the effect library)
// over a sprite that has a mission record with a name. It stands in the
// sprite's layer just above it, follows its moves, faces the other way and
// takes touches for the sprite.
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/media/IcoKMovieClip.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Event.h"

namespace {
constexpr std::string_view kTipSymbol = "mission2";
}

void KGameSprite::setMissionObj(const pf::Value& o) {
    missionObj = o;
    if (disposing_) return;
    if (isGetWorkering()) {
        // Set again shortly after the clip's frame data is ready.
        if (tipWaiting_) return;
        tipWaiting_ = true;
        tipWaitId_ = addEventListener(EVENT_MC_FRAME_GET_WORKER_FIN, [this](pf::gpu::Event&) {
            removeEventListener(EVENT_MC_FRAME_GET_WORKER_FIN, tipWaitId_);
            tipWaiting_ = false;
            if (disposing_) return;
            later(tipTimer_, 10, [this] { setMissionObj(missionObj); });
        });
        return;
    }
    clearMissionTip();
    missionObj = o;
    const pf::Value name = o.isObject() ? o.get("name") : pf::Value();
    if (name.isNullish() || name.toString().empty()) return;
    const pf::Value effect = KAssetManager::getInstance().getLibObj("effect.kmc");
    if (!effect.isObject()) {
        Log::debug("mission tip: no effect library");
        return;
    }
    KMovieClipOptions options;
    options.set_blendMode = true;
    auto tip = IcoKMovieClip::create(effect, std::string(kTipSymbol), 1, options);
    tip->play();
    setFollowTipD(tip);
}

void KGameSprite::setFollowTipD(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!d || disposing_) return;
    if (followTipD.asHost<pf::gpu::DisplayObject>() != d) {
        clearMissionTip();
        followTipD = pf::Value(std::static_pointer_cast<pf::Host>(d));
    }
    placeMissionTip();
}

void KGameSprite::placeMissionTip() {
    auto d = followTipD.asHost<pf::gpu::DisplayObject>();
    pf::gpu::DisplayObjectContainer* layer = parent();
    // Without a parent the tip waits for the sprite's first time on the stage.
    if (!d || !layer || disposing_) return;
    if (KWorld* w = world()) {
        // A touch on the tip is a touch on the sprite.
        std::weak_ptr<pf::gpu::DisplayObject> self = sharedFromThis();
        w->removeTouchDisplay(d.get());
        w->addTouchDisplay(d, pf::Value(pf::Fn::variadic([self](std::span<const pf::Value>) {
                               auto sprite = self.lock();
                               if (auto* gs = dynamic_cast<KGameSprite*>(sprite.get()))
                                   if (KWorld* world = gs->world()) world->touchDisplayFun(gs);
                               return pf::Value();
                           })));
    }
    if (d->parent() != layer || layer->getChildIndex(d.get()) != layer->getChildIndex(this) + 1) {
        d->removeFromParent();
        layer->addChildAt(d, layer->getChildIndex(this) + 1);
    }
    auto follow = [this] {
        auto tip = followTipD.asHost<pf::gpu::DisplayObject>();
        if (!tip || disposing_) return;
        tip->setX(x());
        tip->setY(floorY() - height());
        if (auto* clip = dynamic_cast<KMovieClip*>(tip.get())) {
            if (clip->direction() != -gameDirection_) clip->direction(-gameDirection_);
        }
    };
    if (!tipFollowing_) {
        tipFollowing_ = true;
        tipMoveId_ = addEventListener(EVENT_SPRITE_MOVE_LISTENER, [follow](pf::gpu::Event&) { follow(); });
    }
    follow();
}

void KGameSprite::clearMissionTip() {
    if (tipFollowing_) {
        removeEventListener(EVENT_SPRITE_MOVE_LISTENER, tipMoveId_);
        tipFollowing_ = false;
    }
    auto d = followTipD.asHost<pf::gpu::DisplayObject>();
    followTipD = pf::Value::null();
    if (!d) return;
    try {
        if (KWorld* w = world()) w->removeTouchDisplay(d.get());
        d->removeFromParent();
        if (auto* clip = dynamic_cast<KMovieClip*>(d.get())) clip->dispose();
        else d->dispose();
    } catch (const std::exception& e) {
        Log::debug(std::string("mission tip:") + e.what());
    }
}
