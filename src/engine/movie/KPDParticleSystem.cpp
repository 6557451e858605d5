// KPDParticleSystem: finding the particle entry, the system's life on and
// off the stage, stops and restarts, and emitter updates.
#include "engine/movie/KPDParticleSystem.h"

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/MovieHelpers.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"
#include "platform/media/ParticleSystem.h"

namespace {
constexpr double kReleaseMs = 3000;
constexpr double kGlideSeconds = 0.1;
}  // namespace

// The listeners sit on the object itself, so they capture a raw pointer; a shared_ptr there would
// keep the object alive through its own listener. Neither listener is added when the constructor
// found no entry and left libObj null, and such an element stays empty on the stage.
std::shared_ptr<KPDParticleSystem> KPDParticleSystem::create(const pf::Value& libObj, const std::string& mcName) {
    auto d = std::make_shared<KPDParticleSystem>(libObj, mcName);
    KPDParticleSystem* raw = d.get();
    if (!d->libObj.isNullish()) {
        d->addEventListener(pf::gpu::Event::kAddedToStage, [raw](pf::gpu::Event&) {
            if (!raw->pds_ && !raw->isDispose_) raw->makeSystem();
        });
        d->addEventListener(pf::gpu::Event::kRemovedFromStage, [raw](pf::gpu::Event&) { raw->releaseSystem(); });
    }
    return d;
}

// Text up to and including the first "粒子_" is dropped, so "a粒子_lib_fire" leaves "lib_fire", which
// reads as library "lib" and entry "fire". If the entry is not an object, the constructor returns
// before setting libObj, which create and makeSystem take as the sign that there is nothing to
// run.
KPDParticleSystem::KPDParticleSystem(const pf::Value& lib, const std::string& mcName) {
    setTouchable(false);
    std::string rest = mcName;
    if (std::size_t at = rest.find("粒子_"); at != std::string::npos) rest = rest.substr(at + std::string("粒子_").size());
    const std::vector<std::string> parts = movie::splitFields(rest, '_');
    pf::Value from = lib;
    std::string entryName = parts[0];
    if (parts.size() > 1) {
        KAssetManager* assets = KAssetManager::instance();
        from = assets ? assets->getLibObj(parts[0]) : pf::Value::null();
        entryName = parts[1];
    }
    pf::Value entry = from.isObject() ? from.get("pObj").get(std::string_view(entryName)) : pf::Value::null();
    if (!entry.isObject()) return;
    // The texture is looked up by imgName only when the entry holds none, and is then kept under
    // "t", where makeSystem reads it.
    if (!TextureValue::of(entry.get("t")) && KAssetManager::instance()) {
        pf::Value t = KAssetManager::instance()->getLibTexture(from, entry.get("imgName").toString());
        if (!t.isNullish()) entry.set("t", t);
    }
    libObj = from;
    obj = entry;
    KPDParticleSystem* self = this;
    Util::addTurnStageDispose(this, [self] { self->dispose(); });
    registered_ = true;
}

KPDParticleSystem::~KPDParticleSystem() {
    if (registered_) Util::removeTurnStageDispose(this);
}

// A system made while isStop_ is set joins the clock without being started, and a later start()
// sets it going. isInit_ has to be set before flushEmitter so that the new emitter is put in place
// at once instead of gliding there.
void KPDParticleSystem::makeSystem() {
    if (libObj.isNullish()) return;
    pds_ = pf::media::ParticleSystem::fromXml(obj.get("xml").toString(), TextureValue::of(obj.get("t")));
    if (!pds_) return;
    addChild(pds_);
    if (!isStop_) pds_->start();
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) pds_->startOn(*clock);
    isInit_ = true;
    flushEmitter();
}

// The system and its glide leave the clock before anything is disposed, so the clock no longer
// advances them. x_, y_ and r_ are kept, which lets the next makeSystem put its emitter in the
// same place. A second call finds pds_ null and does nothing.
void KPDParticleSystem::releaseSystem() {
    if (!pds_) return;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        clock->remove(pds_.get());
        if (glide_) clock->remove(glide_.get());
    }
    glide_.reset();
    pds_->stop(true);
    pds_->removeFromParent();
    pds_->dispose();
    pds_.reset();
}

// isStop_ begins false, so this acts only after a stop(). Inside the release delay the pending
// timer is cancelled and the same system starts again; after it, a new one is made if the element
// is on the stage, or else when it is next added.
void KPDParticleSystem::start() {
    if (!isStop_) return;
    isStop_ = false;
    if (disposeTimeout_ != 0 && KSetTimeout::instance()) KSetTimeout::instance()->clearTimeout(disposeTimeout_);
    disposeTimeout_ = 0;
    if (pds_) pds_->start();
    else if (stage()) makeSystem();
}

