// KMoveLogic: starts, scaling, the fixed and the time-based step, landing,
// homing and offsets, and the script face.
#include "fight/sprite/KMoveLogic.h"

#include <numbers>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Object.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/Juggler.h"

namespace {


// A key that is there but holds null counts as absent.
bool present(const pf::Value& o, std::string_view key) {
    return o.isObject() && o.has(key) && !o.get(key).isNullish();
}

double numberOr(const pf::Value& o, std::string_view key, double def) {
    if (!present(o, key)) return def;
    const double v = o.get(key).toNumber();
    return std::isnan(v) ? def : v;
}

// NaN compares unequal to 0, so without the first test an unset value would pass as a real speed.
bool nonZero(double v) { return !std::isnan(v) && v != 0; }

}  // namespace

// kgs is a plain pointer that dispose clears. autoLen takes the power scale as it stands at
// construction and sets the speed of homing moves.
KMoveLogic::KMoveLogic(KGameSprite* sprite) : autoLen(1500 * Util::powerScale), kgs(sprite) {}

KMoveLogic::~KMoveLogic() = default;

bool KMoveLogic::isOnClock() const {
    pf::gpu::Juggler* c = KMovieClip::animationClock();
    return c && c->contains(this);
}

// ----- starting a move -----

void KMoveLogic::setMovie(double xp_, double yp_, double gravity_, double force_, double cameraTime,
                          bool autoRotation_, const pf::Value& op_) {
    // Starts a new move and replaces the running one: limits from the sprite come first, then the
    // options and the homing target, then the source values, the scales and the clock.
    if (isDispose || !kgs) return;
    const double ps = Util::powerScale;
    // A sprite in flight ignores the caller's friction.
    if (kgs->isFly()) force_ = 1 * ps;
    if (kgs->isNoMoveX) xp_ = 0;
    op = op_.isObject() ? op_ : pf::Value::null();
    ax = ay = aax = aay = 0;
    srcR = kgs->rotation();
    // NaN stands for "not set" here. Without the reset, the target or turn rate of the last move
    // would leak into this one.
    targetX = NaN;
    targetJscale = NaN;
    fr = NaN;
    // Each homing move measures its own approach.
    ptlen = NaN;
    // Taken before homing raises xp_ to its minimum. It lets stopMove and stopMoveX return early
    // on a sprite already at rest.
    isStopMove = xp_ == 0 && yp_ == 0;
    if (op.isObject()) {
        // A missing AI or a value that fails to convert drops the options but not the move.
        // Accelerations read before the throw stay in force.
        try {
            if (present(op, "ax")) ax = op.get("ax").toNumber();
            if (present(op, "ay")) ay = op.get("ay").toNumber();
            const pf::Value curves = op.get("op");
            if (present(curves, "x加速度曲线")) aax = curves.get("x加速度曲线").toNumber() * ps;
            if (present(curves, "y加速度曲线")) aay = curves.get("y加速度曲线").toNumber() * ps;
            if (present(op, "fr")) fr = op.get("fr").toNumber();
            // The key alone asks for homing, even with a null value, unlike the options above.
            if (op.has("ap")) chooseTarget();
        } catch (const std::exception&) {
            op = pf::Value::null();
        }
    }
    // A homing move gets a speed of at least 0.1: 8 becomes 10, while 0 or a negative speed
    // becomes 0.1.
    if (!std::isnan(targetX)) {
        double dist = std::abs(kgs->x() - targetX);
        if (present(op, "minLen")) dist = std::max(dist, op.get("minLen").toNumber());
        // dist / ((20 ps / xp × 60) × (dist / autoLen)) reduces to
        // 1.25 × xp for every distance, 0 included.
        xp_ = std::max(0.1, xp_ > 0 ? xp_ * autoLen / (1200 * ps) : 0.0);
        // step turns the sprite from srcR towards this angle as the distance shrinks from lenX to
        // 0.
        maxR = std::abs(kgs->rotation()) + 0.4 * std::numbers::pi;
        lenX = dist;
    }
    camera_time = cameraTime;
    autoRotation = autoRotation_;
    isUP = yp_ < 0;
    // NaN is how setMoveObj passes a missing value: gravity then becomes 0 and friction one power
    // unit.
    if (std::isnan(gravity_)) gravity_ = 0;
    if (std::isnan(force_)) force_ = 1 * ps;
    // The src fields keep the unscaled values, while the working fields are scaled by applyScale.
    srcXP = xp = xp_;
    srcYP = yp = yp_;
    srcGravity = gravity = gravity_;
    srcForce = force = force_;
    // The speeds were just set unscaled, so the scale they carry is 1. An old value here would
    // make applyScale divide by a scale they do not have. With a time scale of 0.5, an xp of 6
    // becomes 3.
    _pscale = 1;
    applyScale();
    if (xp == 0 && yp == 0 && ax == 0 && ay == 0) stop();
    else if (kgs->isPlay() || kgs->isLoopStop()) play();
    // Listeners get the speeds after homing and the sprite's limits but before time and world
    // scale.
    pf::Value args = pf::Value::array({xp_, yp_, gravity_, force_, cameraTime, autoRotation_, op_});
    dispatchEventWith(EVENT_MOVIE, false, args);
}

