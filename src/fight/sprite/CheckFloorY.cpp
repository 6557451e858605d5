// CheckFloorY: the floor records under a game sprite and its fall.
#include "fight/sprite/CheckFloorY.h"

#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Juggler.h"

namespace {

// The initial speed of a fall, per frame at powerScale 1.
constexpr double kFallSpeed = 30;
// Converts clock seconds to frames, because speed and gravity here are per frame: a step of 0.05 s
// counts as 1.5 frames.
constexpr double kFramesPerSecond = 30;

// A record without a "line" key counts for both walking lines, and a disabled one for neither.
bool concerns(const pf::Value& r, int line) {
    return !r.get("disable").toBoolean() && (!r.has("line") || r.get("line").toInt32() == line);
}

// Edits the record's own array in place and drops every entry that is this sprite; a value that is
// not an array is left alone.
void removeFrom(const pf::Value& list, const KGameSprite* s) {
    if (pf::Array* a = list.arrayPtr())
        std::erase_if(a->items(), [s](const pf::Value& v) { return v.asHost<KGameSprite>().get() == s; });
}

}  // namespace

CheckFloorY::~CheckFloorY() { stopFall(); }

// The sprite pointer is cleared last because leave() still needs it; after that the other methods
// find it null and do nothing.
void CheckFloorY::dispose() {
    stopFall();
    leave();
    sprite_ = nullptr;
}

// The list entry goes before currFloor is cleared, since currFloor is the way to that list.
void CheckFloorY::leave() {
    if (!sprite_) return;
    removeFrom(sprite_->currFloor.get("parr"), sprite_);
    sprite_->currFloor = pf::Value::null();
}

// Scans all area records for those of the sprite's line that span its x, both ends included: with
// x 100 and x2 300, a sprite at 300 still matches. The first floor found wins, and a floor beats a
// hole wherever the two come in the scan. A fall in progress is not interrupted.
void CheckFloorY::check(const pf::Value& except) {
    KGameSprite* s = sprite_;
    KWorld* world = KWorld::instance.get();
    if (!s || !world || falling_ || s->isDisposing()) return;
    const double x = s->x();
    pf::Value floor = pf::Value::null(), hole = pf::Value::null();
    for (const pf::Value& registry : world->areaBorders) {
        const pf::Object* ids = registry.objectPtr();
        if (!ids) continue;
        for (const auto& [id, list] : *ids) {
            const pf::Array* records = list.arrayPtr();
            if (!records) continue;
            for (const pf::Value& r : records->items()) {
                if (r.identity() == except.identity() || !concerns(r, s->line())) continue;
                if (!(r.get("x").toNumber() <= x && x <= r.get("x2").toNumber())) continue;
                if (r.get("isFloor").toBoolean() && floor.isNull()) floor = r;
                else if (r.get("hollow").toBoolean() && hole.isNull()) hole = r;
            }
        }
    }
    if (!floor.isNull()) {
        // Finding the same record again must not enter the sprite in its "parr" list a second
        // time.
        if (floor.identity() != s->currFloor.identity()) {
            leave();
            s->currFloor = floor;
            pf::Value parr = floor.get("parr");
            if (!parr.isArray()) {
                parr = pf::Value::array();
                floor.set("parr", parr);
            }
            parr.asArray()->push(pf::Value(std::static_pointer_cast<pf::Host>(s->sharedFromThis())));
        }
        // Refreshed even on an unchanged record, so the sprite's own steps count: record x 100 and
        // sprite x 130 give 30, and once the record moves to 140, updateX puts the sprite at 170.
        offsetX = x - floor.get("x").toNumber();
        updateY(floor);
        return;
    }
    // With neither floor nor hole the sprite only loses its record; its floor y stays as it was.
    leave();
    if (!hole.isNull()) startFall(hole);
}

void CheckFloorY::fall(const pf::Value& fallObj) {
    // Copied before leave() clears currFloor; otherwise the search could settle on the same record
    // again.
    const pf::Value left = sprite_ ? sprite_->currFloor : pf::Value::null();
    leave();
    check(fallObj.isNullish() ? left : fallObj);
}

void CheckFloorY::updateX(bool) {
    if (!sprite_ || isNoUpdateX || !sprite_->currFloor.isObject()) return;
    const double x = sprite_->currFloor.get("x").toNumber() + offsetX;
    // An unchanged x is not set again, because the sprite's setX can run check() and notifies its
    // move listeners.
    if (x != sprite_->x()) sprite_->setX(x);
}

// A given floorY wins; NaN means the level is read from the record. If that is not a number
// either, the sprite's floor stays put.
void CheckFloorY::updateY(const pf::Value& record, double floorY, bool) {
    if (!sprite_ || !record.isObject()) return;
    double y = floorY;
    if (std::isnan(y))
        y = sprite_->line() == 1 && !record.has("line") ? record.get("y2").toNumber() : record.get("y").toNumber();
    if (!std::isnan(y) && y != sprite_->floorY()) sprite_->setFloorY(y);
}

void CheckFloorY::startFall(const pf::Value& hole) {
    if (falling_ || !sprite_) return;
    falling_ = true;
    sprite_->currFallAO = hole;
    speed_ = kFallSpeed * (std::isnan(Util::powerScale) ? 1 : Util::powerScale);
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->add(std::static_pointer_cast<CheckFloorY>(shared_from_this()));
}

void CheckFloorY::stopFall() {
    if (!falling_) return;
    falling_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

void CheckFloorY::advanceTime(double seconds) {
    KGameSprite* s = sprite_;
    KWorld* world = KWorld::instance.get();
    // The fall takes itself off the clock when its sprite or the world has gone.
    if (!falling_ || !s || !world || s->isDisposing()) {
        stopFall();
        return;
    }
    const double frames = seconds * kFramesPerSecond;
    // Speed grows before the move, so a first step of one frame at powerScale 1 moves the sprite
    // by 30 plus gravity.
    speed_ += world->gravity * frames;
    s->jumpY(s->jumpY() + speed_ * frames);
    const pf::gpu::Rectangle stage = world->getStageRect();
    // The full height is taken off, so with a stage bottom of 600 and a height of 120 the fall
    // goes on until superY passes 720.
    if (s->superY() - s->height() <= stage.y + stage.height) return;
    // Below the scene: the sprite is gone.
    stopFall();
    // Listeners may drop the last other reference, so this one keeps the sprite alive until
    // dispose() returns.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = s->sharedFromThis();
    s->dispatchEventWith(KGameSprite::EVENT_FALL_DIE);
    s->dispatchEventWith(KGameSprite::EVENT_DIE);
    world->dispatchEventWith(KWorld::EVENT_DIE_PERSON, false, pf::Value(std::static_pointer_cast<pf::Host>(keep)));
    s->dispose();
}
