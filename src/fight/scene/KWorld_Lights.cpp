// KWorld: the light registry (the records the renderers draw), the light
// layer, the light type that makes the controller, and the "擦除光"
// elements of the scene's movies that become lights.
#include <algorithm>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/StageLight.h"

// At image level 0 no controller is made here, which is one reason the other methods test slight
// before using it. Otherwise the first call makes it and later calls only switch its type.
void KWorld::lightType(int t) {
    if (Util::imglevel() == 0) return;
    lightType_ = t;
    if (!slight) slight = std::make_shared<StageLight>(*this);
    slight->stageStype(t);
}

// Made on first use. It is not touchable, so the light layer takes no clicks from what lies under
// it.
std::shared_ptr<FloorSprite> KWorld::getLightSp() {
    if (!lightSp_) {
        lightSp_ = std::make_shared<FloorSprite>();
        lightSp_->setTouchable(false);
        lightSp_->setName("lightSp");
        if (kwc) {
            kwc->addChild(lightSp_);
            // The darkness covers everything but the light foreground.
            if (lfBgSp) kwc->addChild(lfBgSp);
        }
    }
    return lightSp_;
}

// Registers d as a light, or brings its record up to date if it is already known. The reference
// points into lightV, so it must not be kept past the removal of the light.
KWorld::LightRecord& KWorld::addLight(const std::shared_ptr<pf::gpu::DisplayObject>& d,
                                      const std::shared_ptr<pf::gpu::DisplayObject>& p,
                                      const std::shared_ptr<pf::gpu::DisplayObject>& srcD) {
    // d is the display recorded as the light, while src is the one whose position and size are
    // followed. They differ when a copy stands in for a hidden element.
    const std::shared_ptr<pf::gpu::DisplayObject> src = srcD ? srcD : d;
    auto box = [&src](LightRecord& r) {
        r.p1 = {src->x(), src->y()};
        r.p2 = {src->x() + src->width(), src->y() + src->height()};
    };
    for (auto it = lightV.rbegin(); it != lightV.rend(); ++it) {
        if (it->d != d) continue;
        // A known light asks for a flush only when its source was scaled or moved, so calling this
        // again for a resting light costs little.
        if (src->scaleX() != it->sx || src->scaleY() != it->sy) {
            it->sx = src->scaleX();
            it->sy = src->scaleY();
            d->setScaleX(it->sx);
            d->setScaleY(it->sy);
            it->pw = it->ph = NaN;
            if (slight) slight->flushLight();
        }
        if (src->x() != it->p1.x || src->y() != it->p1.y) {
            box(*it);
            if (slight) slight->flushLight();
        }
        return *it;
    }
    LightRecord r;
    r.d = d;
    r.p = p;
    r.src = src;
    box(r);
    r.sx = src->scaleX();
    r.sy = src->scaleY();
    lightV.push_back(r);
    // A movie used as a light has to run, and its disposal must take its record away, or the list
    // would go on holding a disposed clip.
    if (auto* clip = dynamic_cast<KMovieClip*>(d.get())) {
        if (!clip->isPlay()) clip->play();
        std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
        // The address serves as a lookup key in lightDisposed() and is not read through.
        const pf::gpu::DisplayObject* key = d.get();
        clip->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [weak, key](pf::gpu::Event&) {
            if (auto self = weak.lock()) self->lightDisposed(key);
        });
    }
    if (slight) slight->flushLight();
    return lightV.back();
}

// Matches the light itself or the parent it was added with, so passing a parent removes all of its
// lights in one call.
void KWorld::removeLight(const pf::gpu::DisplayObject* d) {
    std::erase_if(lightV, [d](const LightRecord& r) { return r.d.get() == d || r.p.lock().get() == d; });
}

void KWorld::removeLightByName(const std::string& name) {
    std::erase_if(lightV, [&name](const LightRecord& r) { return r.d && r.d->name() == name; });
}

// The newest light of that name wins, whereas removeLightByName() removes all that carry it.
std::shared_ptr<pf::gpu::DisplayObject> KWorld::getLightByName(const std::string& name) const {
    for (auto it = lightV.rbegin(); it != lightV.rend(); ++it)
        if (it->d && it->d->name() == name) return it->d;
    return nullptr;
}

