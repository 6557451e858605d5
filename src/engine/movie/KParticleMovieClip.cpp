// KParticleMovieClip: loading the particle library, cycling num clips and
// ending with the owner's label.
#include "engine/movie/KParticleMovieClip.h"

#include <numbers>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/MovieHelpers.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {
double draw(const pf::Value& o, std::string_view min, std::string_view max) {
    const double a = o.get(min).toNumber(), b = o.get(max).toNumber();
    return a + (b - a) * Util::getRandom();
}
}  // namespace

KParticleMovieClip::KParticleMovieClip() {
    setTouchable(false);
    KParticleMovieClip* self = this;
    Util::addTurnStageDispose(this, [self] { self->dispose(); });
    registered_ = true;
}

KParticleMovieClip::~KParticleMovieClip() {
    if (registered_) Util::removeTurnStageDispose(this);
    unsubscribe();
}

void KParticleMovieClip::start(const pf::Value& options, KMovieClip* owner) {
    // A repeated start by the same living owner on the recorded label keeps the running particles.
    // The label is recorded only with fld, so without fld a repeated start goes through.
    if (owner && owner == km && !kmRef_.expired() && kmLabel && owner->getCurrLabel() == kmLabel) return;
    unsubscribe();
    km = owner;
    kmRef_ = owner ? owner->sharedFromThis() : nullptr;
    kmLabel.reset();
    obj = options;
    if (isDispose) return;
    // The label is stored before the listeners are added, since ownerChanged compares against it.
    if (owner && options.get("fld").toBoolean()) {
        kmLabel = owner->getCurrLabel();
        labelListener_ = owner->addEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL,
                                                 [this](pf::gpu::Event&) { ownerChanged(false); });
        disposeListener_ =
            owner->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [this](pf::gpu::Event&) { ownerChanged(true); });
    }
    pf::Value name = options.get("libName");
    libName = name.isNullish() ? std::string("粒子库") : name.toString();
    mcArr.clear();
    if (std::shared_ptr<pf::Array> list = options.get("mcArr").asArray())
        for (const pf::Value& v : list->items()) mcArr.push_back(v.toString());
    KAssetManager& assets = KAssetManager::getInstance();
    assets.addLoad(libName + ".kmc", pf::Value("effect"));
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    const pf::Value started = options;
    assets.loadQueue([weak, this, started](double progress) {
        // The weak reference is tested before isDispose, because the container may be gone when
        // loading ends.
        if (progress < 1 || weak.expired() || isDispose) return;
        const int n = started.get("num").toInt32();
        for (int i = 0; i < n; ++i) makeOne();
    });
}

void KParticleMovieClip::makeOne() {
    if (isDispose || mcArr.empty()) return;
    pf::Value names = pf::Value::array();
    for (const std::string& n : mcArr) names.asArray()->push(pf::Value(n));
    const std::string symbol = Util::getRandomStr(names).toString();
    std::shared_ptr<KMovieClip> clip = KMovieClip::create(pf::Value(libName), symbol);
    clip->play();
    // Options give degrees, the display tree takes radians: 90 becomes pi / 2.
    clip->setRotation(draw(obj, "rminadd", "rmaxadd") * std::numbers::pi / 180);
    clip->setScaleX(draw(obj, "minsx", "maxsx"));
    clip->setScaleY(draw(obj, "minsy", "maxsy"));
    clip->timeScale(draw(obj, "mints", "maxts"));
    clip->setAlpha(draw(obj, "minal", "maxal"));
    if (obj.get("randcol").toBoolean()) clip->color(std::floor(0xFFFFFF * Util::getRandom()));
    KMovieClip* raw = clip.get();
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    // The handler holds the clip by raw pointer, so the clip's own listener doesn't keep it alive.
    clip->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, [weak, this, raw](pf::gpu::Event&) {
        raw->dispose();
        if (!weak.expired() && !isDispose) makeOne();
    });
    addChild(clip);
}

void KParticleMovieClip::unsubscribe() {
    // Both listeners are added together, so the label id stands for both. The raw km is used only
    // while kmRef_ shows that the owner lives.
    if (km && !kmRef_.expired() && labelListener_ != pf::gpu::EventListenerId{}) {
        km->removeEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, labelListener_);
        km->removeEventListener(KMovieClip::EVENT_MC_DISPOSE, disposeListener_);
    }
    labelListener_ = disposeListener_ = pf::gpu::EventListenerId{};
}

void KParticleMovieClip::ownerChanged(bool disposed) {
    if (isDispose) return;
    // A label event that leaves the owner on the recorded label changes nothing; disposal of the
    // owner skips this test.
    if (!disposed && km && km->getCurrLabel() == kmLabel) return;
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    unsubscribe();
    movie::fadeOutAndDispose(keep, t, 0.5);
}

void KParticleMovieClip::dispose() {
    if (isDispose) return;
    // Leaving the parent can drop the last outside reference, so this one keeps the object alive
    // until the method returns.
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    isDispose = true;
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    unsubscribe();
    if (t) {
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(t.get());
        t.reset();
    }
    removeFromParent();
    // Works on a copy, so a child that leaves the container while being disposed can't disturb the
    // loop.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> particles = children();
    for (const auto& child : particles) child->dispose();
    KSprite::dispose();
}
