// KDisplacementMapEffect: the scene ripple.
#include "fight/effect/KDisplacementMapEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplacementMapFilter.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/Tween.h"

// The animated filter scales and size factor.
struct KDisplacementMapEffect::Values : pf::Host {
    // Fresh values mean no displacement at the map's natural size, so a ripple starts out
    // invisible and gains strength only as the tween writes sx and sy.
    double sx = 0, sy = 0, s = 1;
    std::string_view className() const override { return "RippleValues"; }
    bool hasProperty(std::string_view n) const override { return n == "sx" || n == "sy" || n == "s"; }
    // Names other than sx and sy fall through to s, here and in the setter, so hasProperty is the
    // only check on a name.
    pf::Value getProperty(std::string_view n) const override { return pf::Value(n == "sx" ? sx : n == "sy" ? sy : s); }
    bool setProperty(std::string_view n, const pf::Value& v) override {
        (n == "sx" ? sx : n == "sy" ? sy : s) = v.toNumber();
        return true;
    }
};

namespace {

// An unset (NaN) power scale counts as 1, which keeps the texture scale in drawMap a real number.
double ps() { return std::isnan(Util::powerScale) ? 1 : Util::powerScale; }

// The engine's clock in ms (what the timer service's getNow reads).
double engineNow() { return Util::timestamp(); }

// The radial map: red, alpha 1 to the middle of the radius, 0 at the rim.
std::shared_ptr<pf::gpu::BitmapData> mapPicture() {
    const int n = static_cast<int>(KDisplacementMapEffect::kMapSize);
    auto bmp = std::make_shared<pf::gpu::BitmapData>(n, n, 0x00000000);
    const double c = n / 2.0, r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The half pixel measures from pixel centres, so the disc is symmetric. d is the
            // distance as a part of the radius: at d = 0.75 the ratio is 191.25, a is about 0.498
            // and the alpha byte is 127.
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / r;
            // Pixels on or past the rim keep the transparent fill the bitmap was made with.
            if (d >= 1) continue;
            const double ratio = d * 255;
            const double a = ratio <= 127 ? 1 : 1 - (ratio - 127) / 128;
            bmp->setPixel32(x, y, (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) | 0xFF0000u);
        }
    return bmp;
}

}  // namespace

// Creates the effect on first use and registers a hook for the engine's restart. The hook compares
// addresses before it uses the raw pointer, so it acts only while this object is still the current
// instance.
KDisplacementMapEffect& KDisplacementMapEffect::getInstance() {
    if (!instance_) {
        instance_ = std::shared_ptr<KDisplacementMapEffect>(new KDisplacementMapEffect());
        KDisplacementMapEffect* self = instance_.get();
        Util::addInstanceManage(self, [self] {
            if (instance_.get() == self) self->dispose();
        });
    }
    return *instance_;
}