// Sets targetX, and targetJscale when the target stands under another parent. A projectile asks
// the AI of its user. No AI throws, which setMovie catches; no target leaves targetX NaN, so the
// move flies plainly.
void KMoveLogic::chooseTarget() {
    std::shared_ptr<KGameSprite> owner = kgs->prop_user.lock();
    KGameSprite* shooter = owner ? owner.get() : kgs;
    const pf::Value ai = shooter->getAi();
    auto host = ai.asHost();
    if (!host) throw std::runtime_error("no AI");
    auto target = host->callMethod("getTarget", {}).asHost<KGameSprite>();
    if (!target) return;
    const double ps = Util::powerScale;
    const int facing = kgs->gameDirection();
    // A target behind, or at exactly the same x, is not chased. The sprite then aims far ahead:
    // from x 500 facing -1 with a power scale of 1, at -1500.
    const bool ahead = (facing == 1 && target->x() > kgs->x()) || (facing == -1 && target->x() < kgs->x());
    if (ahead) {
        targetX = target->x();
        if (target->parent() != shooter->parent()) {
            targetJscale = target->jScale() - shooter->jScale();
            srcJscale = std::abs(kgs->scaleX());
        }
    } else {
        targetX = kgs->x() + 2000 * ps * facing;
    }
    // Shifts the aim. With apxr the shift shrinks by a random factor and may change sign: 100 with
    // draws of 0.4 and 0.2 gives -40.
    if (present(op, "apx")) {
        double off = op.get("apx").toNumber();
        if (op.get("apxr").toBoolean()) {
            off *= Util::getRandom();
            if (Util::getRandom() < 0.5) off = -off;
        }
        targetX += off;
    }
}

void KMoveLogic::setMoveObj(const pf::Value& po, double cameraTime, bool autoRotation_, bool) {
    setMovie(numberOr(po, "px", 0), numberOr(po, "py", 0), numberOr(po, "gravity", NaN), numberOr(po, "force", NaN),
             cameraTime, autoRotation_);
    // setMovie dispatches an event, and a listener may have disposed this object.
    if (!kgs) return;
    const double s = kgs->scale() * kgs->jScale();
    // With sye the offset is stored for endS_xy; otherwise it is applied now, scaled and against
    // the facing: at scale 1, x 100 facing 1 with sx 10 gives 90.
    if (po.get("sye").toBoolean()) {
        sx = numberOr(po, "sx", 0);
        sy = numberOr(po, "sy", 0);
        return;
    }
    sx = sy = 0;
    const double osx = numberOr(po, "sx", 0), osy = numberOr(po, "sy", 0);
    if (osx != 0 || osy != 0) {
        if (osy != 0) kgs->jumpY(kgs->jumpY() + osy * s);
        if (osx != 0) kgs->moveToX(kgs->x() - osx * s * kgs->gameDirection(), camera_time);
    }
}

// Takes the offset in final units: unlike setMoveObj it applies no scale, and it uses direction()
// rather than gameDirection().
void KMoveLogic::setS_xy(double sx_, double sy_, bool sye) {
    if (sye) {
        sx = sx_;
        sy = sy_;
        return;
    }
    if (kgs && (sx_ != 0 || sy_ != 0)) {
        if (sy_ != 0) kgs->jumpY(kgs->jumpY() + sy_);
        if (sx_ != 0) kgs->moveToX(kgs->x() - sx_ * kgs->direction(), camera_time);
    }
    sx = sy = 0;
}

