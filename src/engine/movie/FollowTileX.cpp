// FollowTileX: laying tiles behind the owner, the mask and the end fade.
#include "engine/movie/FollowTileX.h"

#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/MovieHelpers.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Tween.h"

// Builds the trail and ties it to its owner. The constructor takes over the effect's place and
// notes the start point, flushMove compares the owner's present x with it to lay tiles and widen
// the mask, and delayDispose leads through a timer and a fade to dispose. A trail without a bind
// point starts that ending when its owner is disposed, through the listener added here; a bound
// one gets no such listener. The listener holds a raw pointer, so dispose and the destructor both
// remove it.
std::shared_ptr<FollowTileX> FollowTileX::create(const std::shared_ptr<KMovieClip>& effect, const pf::Value& p,
                                                 KMovieClip& owner) {
    auto trail = std::make_shared<FollowTileX>(effect, p, owner);
    if (p.get("bind").isNullish()) {
        FollowTileX* raw = trail.get();
        trail->ownerDispose_ =
            owner.addEventListener(KMovieClip::EVENT_MC_DISPOSE, [raw](pf::gpu::Event&) { raw->delayDispose(); });
    }
    return trail;
}

FollowTileX::FollowTileX(const std::shared_ptr<KMovieClip>& effect, const pf::Value& record, KMovieClip& owner)
    : p(record), srcKM(effect), pkm(&owner) {
    pkmRef_ = owner.sharedFromThis();
    maskQ = std::make_shared<pf::gpu::Quad>(1, 1, 0xFF0000);
    // The trail takes over the effect's transform and the effect goes back to identity, so tiles
    // sit in unscaled local units and the scale is not applied twice.
    setTransformationMatrix(effect->pf::gpu::DisplayObject::transformationMatrix());
    effect->transformationMatrix(pf::gpu::Matrix{});
    addChild(effect);
    addW = 0.7 * effect->width();
    wNum = 0;
    maskQ->readjustSize(0, effect->height());
    setMask(maskQ);
    FollowTileX* self = this;
    // The pointer is raw because a constructor cannot hand out a shared one yet, so the callback
    // must be unregistered before the trail dies.
    Util::addTurnStageDispose(this, [self] { self->dispose(); });
    registered_ = true;
    if (record.get("bind").isNullish()) {
        srcX = owner.x();
    } else {
        srcX = bindX();
        // While srcX is NaN, flushMove lays nothing for a bound trail.
        if (!std::isnan(srcX)) {
            pf::Value point = owner.getBindData(record.get("bind").toString());
            pf::gpu::Point at = owner.localToGlobal({point.get("x").toNumber(), point.get("y").toNumber()});
            if (owner.parent()) at = owner.parent()->globalToLocal(at);
            setX(at.x);
            setY(at.y);
        }
    }
}

FollowTileX::~FollowTileX() {
    // Covers a trail dropped without dispose(), which otherwise has cleared both marks already.
    if (registered_) Util::removeTurnStageDispose(this);
    if (!pkmRef_.expired() && ownerDispose_ != pf::gpu::EventListenerId{})
        pkm->removeEventListener(KMovieClip::EVENT_MC_DISPOSE, ownerDispose_);
}

double FollowTileX::bindX() const {
    if (pkmRef_.expired()) return std::numeric_limits<double>::quiet_NaN();
    pf::Value point = pkm->getBindData(p.get("bind").toString());
    if (!point.isObject()) return std::numeric_limits<double>::quiet_NaN();
    pf::gpu::Point at = pkm->localToGlobal({point.get("x").toNumber(), point.get("y").toNumber()});
    if (pkm->parent()) at = pkm->parent()->globalToLocal(at);
    return at.x;
}

void FollowTileX::flushMove() {
    if (isDispose || pkmRef_.expired()) return;
    // Distances are divided by the scale to get local units: 300 moved at scale 2 gives a wNum of
    // 150, and with an addW of 70 the count is 2, so the farthest new tile stands at 140.
    const double sx = std::abs(scaleX());
    if (p.get("bind").isNullish()) {
        wNum = std::abs(pkm->x() - srcX) / sx;
    } else {
        const double x = bindX();
        if (std::isnan(x) || std::isnan(srcX)) return;
        wNum = std::abs(x - srcX) / sx;
    }
    if (!(addW > 0)) return;
    const int count = static_cast<int>(wNum / addW);
    if (count > znum) {
        for (int k = count - znum; k >= 0; --k) {
            std::shared_ptr<KMovieClip> tile = KMovieClip::create(srcKM->libObj(), srcKM->mcName());
            tile->setAlpha(srcKM->alpha());
            tile->setBlendMode(srcKM->blendMode());
            tile->color(srcKM->color());
            tile->setX(addW * (k + znum));
            addChild(tile);
            tiles_.push_back(tile);
        }
        // Never shrinks: when the owner comes back, the tiles stay and the narrower mask hides
        // them.
        znum = count;
    }
    maskQ->readjustSize(wNum, maskQ->localHeight());
    setMask(maskQ);
}

void FollowTileX::delayDispose() {
    if (isDispose) return;
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    delayID = KSetTimeout::getInstance().setTimeout(
        [weak, this] {
            // The weak check must come before a member is read, since the trail may be gone when
            // the timer fires.
            if (weak.expired() || isDispose) return;
            delayID = 0;
            movie::fadeOutAndDispose(weak.lock(), t, 1);
        },
        500);
}

void FollowTileX::dispose() {
    if (isDispose) return;
    // Leaving the parent may drop the last other reference, so this one keeps the trail alive to
    // the end.
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    // Set before the teardown so that a nested call returns at once.
    isDispose = true;
    setMask(nullptr);
    if (maskQ) maskQ->dispose();
    if (delayID != 0 && KSetTimeout::instance()) KSetTimeout::instance()->clearTimeout(delayID);
    delayID = 0;
    if (t) {
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(t.get());
        t.reset();
    }
    if (!pkmRef_.expired() && ownerDispose_ != pf::gpu::EventListenerId{})
        pkm->removeEventListener(KMovieClip::EVENT_MC_DISPOSE, ownerDispose_);
    ownerDispose_ = pf::gpu::EventListenerId{};
    removeFromParent();
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    for (const auto& tile : tiles_) tile->dispose();
    if (srcKM) srcKM->dispose();
    pf::gpu::Sprite::dispose();
}