void KPDParticleSystem::stop() {
    if (isStop_) return;
    isStop_ = true;
    // With no system there is nothing to time; the flag alone keeps the next one from starting.
    if (!pds_) return;
    pds_->stop();
    KSetTimeout& timeouts = KSetTimeout::getInstance();
    if (disposeTimeout_ != 0) timeouts.clearTimeout(disposeTimeout_);
    // The timer may outlive the element, so the callback tests the weak pointer before it touches
    // this.
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    disposeTimeout_ = timeouts.setTimeout(
        [weak, this] {
            if (weak.expired()) return;
            disposeTimeout_ = 0;
            releaseSystem();
        },
        kReleaseMs);
}

// A nonzero flushP_ means a flush is already waiting. Calling setX, setY and setRotation in a row
// therefore costs one timer, and flushEmitter reads the values as they are when it fires.
void KPDParticleSystem::scheduleFlush() {
    if (flushP_ != 0) return;
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    flushP_ = KSetTimeout::getInstance().setTimeout(
        [weak, this] {
            if (weak.expired()) return;
            flushEmitter();
        },
        1);
}

void KPDParticleSystem::flushEmitter() {
    // Cleared even when there is no system, or later moves could not schedule a flush again.
    flushP_ = 0;
    if (!pds_) return;
    // The emitter lives in the element's scaled space, so the position is divided by the scale: x_
    // 100 at scaleX 2 gives 50, which shows at 100 in the parent. A position not yet set is NaN
    // and counts as 0.
    const double ex = (std::isnan(x_) ? 0 : x_) / scaleX();
    const double ey = (std::isnan(y_) ? 0 : y_) / scaleY();
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    const double ea = r_;
    if (isInit_ || !clock) {
        isInit_ = false;
        pds_->setEmitterX(ex);
        pds_->setEmitterY(ey);
        pds_->setEmitAngle(ea);
        return;
    }
    // The emitter glides to its new place and angle over a tenth of a second.
    if (glide_) clock->remove(glide_.get());
    // Starting from the emitter's present values lets a move that interrupts a glide go on without
    // a jump. Halfway from 50 to 80, k is 0.5 and the emitter is at 65.
    const double fromX = pds_->emitterX(), fromY = pds_->emitterY(), fromA = pds_->emitAngle();
    glide_ = std::make_shared<pf::gpu::Tween>(pds_, kGlideSeconds);
    std::weak_ptr<pf::media::ParticleSystem> sys = pds_;
    // The callback belongs to the tween, so it holds the tween by raw pointer to avoid an
    // ownership cycle, and the system weakly so as not to prolong its life.
    auto* tween = glide_.get();
    glide_->setOnUpdate([sys, tween, fromX, fromY, fromA, ex, ey, ea] {
        if (auto s = sys.lock()) {
            const double k = tween->progress();
            s->setEmitterX(fromX + (ex - fromX) * k);
            s->setEmitterY(fromY + (ey - fromY) * k);
            s->setEmitAngle(fromA + (ea - fromA) * k);
        }
    });
    clock->add(glide_);
}

// With a system this is the emitter's position divided by the scale and possibly still gliding;
// without one it is the last value set, NaN if there was none.
double KPDParticleSystem::emitterX() const { return pds_ ? pds_->emitterX() : x_; }
double KPDParticleSystem::emitterY() const { return pds_ ? pds_->emitterY() : y_; }

void KPDParticleSystem::setX(double v) {
    // x_ starts as NaN, which equals nothing, so even a first setX(0) gets through.
    if (v == x_) return;
    x_ = v;
    scheduleFlush();
}

void KPDParticleSystem::setY(double v) {
    if (v == y_) return;
    y_ = v;
    scheduleFlush();
}

void KPDParticleSystem::setRotation(double v) {
    if (v == r_) return;
    r_ = v;
    scheduleFlush();
}

// The emitter is corrected at once, not through the delayed flush, so that it does not shift with
// the new scale. With x_ 100, going from scale 1 to 2 moves it from 100 to 50.
void KPDParticleSystem::setScale(double v) {
    pf::gpu::DisplayObject::setScale(v);
    if (pds_) {
        pds_->setEmitterX((std::isnan(x_) ? 0 : x_) / v);
        pds_->setEmitterY((std::isnan(y_) ? 0 : y_) / v);
    }
}

void KPDParticleSystem::setScaleX(double v) {
    pf::gpu::DisplayObject::setScaleX(v);
    if (pds_) pds_->setEmitterX((std::isnan(x_) ? 0 : x_) / v);
}

void KPDParticleSystem::setScaleY(double v) {
    pf::gpu::DisplayObject::setScaleY(v);
    if (pds_) pds_->setEmitterY((std::isnan(y_) ? 0 : y_) / v);
}

// The system is released before the element leaves its parent, so the removed-from-stage listener
// finds nothing left to do. Clearing registered_ keeps the destructor from unregistering a second
// time.
void KPDParticleSystem::dispose() {
    if (isDispose_) return;
    isDispose_ = true;
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    if (disposeTimeout_ != 0 && KSetTimeout::instance()) KSetTimeout::instance()->clearTimeout(disposeTimeout_);
    disposeTimeout_ = 0;
    releaseSystem();
    removeFromParent();
    KSprite::dispose();
}
