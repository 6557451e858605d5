// The cast shadows of a game sprite near the light-shadow sources.
#include "fight/sprite/ShadowLogic.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/LightShadow.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Texture.h"

namespace {

// Places the shadows one sprite casts for the light-shadow records of its world and makes them
// flicker. flushShadowPosition does the placing: for a source in reach it sets texture, alpha,
// skew and base height, and may call startFlicker. advanceTime then varies the extra height currH
// and passes it through applyHeight, so it relies on a srcH set by an earlier flush. The state
// lives in CastShadow entries, kept in the source's sd map under the sprite's pointer, or in the
// sprite itself for `ums` sources.
double numOr(const pf::Value& o, std::string_view key, double def) {
    const pf::Value v = o.get(key);
    return v.isNumber() ? v.toNumber() : def;
}

// Milliseconds from the timeout clock when there is one, else from the system, compared with
// kFlickerStepMs.
double wallNow() {
    KSetTimeout* t = KSetTimeout::instance();
    return t ? t->getNow() : Util::timestamp();
}

}  // namespace

// The sprite is kept as a plain pointer and used without a null test, so it must outlive this
// object.
ShadowLogic::ShadowLogic(KGameSprite& kg) : kg_(&kg), visible_(kg.visible()) {}

ShadowLogic::~ShadowLogic() = default;

// With dx 3000 and drawn y 300 the angle is about 95.7°, which is raised to 100°; with dx 300 it
// is 135° and stays.
double ShadowLogic::leanAngle(double dx, double drawnY) {
    double a = std::atan2(dx, -drawnY);
    const double min = kMinLeanDeg * std::numbers::pi / 180;
    if (std::abs(a) < min) a = std::signbit(a) ? -min : min;
    return a;
}

// onClock_ changes only when a clock exists, so a call made without one can be repeated later.
// Adding uses shared_from_this, so a shared_ptr must own this object.
void ShadowLogic::clockOn(bool b) {
    if (b == onClock_) return;
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) return;
    onClock_ = b;
    if (b) clock->add(shared_from_this());
    else clock->remove(this);
}

