// ApartLogic: breaking a clip into flying pieces.
#include "fight/sprite/ApartLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"

namespace {

// The layers a piece stops rising at.
bool isResting(const pf::gpu::DisplayObjectContainer* p) {
    // A null parent fails all three casts and so counts as not resting.
    return dynamic_cast<const pf::gpu::Stage*>(p) || dynamic_cast<const KWorldBackground*>(p) ||
           dynamic_cast<const FloorSprite*>(p);
}

// Low draws are raised to 0.3, so every piece gets at least 30 % of the given speed, spin and
// fade.
double draw() { return std::max(Util::getRandom(), 0.3); }

}  // namespace

ApartLogic::ApartLogic(const std::shared_ptr<KMovieClip>& km, double xp, double yp, double floorY,
                       std::vector<std::shared_ptr<pf::gpu::DisplayObject>> apartV, int apartType, int alType,
                       double modifyAL)
    : xp_(xp), yp_(yp), floorY_(floorY), modifyAL_(modifyAL), apartType_(apartType), alType_(alType) {
    // For a missing or disposed clip km_ stays empty and nothing is cut; start then finishes at
    // once.
    if (!km || km->isDispose() || km->isDisposed()) return;
    km_ = km;
    // Measured before cutting, which takes the pictures out of the clip; the fallback floor at the
    // clip's bottom needs it.
    const double height = km->height();
    for (auto it = apartV.rbegin(); it != apartV.rend(); ++it) {
        if (!*it) continue;
        if (auto* clip = dynamic_cast<KMovieClip*>(it->get())) clip->stop();
        cut(*it);
    }
    km->stop();
    cut(km);
    // Must follow the cuts, since the first one sets ps_.
    zl_ = 1.5 * ps_;
    // Any floor other than 0 is kept as given. That includes NaN, with which advanceTime never
    // bounces a piece.
    if (floorY_ != 0) return;
    KWorld* world = KWorld::instance.get();
    if (auto* kg = dynamic_cast<KGameSprite*>(km.get())) {
        floorY_ = kg->floorY();
    } else if (world) {
        floorY_ = world->floor();
    } else if (km->parent() && droot_) {
        const pf::gpu::Point g = km->parent()->localToGlobal({km->x(), km->y() + height});
        floorY_ = droot_->globalToLocal(g).y;
    } else {
        floorY_ = km->y() + height;
    }
    // The floor line is moved from the floor layer's space into that of the layer holding the last
    // piece, as advanceTime compares it with the pieces' own y.
    if (world && world->floorSp && dc_) {
        const pf::gpu::Point g = world->floorSp->localToGlobal({0, floorY_});
        floorY_ = dc_->globalToLocal(g).y;
    }
}

ApartLogic::~ApartLogic() = default;

// Descends to the pictures: a container yields no piece itself, only its children do. A picture
// without a parent is left out.
void ApartLogic::cut(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (auto* box = dynamic_cast<pf::gpu::DisplayObjectContainer*>(d.get())) {
        // Its children leave it as they are cut: the list is taken first.
        const std::vector<std::shared_ptr<pf::gpu::DisplayObject>> children = box->children();
        for (const auto& c : children) cut(c);
        return;
    }
    pf::gpu::DisplayObjectContainer* parent = d->parent();
    if (!parent) return;
    // The piece sits at the picture's middle and the picture is shifted back by the same amount,
    // so nothing moves on screen. A width of 25 gives 12: the piece is at x + 12, the picture at
    // -12 inside it.
    const double w = std::trunc(d->width() / 2), h = std::trunc(d->height() / 2);
    auto piece = std::make_shared<pf::gpu::Sprite>();
    parent->addChild(piece);
    piece->setX(d->x() + w);
    piece->setY(d->y() + h);
    piece->addChild(d);
    d->setX(-w);
    d->setY(-h);
    // Up through the containers to the first resting layer, keeping its
    // place on the screen.
    while (piece->parent() && !isResting(piece->parent())) {
        pf::gpu::DisplayObjectContainer* up = piece->parent();
        pf::gpu::DisplayObjectContainer* grand = up->parent();
        if (!grand) break;
        // Combined before the piece changes parent. A piece at x 10 in a container at x 100 with
        // scale 2 lands at 120 in the grandparent.
        pf::gpu::Matrix m = piece->transformationMatrix();
        m.concat(up->transformationMatrix());
        grand->addChild(piece);
        piece->setTransformationMatrix(m);
    }
    // Done for the first piece only; repeating it would multiply the speeds by ps_ again for every
    // piece.
    if (first_) {
        first_ = false;
        droot_ = piece->parent();
        ps_ = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
        xp_ *= ps_;
        yp_ *= ps_;
    }
    dc_ = piece->parent();
    Piece p;
    p.d = piece;
    const double r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
    p.a = modifyAL_ * r1;
    p.r = rotationNum * r2;
    p.yp = yp_ * r3;
    p.xp = xp_ * r4;
    // Alternates the sides: with equal draws an xp of 4 sends pieces to +4, -4, +4.
    if (apartType_ == 1) {
        p.xp *= dir_;
        dir_ = -dir_;
    }
    // The speed the bounces start from. A piece thrown without vertical speed would not rebound,
    // so it gets an upward one.
    p.spy = p.yp != 0 ? p.yp : -30 * ps_;
    powerArr_.push_back(std::move(p));
}

void ApartLogic::start() {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!km_ || powerArr_.empty() || !clock) {
        // Nothing flies: the logic ends now.
        finish();
        return;
    }
    // shared_from_this needs a shared_ptr that already owns the logic, so this cannot be done in
    // the constructor.
    clock->add(shared_from_this());
}

void ApartLogic::finish() {
    // Makes a second call harmless, including one reached while the clip is being disposed.
    if (done_) return;
    done_ = true;
    for (auto& p : powerArr_) Util::disposeDisplay(p.d);
    powerArr_.clear();
    // Taking the logic off the clock may release its last owner; this reference keeps the object
    // alive until the clip is disposed.
    auto keep = weak_from_this().lock();
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
    if (auto km = std::move(km_)) km->dispose();
}

void ApartLogic::advanceTime(double) {
    if (done_) return;
    // Backwards, so that erasing a faded piece does not skip another. After the erase p is no
    // longer valid, and both paths leave this pass without touching it.
    for (std::size_t i = powerArr_.size(); i-- > 0;) {
        Piece& p = powerArr_[i];
        // Fading begins at the first touch of the floor, or at once with alType 1. With modifyAL
        // 0.05 and a draw of 0.5 a piece loses 0.025 a frame, about 40 frames from full alpha.
        if (p.isAl || alType_ == 1) p.d->setAlpha(p.d->alpha() - p.a);
        if (p.d->alpha() <= 0) {
            Util::disposeDisplay(p.d);
            powerArr_.erase(powerArr_.begin() + static_cast<std::ptrdiff_t>(i));
            if (powerArr_.empty()) {
                finish();
                return;
            }
            continue;
        }
        p.d->setX(p.d->x() + p.xp);
        p.d->setY(p.d->y() + p.yp);
        p.yp += zl_;
        if (!std::isnan(floorY_) && p.d->y() > floorY_) {
            p.isAl = true;
            // Each bounce starts at 95 % of the one before: from -30 the speeds are -28.5, then
            // about -27.1.
            p.yp = p.spy * 0.95;
            p.spy *= 0.95;
        }
        p.d->setRotation(p.d->rotation() + p.r);
    }
}