// Applies the stored offset once the move is over; during a move it does nothing and the offset
// stays stored.
void KMoveLogic::endS_xy() {
    if (isMoveing || !kgs) return;
    if (nonZero(sx)) {
        // The field is zeroed before the sprite moves, so a nested call from that move cannot
        // apply the offset twice.
        const double v = sx;
        sx = 0;
        kgs->moveToX(kgs->x() - v * kgs->direction(), camera_time);
    }
    if (nonZero(sy) && kgs) {
        const double v = sy;
        sy = 0;
        kgs->jumpY(kgs->jumpY() + v);
    }
}

// A stop keeps the source gravity and friction, so stopping under a time
// scale does not scale them a second time.
void KMoveLogic::stopMove() {
    if (isStopMove) return;
    setMovie(0, 0, srcGravity, srcForce);
}

// Runs through setMovie, so the vertical part starts again from the speed the move began with, and
// listeners are told.
void KMoveLogic::stopMoveX() {
    if (isStopMove) return;
    setMovie(0, srcYP, srcGravity, srcForce);
}

// Unlike stopMoveX, this leaves the current fall speed, the gravity and the clock untouched and
// sends no event.
void KMoveLogic::stopMoveKeepFall() {
    xp = srcXP = 0;
    ax = aax = 0;
}

void KMoveLogic::stop() {
    // A dead sprite in flight refuses the stop, so its step goes on.
    if (kgs && kgs->isDie && kgs->isFly()) return;
    isMoveing = false;
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(this);
}

void KMoveLogic::play() {
    if (isDispose) return;
    // A move with no speed does not join the clock, so accelerations alone do not start one.
    if (xp == 0 && yp == 0) return;
    isMoveing = true;
    pf::gpu::Juggler* c = KMovieClip::animationClock();
    if (c && !c->contains(this)) c->add(std::static_pointer_cast<KMoveLogic>(shared_from_this()));
}

// Leaves the clock directly instead of through stop(), which can refuse. Clearing kgs is what the
// checks after each callback in step look for.
void KMoveLogic::dispose() {
    isDispose = true;
    xp = yp = 0;
    isMoveing = false;
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(this);
    kgs = nullptr;
}

// ----- time and world scale -----

void KMoveLogic::applyScale() {
    // Speeds may have changed since the start, so they are rescaled from the old factor to the
    // new: 4 at scale 1 becomes 2 at 0.5 and 4 again at 1. Friction and gravity are derived from
    // their sources. With time 0.5 and world 2, friction is unchanged and gravity halves.
    const double tw = _timeScale * _worldScale;
    if (xp != 0 && _pscale != 0) xp = xp / _pscale * tw;
    if (yp != 0 && _pscale != 0) yp = yp / _pscale * tw;
    if (srcForce != 0) force = srcForce * tw * tw;
    gravity = srcGravity * _timeScale * _timeScale * _worldScale;
    _pscale = tw;
}

void KMoveLogic::timeScale(double t) {
    if (std::isnan(t)) return;
    _timeScale = t;
    applyScale();
}

void KMoveLogic::worldScale(double w) {
    if (std::isnan(w)) return;
    _worldScale = w;
    applyScale();
}

// ----- the step -----

bool KMoveLogic::stepSkipped() {
    KGameSprite& s = *kgs;
    if (s.isPause() || s.isPastMoveLabel) return true;
    // A sprite that is not playing still moves if it is loop-stopped, bound or dead.
    if (!s.isPlay() && !s.isLoopStop() && !s.isBinding && !s.isDie) return true;
    if (!s.stage()) return true;
    // Hit stop freezes the living, while a dead body keeps moving.
    if (s.hitStop && !s.isDie) return true;
    const pf::Value so = s.currFrameObj().get("scriptObj");
    return so.isObject() && so.get("stopMove").toBoolean();
}

void KMoveLogic::powerFrames() {
    // While a power frame object is set, the move clock also drives the sprite's frames. One step
    // runs at most one frame, and the time restarts from now, so lateness is not caught up.
    KGameSprite& s = *kgs;
    if (!s.powerFrameObject.isObject()) {
        parentPlayTime = NaN;
        return;
    }
    if (std::isnan(parentPlayTime)) parentPlayTime = s.lastPlayTime();
    KSetTimeout* timeouts = KSetTimeout::instance();
    const double now = timeouts ? timeouts->getNow() : KGameSprite::wallClock();
    if (now - parentPlayTime > s.frameTime()) {
        parentPlayTime = now;
        s.enterFrameHandle();
    }
}