// The clock would otherwise go on running a tween whose owner is gone; the tween's callbacks hold
// only weak pointers and would do nothing.
KDisplacementMapEffect::~KDisplacementMapEffect() {
    if (tween_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(tween_.get());
}

void KDisplacementMapEffect::drawMap() {
    // One map serves all ripples. Dividing by the power scale makes it larger in points: at a
    // scale of 2, the 300 pixels cover 600 points.
    if (map_) return;
    // Uploaded again from the picture after a lost context, into the same texture.
    map_ = pf::gpu::Texture::fromBitmapData(mapPicture(), false, 1 / ps());
}

// Has two uses. With a point it starts a new ripple there, replacing a running one; without a
// point it refreshes the map's size and place, as the tween updates and camera events do, and
// starts a tween only if none is running.
void KDisplacementMapEffect::show(std::optional<pf::gpu::Point> p, double ts, double time, double size) {
    KWorld* world = KWorld::instance.get();
    if (!Util::isShowParticle() || !world || world->noShowMapEffect || !world->mosterSp) return;
    // A ripple left on an earlier scene ends first.
    if (filter_ && world_.lock().get() != world) disposeEffect();
    // A show with a point skips the time limit and drops the old tween, so that the test at the
    // end finds none and grows a new one. Refreshes that come too soon return before any texture
    // work.
    const double now = engineNow();
    if (p) {
        time_ = time;
        if (tween_) {
            if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(tween_.get());
            tween_.reset();
        }
    } else if (now - last_ < kReshowMs) {
        return;
    }
    last_ = now;
    if (p) point_ = *p;
    drawMap();
    if (!map_) return;
    // A new ripple starts at size 1; a refresh takes the size the tween has reached.
    s_ = !p && animated_ && values_ ? values_->s : 1;
    // The floor keeps the division below finite. A factor of 10 gives a scale of 0.1, which makes
    // the view ten times as wide as the map.
    const double factor = std::max(s_, 0.01);
    // Each size needs a new view, so the previous one is freed here; the map under it is kept and
    // used again.
    if (view_) view_->dispose();
    view_ = pf::gpu::Texture::fromTexture(map_, std::nullopt, std::nullopt, false, 1 / factor);
    // The filter joins the scene with both scales at 0 and the listeners are added in the same
    // step, so each filter has exactly one set of them. Later shows only swap the map.
    if (!filter_) {
        filter_ = std::make_shared<pf::gpu::DisplacementMapFilter>(view_, pf::gpu::Point{},
                                                                   pf::gpu::DisplacementMapFilter::Red,
                                                                   pf::gpu::DisplacementMapFilter::Red, 0, 0);
        world->addFilter(filter_);
        listen(*world);
    } else {
        filter_->setMap(view_);
    }
    // The map's middle on the point, from the scene's own origin.
    const pf::gpu::Point g = world->mosterSp->localToGlobal(point_);
    const pf::gpu::Point origin = world->localToGlobal({0, 0});
    // Half the view is taken off so the middle stays put while the size changes. For a point 500
    // from the origin, a view 300 wide starts at 350 and one 3000 wide at -1000.
    mapPoint_ = {std::trunc(g.x - origin.x - view_->width() / 2), std::trunc(g.y - origin.y - view_->height() / 2)};
    filter_->setMapPoint(mapPoint_);
    if (!tween_) grow(ts, time, size);
}

// Runs the ripple as two tweens of half the time each: the first raises the scales and the size,
// the second brings the scales back to 0.
void KDisplacementMapEffect::grow(double ts, double time, double size) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) return;
    // Written as a negated test so that NaN is also taken as 1.
    if (!(ts > 0)) ts = 1;
    if (!values_) values_ = std::make_shared<Values>();
    *values_ = Values{};
    animated_ = true;
    // The effect owns the tween and the tween owns its callbacks, so a strong pointer in them
    // would form a cycle.
    std::weak_ptr<KDisplacementMapEffect> self = weak_from_this();
    auto swell = std::make_shared<pf::gpu::Tween>(values_, time * 0.5);
    swell->animate("sx", size);
    // Both axes read the red channel; the opposite sign makes the vertical shift run against the
    // horizontal one. A size of 200 ends the swell at 200 and -200.
    swell->animate("sy", -size);
    swell->animate("s", ts);
    auto update = [self] {
        auto me = self.lock();
        if (!me || !me->filter_) return;
        me->filter_->setScale(me->values_->sx, me->values_->sy);
        // The scales change on every update, but this call replaces the map view only as often as
        // the time limit in show allows.
        me->show();
    };
    swell->setOnUpdate(update);
    swell->setOnComplete([self, update] {
        auto me = self.lock();
        pf::gpu::Juggler* clock = KMovieClip::animationClock();
        if (!me || !clock || !me->filter_) return;
        // s is not animated here, so the ripple fades at its full size and does not shrink.
        auto calm = std::make_shared<pf::gpu::Tween>(me->values_, me->time_ * 0.5);
        calm->animate("sx", 0);
        calm->animate("sy", 0);
        calm->setOnUpdate(update);
        calm->setOnComplete([self] {
            auto me = self.lock();
            if (!me) return;
            // Must be cleared before show runs, because show grows a new ripple only when no tween
            // is set.
            me->tween_.reset();
            if (me->isLoop) {
                // The last update may have refreshed the map a moment ago; without this reset the
                // time limit would swallow the restart.
                me->last_ = -std::numeric_limits<double>::infinity();
                me->show();
            }
            else me->disposeEffect();
        });
        me->tween_ = calm;
        clock->add(calm);
    });
    tween_ = swell;
    clock->add(swell);
}

// Remembers the scene weakly, together with the listener ids that unlisten needs to take these
// same listeners off again.
void KDisplacementMapEffect::listen(KWorld& world) {
    world_ = world.sharedFromThis();
    std::weak_ptr<KDisplacementMapEffect> self = weak_from_this();
    auto again = [self](pf::gpu::Event&) {
        if (auto me = self.lock()) me->show();
    };
    moveId_ = world.addEventListener(KWorld::EVENT_CAMERA_MOVE, again);
    scaleId_ = world.addEventListener(KWorld::EVENT_CAMERA_SCALE, again);
    disposeId_ = world.addEventListener(KWorld::EVENT_DISPOSE, [self](pf::gpu::Event&) {
        if (auto me = self.lock()) me->disposeEffect();
    });
}

void KDisplacementMapEffect::unlisten() {
    if (auto w = world_.lock()) {
        w->removeEventListener(KWorld::EVENT_CAMERA_MOVE, moveId_);
        w->removeEventListener(KWorld::EVENT_CAMERA_SCALE, scaleId_);
        w->removeEventListener(KWorld::EVENT_DISPOSE, disposeId_);
    }
    world_.reset();
}

void KDisplacementMapEffect::disposeEffect() {
    if (tween_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(tween_.get());
    tween_.reset();
    animated_ = false;
    // Locked before unlisten, which clears world_; the filter could not be taken off the scene
    // afterwards.
    auto w = std::static_pointer_cast<KWorld>(world_.lock());
    unlisten();
    if (filter_) {
        // The filter leaves the scene's chain before it is disposed, so the scene never holds a
        // disposed one.
        if (w) w->removeFilter(filter_);
        filter_->dispose();
        filter_.reset();
    }
    if (view_) view_->dispose();
    view_.reset();
}

void KDisplacementMapEffect::dispose() {
    // Resetting instance_ below may drop the last owner; this keeps the object alive until the
    // method returns.
    auto keep = shared_from_this();
    // Runs first because the view is cut from the map and has to go before it.
    disposeEffect();
    if (map_) map_->dispose();
    map_.reset();
    Util::removeInstanceManage(this);
    if (instance_.get() == this) instance_.reset();
}