void KWorld::lightAlphaTo(double num, double time) {
    if (slight) slight->lightAlphaTo(num, time);
}

// Called for a registered movie and for an element that has a copy. An element's record holds the
// copy, so removing by the element's address does not reach it; the copy's own dispose event leads
// back here with the copy as key.
void KWorld::lightDisposed(const pf::gpu::DisplayObject* d) {
    removeLight(d);
    auto it = lightCopies_.find(d);
    if (it == lightCopies_.end()) return;
    // The copy is held locally and its entry erased before dispose(), so a call back into this
    // method does not meet a half-removed entry.
    std::shared_ptr<KMovieClip> copy = it->second.copy;
    lightCopies_.erase(it);
    if (copy) copy->dispose();
}

void KWorld::lightNameHandle(const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay) {
    // A search that may only match at position 0 is a prefix test: the name may go on after these
    // characters.
    if (!d || disposed_ || d->name().rfind("擦除光", 0) != 0) return;
    if (delay != 0) {
        // Both are held weakly, as the element or the scene may go during the delay. The second
        // call has delay 0 and repeats the checks on the name and the scene.
        std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
        std::weak_ptr<pf::gpu::DisplayObject> weakD = d;
        KSetTimeout::getInstance().setTimeout(
            [weak, weakD] {
                auto self = weak.lock();
                if (auto shown = weakD.lock(); self && shown) self->lightNameHandle(shown, 0);
            },
            delay);
        return;
    }
    pf::gpu::DisplayObjectContainer* parent = d->parent();
    if (!parent) return;
    // The element itself is hidden, because it now counts as a light and not as a picture in its
    // movie.
    d->setVisible(false);
    std::shared_ptr<pf::gpu::DisplayObject> light = d;
    auto* movie = dynamic_cast<KMovieClip*>(parent);
    // In a parent with more than one frame a copy is registered in place of the element. The
    // element stays the source for place and scale.
    if (movie && movie->totalFrame() > 1) {
        auto it = lightCopies_.find(d.get());
        auto* src = dynamic_cast<KMovieClip*>(d.get());
        // The copy is made once per element and found again by its address on later calls, so
        // returning to a frame makes no second light.
        if (it == lightCopies_.end() && src) {
            auto copy = KMovieClip::create(src->libObj(), src->mcName());
            copy->completeDispose = src->completeDispose;
            copy->timeScale(src->timeScale());
            copy->setScaleX(src->scaleX());
            copy->setScaleY(src->scaleY());
            copy->setName(src->name());
            it = lightCopies_.emplace(d.get(), LightCopy{d, copy}).first;
            std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
            const pf::gpu::DisplayObject* key = d.get();
            src->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [weak, key](pf::gpu::Event&) {
                if (auto self = weak.lock()) self->lightDisposed(key);
            });
        }
        if (it != lightCopies_.end()) {
            try {
                // Colour and alpha are carried over on each call, as the timeline may have changed
                // them. A colour that cannot be copied is ignored and the light is still added.
                if (src) it->second.copy->color(src->color());
            } catch (...) {
            }
            it->second.copy->setAlpha(d->alpha());
            light = it->second.copy;
        }
    }
    addLight(light, parent->sharedFromThis(), d);
}

// The scene's lights, sources, shadows and sounds at its dispose.
void KWorld::disposeLightsAndSounds() {
    // The listener is registered with KMovieClip as a class, not with this scene, so it has to be
    // taken out by its id.
    if (displayNameListener_ != 0) KMovieClip::removeDisplayNameListener(displayNameListener_);
    displayNameListener_ = 0;
    for (LightRecord& r : lightV)
        if (r.d) r.d->removeFromParent(true);
    lightV.clear();
    for (auto& [key, copy] : lightCopies_)
        if (copy.copy) copy.copy->dispose();
    lightCopies_.clear();
    if (slight) slight->dispose();
    slight.reset();
    if (lightSp_) lightSp_->removeFromParent(true);
    lightSp_.reset();
    lightStarts_.clear();
    // A shadow refresh may still be waiting; it is cancelled so that it does not fire for a
    // disposed scene.
    if (KSetTimeout* t = KSetTimeout::instance(); t && shadowFlushID_ != 0) t->clearTimeout(shadowFlushID_);
    shadowFlushID_ = 0;
}
