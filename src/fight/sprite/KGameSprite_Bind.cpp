// KGameSprite: binding between sprites. A hit or a lasting effect can bind
// a sprite (a net, an ice block, a snare): it drops to the ground, stops
// acting and is held by a bind clip that stands over it, until a timer runs
// out or until the sprite that bound it changes its action. The bind clip
// is a new sprite of a symbol the options name, or the attacking sprite
// itself (a summon that becomes the snare). Also the release of sprites
// stuck together after a label change.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

// The options of the owner's current action (`lp` of its label record), as
// an object: a text is read as an option string.
Value labelOptions(const KGameSprite& owner) {
    const Value lp = owner.labelRecord().get("lp");
    if (lp.isObject()) return lp;
    if (lp.isString() && !lp.toString().empty()) return Util::formatParams(lp);
    return Value::null();
}

bool followsOwner(const KGameSprite* owner) {
    if (!owner) return false;
    const Value lp = labelOptions(*owner);
    return lp.isObject() && lp.has("束缚跟随");
}

// The owner of a bind clip: the sprite that made it (its `prop_user`).
std::shared_ptr<KGameSprite> ownerOf(const KGameSprite& clip) { return clip.prop_user.lock(); }

// Height limits of a new bind clip, in scene pixels (computed once).
const std::pair<double, double>& clipHeightLimits() {
    static const std::pair<double, double> limits{150 * Util::powerScale, 500 * Util::powerScale};
    return limits;
}

}  // namespace

void KGameSprite::bindLogic(const Value& lib, const std::string& mcName, KGameSprite* gs, double bindTime, int type,
                            const Value& property) {
    if (isDisposing() || isDisposed()) return;
    if (ebl_ && !ebl_->checkKeep("束缚免疫").isNullish()) return;
    if (!parent() || isBinding) return;
    if (gs && (gs->isBinding || gs->bindKG_.lock())) return;
    if (type == 1) onTouchFloor();
    if (isDisposing()) return;
    if (std::isnan(bindTime)) bindTime = 5000;

    // The options as passed, with what the bind resolved from them.
    Value record = Value::object();
    if (auto* o = property.objectPtr())
        for (const auto& [key, value] : *o) record.set(std::string_view(key), value);
    record.set("libObj", lib);
    record.set("mcName", Value(mcName));
    record.set("time", Value(bindTime));
    record.set("type", Value(type));

    std::shared_ptr<KGameSprite> clip;
    if (mcName.empty()) {
        if (!gs) return;
        clip = std::static_pointer_cast<KGameSprite>(gs->sharedFromThis());
        clip->bindKG_ = std::static_pointer_cast<KGameSprite>(sharedFromThis());
        if (clip->getIsExistLabel("循环")) {
            clip->_isHoleMovie = false;
            clip->gotoAndPlayLabel("循环");
            clip->isNoEnd = true;
            if (clip->delayDispose > 0)
                if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(clip->delayDispose);
        }
        moveToX(clip->x());
    } else {
        clip = KGameSprite::create(lib, mcName);
        if (!clip->mcObj().isObject()) return;
        clip->maxEffectScale = maxEffectScale;
        clip->volumeScale(volumeScale());
        clip->isCheckBorder = false;
        if (gs) {
            clip->prop_user = std::static_pointer_cast<KGameSprite>(gs->sharedFromThis());
            clip->group(gs->group());
            clip->timeScale(gs->rTimeScale());
        }
        clip->shadowType = -1;
        if (KWorld* w = world()) clip->setWorld(w);
        clip->touchable(false);
        clip->setFloorY(floorY());
        const double standing = std::isnan(waitHeight) ? waitHeightOr() : waitHeight;
        double s = standing;
        if (const Value factor = property.get("s"); !factor.isNullish() && !std::isnan(factor.toNumber()))
            s *= factor.toNumber();
        const double clipW = clip->width();
        if (clipW > 0 && s > 0) {
            double sc = s / clipW;
            clip->scale(sc);
            const auto& [low, high] = clipHeightLimits();
            const double h = clip->height();
            if (h > 0 && h < low) sc *= low / h;
            else if (h > high) sc *= high / h;
            clip->scale(sc);
        }
        if (!clip->getIsExistLabel("初始化") && clip->getIsExistLabel("开始")) clip->gotoAndPlayLabel("开始");
        else if (clip->getIsExistLabel("循环")) clip->gotoAndPlayLabel("循环");
        else clip->play();
        if (gameDirection() == -1) clip->turnDirection(true);
        if (auto* p = parent()) {
            p->addChild(clip);
            clip->setX(x());
        }
    }
    bindKG_ = clip;

    if (!isUnderAttack()) {
        _isHoleMovie = false;
        gotoAndPlayLabel(getIsExistLabel("击落") ? "击落" : "击倒落地");
        fallFun();
    }
    stop();
    if (isFly() && type != 1) {
        isBindFly = true;
        if (kml) kml->play();
    }
    bindProperty = property.isObject() && !property.get("属性").isNullish()
                       ? std::optional<std::string>(property.get("属性").toString())
                       : std::nullopt;
    bindObj = record;
    isBinding = true;
    bindType = type;
    bindDisplay(clip);

    std::shared_ptr<KGameSprite> owner = ownerOf(*clip);
    if (followsOwner(owner.get())) {
        owner->isBinded = true;
        bindWatched_ = owner;
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        bindWatchId_ = owner->addEventListener(EVENT_GOTOANDPLAYLABEL, [weak](pf::gpu::Event&) {
            if (auto self = std::static_pointer_cast<KGameSprite>(weak.lock()); self && !self->isDisposing())
                self->bindOwnerChanged();
        });
        return;
    }
    later(unbindTimer_, bindTime, [this] { unBind(); });
    clip->delayDispose = unbindTimer_;
}