void KMoveLogic::advanceTime(double seconds) {
    if (isDispose || !kgs) return;
    // The step may dispose the sprite, and with it this integrator.
    const std::shared_ptr<pf::Host> keep = shared_from_this();
    if (stepSkipped()) return;
    powerFrames();
    // The frame just run may have disposed the sprite.
    if (!kgs || isDispose) return;
    // Homing moves take the fixed step even with auto skip on.
    if (std::isnan(targetX) && KMovieClip::isAutoSkip() && kgs->spriteAutoSkip) {
        // The upper limit keeps a long pause from becoming one huge jump. Below it, k counts steps
        // of 1/60 s: 1/30 s gives 2.
        const double e = std::clamp(std::isnan(seconds) ? 0.0 : seconds, 0.0, maxStepSeconds);
        step(e * 1000 / (1000.0 / 60), false);
    } else {
        step(1, true);
    }
}

void KMoveLogic::turn(double turnBy) {
    KGameSprite& s = *kgs;
    double r = s.rotation() + turnBy * s.gameDirection();
    // With mr, moveAddR holds the total including the coming turn, and the sprite stops turning
    // once that would pass mr. With mr 3 and turns of 1, three turns are made and the fourth is
    // held back.
    if (present(op, "mr")) {
        double acc = std::isnan(s.moveAddR) ? std::abs(turnBy) : s.moveAddR;
        if (acc > std::abs(op.get("mr").toNumber())) r = s.rotation();
        else acc += std::abs(turnBy);
        s.moveAddR = acc;
    }
    s.setRotation(r);
}