void ShadowLogic::flushShadowPosition() {
    if (disposed_) return;
    KWorld* w = kg_->world();
    std::shared_ptr<pf::gpu::Image> own = kg_->shadowImage();
    if (!w || !own) return;
    const int t = kg_->shadowType;
    if (!(t == 1 || (t == 0 && w->shadowT2))) return;
    // Without sources a type 0 shadow goes back to the plain texture and upright shape; type 1 is
    // left as it is.
    if (w->lightShadowV.empty()) {
        if (t == 0 && own->texture() != w->shadowT) {
            own->setTexture(w->shadowT);
            own->readjustSize();
            own->setAlpha(1);
            own->setScaleY(kg_->shadowImgYScale());
            own->setSkewX(0);
        }
        return;
    }
    if (t == 0 && own->texture() == w->shadowT && w->shadowT2) {
        own->setTexture(w->shadowT2);
        own->readjustSize();
        // The pivot counts in unscaled pixels: width 90 at scale 1.5 gives 60, halved to 30. A
        // scale of 0 is read as 1 to avoid dividing by zero.
        own->setPivotX(static_cast<int>(own->width() / std::abs(own->scaleX() == 0 ? 1 : own->scaleX())) >> 1);
        own->setPivotY(own->texture()->height());
        own->setWidth(kg_->shadowBaseWidth() * kg_->shadowWScale);
    }
    // Undoes what the last pass left on the sprite's own image: the alpha 0 set at the end, or a
    // `ums` source's skew and height.
    own->setAlpha(t == 0 ? 1 : 0.4);
    own->setScaleY(kg_->shadowImgYScale());
    own->setSkewX(0);
    const double sx = kg_->x(), sy = kg_->superY();
    const double h = kg_->height();
    bool cast = false, umsTaken = false;
    double umsD = 0;
    // The copied list keeps the records alive and the iterators valid if the world's list changes
    // during the loop.
    const std::vector<std::shared_ptr<LightShadowRecord>> sources = w->lightShadowV;
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        LightShadowRecord& r = **it;
        const pf::Value& o = r.o;
        if (!r.visible() || o.has("ps")) continue;
        const double D = std::hypot(sx - r.x, sy - r.y);
        const bool ums = o.get("ums").toBoolean();
        CastShadow* e = nullptr;
        if (ums) {
            // `ums` sources share the one own image, so a later one must be nearer to take over:
            // at distances 300, 200, 250 the third is skipped.
            if (umsTaken && !(D < umsD)) continue;
            umsTaken = true;
            umsD = D;
            e = &kg_->ownCastShadow();
            e->si = own;
        } else if (r.sd) {
            auto found = r.sd->find(kg_);
            if (found != r.sd->end()) e = &found->second;
        }
        if (D < r.lr) {
            if (!ums) {
                if (!r.sd) r.sd.emplace();
                if (!e) e = &(*r.sd)[kg_];
            }
            const double strength = numOr(o, "strength", 0.6);
            if (!e->si) {
                e->si = std::make_shared<pf::gpu::Image>(own->texture());
                e->si->setTouchable(false);
                // Marks the image as one made here, so that leaving the source's reach removes it
                // but never the sprite's own image.
                e->isCopy = true;
            } else if (e->si->texture() != own->texture()) {
                e->si->setTexture(own->texture());
                e->si->readjustSize();
            }
            e->si->setVisible(visible_);
            // One key of each pair is enough, as startFlicker uses it for both ends of the range.
            if (!e->flickers() && (o.has("ssmaxs") || o.has("ssmins")) && (o.has("ssrmax") || o.has("ssrmin")))
                startFlicker(*e, r, h);
            if (t == 1) e->si->setColor(0);
            e->si->setPivotX(own->pivotX());
            e->si->setPivotY(own->pivotY());
            e->si->setScaleX(own->scaleX());
            // 0 at the source, near 1 at the edge. With D 150, reach 300, strength 0.6 and height
            // 100, q is 0.5, alpha 0.3 and srcH 115 by the default factors, or -115 with `lp`.
            const double q = D / r.lr;
            e->si->setAlpha((1 - q) * strength);
            const double a = leanAngle(r.x - sx, sy);
            const double low = h * numOr(o, "minHS", 1);
            const double span = h * numOr(o, "maxHS", 1.3) - low;
            const bool lp = o.get("lp").toBoolean();
            e->si->setSkewX(lp ? a : -a);
            e->srcH = lp ? -(low + span * q) : low + span * q;
            applyHeight(*e, r);
            if (!e->si->parent() && w->shadowSp) w->shadowSp->addChild(e->si);
            e->si->setX(sx);
            // With jumpY -100 and q 0.5, an `lp` shadow goes 100 up with the sprite, while another
            // moves 50 down.
            e->si->setY(kg_->floorY() + (lp ? kg_->jumpY() : -kg_->jumpY() * q));
            cast = true;
        } else if (e && e->isCopy && e->si && e->si->parent()) {
            // The entry stays in the map, so coming back into reach shows the same image again.
            e->si->removeFromParent();
        }
    }
    if (cast && !umsTaken) own->setAlpha(0);
}

void ShadowLogic::applyHeight(CastShadow& e, const LightShadowRecord& r) {
    const bool lp = r.o.get("lp").toBoolean();
    // The flicker lengthens the shadow in either direction: with currH 10, 115 becomes 125 and
    // -115 becomes -125.
    const double H = e.flickers() ? (lp ? e.srcH - e.currH : e.srcH + e.currH) : e.srcH;
    // The vertical extent of the skewed image: its y scale is chosen after the skew.
    e.si->setScaleY(1);
    e.si->setHeight(H);
}