void KGameSprite::bindOwnerChanged() {
    if (auto owner = bindWatched_.lock()) {
        owner->isBinded = false;
        owner->removeEventListener(EVENT_GOTOANDPLAYLABEL, bindWatchId_);
    }
    bindWatched_.reset();
    unBind();
}

void KGameSprite::unBind() {
    if (!isBinding) return;
    isBinding = false;
    isBindFly = false;
    bindObj = Value::null();
    bindProperty.reset();
    cancelTimer(unbindTimer_);
    if (auto watched = bindWatched_.lock()) watched->removeEventListener(EVENT_GOTOANDPLAYLABEL, bindWatchId_);
    std::shared_ptr<KGameSprite> clip = bindKG_.lock();
    bindKG_.reset();
    if (clip) {
        removeBindDisplay(clip.get());
        if (clip->bindKG_.lock().get() == this) clip->bindKG_.reset();
        const std::string endLabel = clip->getIsExistLabel("销毁") ? "销毁"
                                     : clip->getIsExistLabel("结束") ? "结束"
                                                                    : std::string();
        if (clip->isDisposing() || clip->isDisposed()) {
        } else if (endLabel.empty()) {
            clip->dispose();
        } else {
            clip->isNoEnd = false;
            clip->_isHoleMovie = false;
            clip->gotoAndPlayLabel(endLabel);
            // Disposed at the end of its end label.
            auto once = std::make_shared<pf::gpu::EventListenerId>();
            std::weak_ptr<pf::gpu::DisplayObject> weakClip = clip;
            *once = clip->addEventListener(EVENT_FRAME_COMPLETE, [weakClip, once, endLabel](pf::gpu::Event& e) {
                auto c = std::static_pointer_cast<KGameSprite>(weakClip.lock());
                if (!c || e.data().toString() != endLabel) return;
                c->removeEventListener(EVENT_FRAME_COMPLETE, *once);
                if (!c->isDisposing()) c->dispose();
            });
        }
        std::shared_ptr<KGameSprite> owner = ownerOf(*clip);
        if (owner && owner->isBinded && followsOwner(owner.get())) {
            const Value next = labelOptions(*owner).get("束缚跟随");
            const std::string text = next.isNullish() ? std::string() : next.toString();
            owner->_isHoleMovie = false;
            owner->isBinded = false;
            if (!text.empty()) owner->gotoAndPlayLabel(text);
            else if (owner->defaultWait) owner->gotoAndPlayLabel(*owner->defaultWait);
        }
    }
    bindWatched_.reset();
    if (!isDisposing()) play();
}

void KGameSprite::cancelPastFun() {
    if (!isCancelPast) return;
    cancelPast();
    if (auto stuck = pastArr.asArray()) {
        const std::vector<Value> held = stuck->items();
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            if (auto s = it->asHost<KGameSprite>()) s->cancelPast();
    }
    pastArr = Value::array();
}