void KMoveLogic::step(double k, bool fixed) {
    KGameSprite& s = *kgs;
    // Speed grows by the acceleration before the acceleration grows by its own curve: xp 10, ax 1
    // and aax 0.5 give 11 and 1.5 at k 1.
    xp += ax * k;
    yp += ay * k;
    if (nonZero(aax)) ax += aax * k;
    if (nonZero(aay)) ay += aay * k;
    const double f = 1;  // the shared frame-rate meter is never clocked
    const double sj = s.scale() * s.jScale();
    const int facing = s.gameDirection();
    // The way to go is taken before gravity and friction, so those act from the next step on. In
    // the time-based step, k is applied where the sprite is moved.
    double dy = yp == 0 ? 0 : yp * (fixed ? f : 1) * sj;
    double dx = xp == 0 ? 0 : xp * (fixed ? f : 1) * facing * sj;
    // Heights grow downwards, so a smaller jumpY is above the floor. Without a floor the sprite
    // counts as in the air.
    const bool inAir = std::isnan(floorNum) || s.jumpY() < floorNum;
    if (inAir) {
        if (nonZero(gravity)) {
            const bool wasUp = yp < 0;
            yp += gravity * k;
            // At the exact top of a jump yp would be 0, and with no xp the end of this step would
            // stop the move in mid-air. A yp of -2 with gravity 2 therefore becomes 2, and onFall
            // still fires.
            if (fixed && yp == 0) yp = gravity;
            if (yp >= 0 && wasUp) s.onFall();
            if (isDispose) return;
        }
    } else if (nonZero(force) && dx != 0) {
        // Friction per step of 1/60 s, so the time-based step slows the
        // sprite alike at any frame rate.
        const double size = std::max(0.0, std::abs(xp) - force * k);
        xp = xp < 0 ? -size : size;
    }
    if (autoRotation) {
        // Sends the movement along the sprite's own angle; a negative scaleY adds half a turn.
        // With no dy, dx feeds both parts: 10 at 30 degrees gives about 8.66 and 5.
        const double a = s.rotation() + (s.scaleY() < 0 ? std::numbers::pi : 0);
        if (dy == 0) dy = dx;
        dx = std::cos(a) * dx;
        dy = std::sin(a) * dy;
        if (fixed && !std::isnan(fr) && std::isnan(targetX)) turn(fr * _timeScale);
        else if (!fixed && present(op, "fr")) turn(op.get("fr").toNumber() * _timeScale * k);
    }
    if (dx != 0) {
        if (s.reverse()) dx = -dx;
        s.moveToX(s.x() + dx * (fixed ? 1 : k), camera_time);
        if (!kgs || isDispose) return;
        if (!std::isnan(targetX)) {
            // Once the distance grows again the target has been passed, and d counts as 0, which
            // holds the final angle. With lenX 200, a d of 50 gives three quarters of maxR.
            double d = std::abs(targetX - s.x());
            if (std::isnan(ptlen) || d < ptlen) ptlen = d;
            else d = 0;
            const double p = lenX > 0 ? std::min(1.0, d / lenX) : 0;
            s.setRotation(maxR * (1 - p) * facing + srcR);
            if (!std::isnan(targetJscale)) {
                const double q = lenX > 0 ? std::min(1.0, d / (0.5 * lenX)) : 1;
                const double size = srcJscale + targetJscale * q;
                s.setScaleX(size * s.direction());
                s.setScaleY(size);
                if (q == 1) {
                    targetJscale = NaN;
                    if (KWorld* w = s.world()) {
                        // The floor line and jumpY shift by opposite amounts, so the sprite does
                        // not jump on changing layers. With lines at 400 and 450, a jumpY of -100
                        // becomes -150, and both sums are 300.
                        const double gap = w->line2 - w->line1;
                        auto self = std::dynamic_pointer_cast<KGameSprite>(s.sharedFromThis());
                        if (w->mosterSp && s.parent() == static_cast<pf::gpu::DisplayObjectContainer*>(w->mosterSp.get())) {
                            s.setFloorY(w->line2);
                            s.jumpY(s.jumpY() - gap);
                            if (w->mosterSp2 && self) w->mosterSp2->addChild(self);
                        } else {
                            s.setFloorY(w->line1);
                            s.jumpY(s.jumpY() + gap);
                            if (w->mosterSp && self) w->mosterSp->addChild(self);
                        }
                    }
                }
            }
        }
    }
    if (dy != 0 && kgs && !isDispose) {
        if (s.reverse()) dy = -dy;
        s.jumpY(s.jumpY() + dy * (fixed ? 1 : k));
        // Setting the height may dispose the sprite, and land needs it.
        if (!kgs || isDispose) return;
        if (!std::isnan(floorNum) && s.jumpY() >= floorNum) land();
    }
    if (kgs && !isDispose && yp == 0 && xp == 0) stop();
}

void KMoveLogic::land() {
    // Zeroed before the sprite is told, so a handler that starts a new jump keeps its speed.
    yp = 0;
    kgs->onTouchFloor();
    if (!kgs || isDispose) return;
    // A bound flight ends at its first landing, sideways speed included.
    if (kgs->isBindFly) {
        stop();
        kgs->isBindFly = false;
    }
}

// ----- snapshots -----

pf::Value KMoveLogic::getObject() const {
    // The keys match names in the member table, which is how setObject writes them back. Homing
    // state and scales are not part of the snapshot.
    return pf::Value::object({{"isUP", isUP},
                              {"xp", xp},
                              {"yp", yp},
                              {"gravity", gravity},
                              {"force", force},
                              {"srcGravity", srcGravity},
                              {"srcForce", srcForce},
                              {"srcXP", srcXP},
                              {"srcYP", srcYP},
                              {"ax", ax},
                              {"ay", ay}});
}

void KMoveLogic::setObject(const pf::Value& o) {
    if (const auto rec = o.asObject())
        for (const auto& [key, value] : *rec) members().set(*this, key, value);
    // Restored speeds are taken as they are, without rescaling. Whether the move joins or leaves
    // the clock follows from them.
    if (xp == 0 && yp == 0) stop();
    else if (kgs && (kgs->isPlay() || kgs->isLoopStop()) && kgs->stage()) play();
}

pf::Value KMoveLogic::getCurrentObject() const {
    // Expresses the move in units free of the power scale: xp 6 at scale 2 gives 3. Gravity and
    // friction come from their sources, so time and world scale show in the speeds alone. The
    // negated test also catches NaN.
    KWorld* w = kgs ? kgs->world() : nullptr;
    double ps = w ? w->powerScale : Util::powerScale;
    if (!(ps > 0)) ps = Util::powerScale > 0 ? Util::powerScale : 1;
    return pf::Value::object(
        {{"xp", xp / ps}, {"yp", yp / ps}, {"gravity", srcGravity / ps}, {"force", srcForce / ps}});
}