void ShadowLogic::startFlicker(CastShadow& e, const LightShadowRecord& r, double h) {
    const pf::Value& o = r.o;
    const bool hasMax = o.has("ssrmax"), hasMin = o.has("ssrmin");
    // For h 100, ssrmax 0.3 and ssrmin 0.1 give maxH 30, minH 10 and randAddH 20. A lone key
    // serves as both, leaving no spread.
    e.maxH = h * numOr(o, hasMax ? "ssrmax" : "ssrmin", 0);
    e.minH = h * numOr(o, hasMin ? "ssrmin" : "ssrmax", 0);
    const double smax = numOr(o, o.has("ssmaxs") ? "ssmaxs" : "ssmins", 1);
    const double smin = numOr(o, o.has("ssmins") ? "ssmins" : "ssmaxs", 1);
    e.randAddS = std::abs(smax - smin);
    e.randAddH = std::abs(e.maxH - e.minH);
    e.currH = 0;
    drawTarget(e, r);
    if (!started_) {
        // Set even while hidden, so that visible(true) knows to join the clock.
        started_ = true;
        if (visible_) clockOn(true);
    }
}

void ShadowLogic::drawTarget(CastShadow& e, const LightShadowRecord& r) {
    const pf::Value& o = r.o;
    const double rnd = Util::getRandom();
    // One random number sets both height and step count. With minH 10, randAddH 20, smin 4,
    // randAddS 2 and rnd 0.5, maxH is 20, sss 5 and moveH 4.
    e.maxH = e.minH + e.randAddH * rnd;
    const double smin = numOr(o, o.has("ssmins") ? "ssmins" : "ssmaxs", 1);
    double sss = smin + e.randAddS * rnd;
    // Catches zero, negative and NaN counts before the division below.
    if (!(sss > 0)) sss = 1;
    // The step count drawn last stays with this scene, not on the movie data.
    if (KWorld* w = kg_->world()) w->lightStartOf(o).set("sss", sss);
    e.moveH = e.maxH / sss;
}

void ShadowLogic::advanceTime(double) {
    if (disposed_) return;
    const double now = wallNow();
    // The tick's own seconds are ignored; a negative lastStep_ means no step has run yet.
    if (lastStep_ >= 0 && now - lastStep_ < kFlickerStepMs) return;
    lastStep_ = now;
    KWorld* w = kg_->world();
    if (!w) return;
    const double sx = kg_->x(), sy = kg_->superY();
    const std::vector<std::shared_ptr<LightShadowRecord>> sources = w->lightShadowV;
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        LightShadowRecord& r = **it;
        if (!r.visible() || !r.sd || !(std::hypot(sx - r.x, sy - r.y) < r.lr)) continue;
        auto found = r.sd->find(kg_);
        if (found == r.sd->end() || !found->second.flickers() || !found->second.si) continue;
        CastShadow& e = found->second;
        // currH climbs by moveH to maxH, then falls to 0: with 20 and 4, five steps each way. A
        // new target is drawn at 0, where the change of maxH does not show.
        if (e.isToSmall) {
            e.currH -= e.moveH;
            if (e.currH <= 0) {
                e.currH = 0;
                e.isToSmall = false;
                if (e.randAddH != 0 || e.randAddS != 0) drawTarget(e, r);
            }
        } else {
            e.currH += e.moveH;
            if (e.currH >= e.maxH) {
                e.currH = e.maxH;
                e.isToSmall = true;
            }
        }
        applyHeight(e, r);
    }
}

void ShadowLogic::visible(bool b) {
    if (b == visible_) return;
    // Kept as well for images made later, which flushShadowPosition shows or hides by it.
    visible_ = b;
    if (KWorld* w = kg_->world())
        for (const auto& r : w->lightShadowV)
            if (r->sd)
                if (auto found = r->sd->find(kg_); found != r->sd->end() && found->second.si)
                    found->second.si->setVisible(b);
    clockOn(b && started_);
}

void ShadowLogic::dispose() {
    disposed_ = true;
    // Clearing started_ keeps a later visible(true) from joining the clock again.
    if (started_) {
        started_ = false;
        clockOn(false);
    }
}