// ----- script face -----

const pf::Members<KMoveLogic>& KMoveLogic::members() {
    static const auto table = [] {
        using M = KMoveLogic;
        // Builds a getter and setter straight onto the field, so a script that writes xp or
        // gravity this way does not trigger applyScale.
        auto num = [](double M::*field) {
            return std::pair{[field](const M& m) { return pf::Value(m.*field); },
                             [field](M& m, const pf::Value& v) { m.*field = v.toNumber(); }};
        };
        pf::Members<M> t;
        for (auto [name, field] : std::initializer_list<std::pair<const char*, double M::*>>{
                 {"xp", &M::xp},           {"yp", &M::yp},         {"gravity", &M::gravity},
                 {"force", &M::force},     {"srcXP", &M::srcXP},   {"srcYP", &M::srcYP},
                 {"srcGravity", &M::srcGravity}, {"srcForce", &M::srcForce}, {"ax", &M::ax},
                 {"ay", &M::ay},           {"camera_time", &M::camera_time}, {"floorNum", &M::floorNum},
                 {"sx", &M::sx},           {"sy", &M::sy}}) {
            auto [get, set] = num(field);
            t = std::move(t).field(name, get, set);
        }
        // isMoveing and isStopMove have no setter, so scripts can read them but must go through
        // play and stop. timeScale and worldScale use the real setters, which rescale the running
        // move.
        return std::move(t)
            .field("isUP", [](const M& m) { return pf::Value(m.isUP); }, [](M& m, const pf::Value& v) { m.isUP = v.toBoolean(); })
            .field("isMoveing", [](const M& m) { return pf::Value(m.isMoveing); })
            .field("isStopMove", [](const M& m) { return pf::Value(m.isStopMove); })
            .field("autoRotation", [](const M& m) { return pf::Value(m.autoRotation); },
                   [](M& m, const pf::Value& v) { m.autoRotation = v.toBoolean(); })
            .field("timeScale", [](const M& m) { return pf::Value(m.timeScale()); },
                   [](M& m, const pf::Value& v) { m.timeScale(v.toNumber()); })
            .field("worldScale", [](const M& m) { return pf::Value(m.worldScale()); },
                   [](M& m, const pf::Value& v) { m.worldScale(v.toNumber()); })
            .method("setMovie",
                    [](M& m, const pf::Args& a) {
                        m.setMovie(a.num(0, 0), a.num(1, 0), a.num(2), a.num(3), a.num(4, 1), a.boolean(5), a.at(6));
                        return pf::Value::null();
                    })
            .method("setMoveObj",
                    [](M& m, const pf::Args& a) {
                        m.setMoveObj(a.at(0), a.num(1, 1), a.boolean(2));
                        return pf::Value::null();
                    })
            .method("setS_xy",
                    [](M& m, const pf::Args& a) {
                        // From scripts sye defaults to true, so a call with two numbers stores the
                        // offset instead of applying it.
                        m.setS_xy(a.num(0, 0), a.num(1, 0), a.boolean(2, true));
                        return pf::Value::null();
                    })
            .method("endS_xy", [](M& m, const pf::Args&) { m.endS_xy(); return pf::Value::null(); })
            .method("stopMove", [](M& m, const pf::Args&) { m.stopMove(); return pf::Value::null(); })
            .method("stopMoveX", [](M& m, const pf::Args&) { m.stopMoveX(); return pf::Value::null(); })
            .method("stop", [](M& m, const pf::Args&) { m.stop(); return pf::Value::null(); })
            .method("play", [](M& m, const pf::Args&) { m.play(); return pf::Value::null(); })
            .method("getObject", [](M& m, const pf::Args&) { return m.getObject(); })
            .method("setObject", [](M& m, const pf::Args& a) { m.setObject(a.at(0)); return pf::Value::null(); })
            .method("getCurrentObject", [](M& m, const pf::Args&) { return m.getCurrentObject(); })
            .method("dispose", [](M& m, const pf::Args&) { m.dispose(); return pf::Value::null(); });
    }();
    return table;
}

PF_MEMBERS_HOST(KMoveLogic, pf::gpu::EventDispatcher)
