// Pie-section masks.
#include "engine/movie/KQuadSection.h"

#include "engine/movie/KMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/Mesh.h"

// Shows elements through a section mask that starts fully open at ratio 1. For elements that need
// a wrapper, wrap moves placement from the element to the wrapper and unwrap moves it back, so
// code that positions the wrapper in between doesn't lose its changes. Colour and texture calls
// pass through to the wrapped element when it is a mesh.
KQuadSection::KQuadSection(double width, double height, std::uint32_t color) : QuadSection(width, height, color) {
    setRatio(1);
    setTouchable(false);
}

namespace {

// Returns undefined for a type without options, which lets wrap keep the options the wrapper
// already has.
pf::Value opOf(pf::gpu::DisplayObject& d) {
    if (auto* img = dynamic_cast<KImage*>(&d)) return img->op;
    if (auto* li = dynamic_cast<LargeImage*>(&d)) return li->op;
    if (auto* c = dynamic_cast<KShap*>(&d)) return c->op;
    if (auto* q = dynamic_cast<IQuadSection*>(&d)) return q->op();
    return pf::Value();
}

}  // namespace

KQuadSectionMovieClip::KQuadSectionMovieClip() { setTouchable(false); }

std::shared_ptr<KQuadSectionMovieClip> KQuadSectionMovieClip::wrap(const std::shared_ptr<pf::gpu::DisplayObject>& d,
                                                                   std::shared_ptr<KQuadSectionMovieClip> reuse) {
    std::shared_ptr<KQuadSectionMovieClip> w = reuse ? std::move(reuse) : std::make_shared<KQuadSectionMovieClip>();
    // A reused wrapper first gives back a different element it still holds.
    if (w->d && w->d != d) w->unwrap();
    w->d = d;
    w->setX(d->x());
    w->setY(d->y());
    w->setPivotX(d->pivotX());
    w->setPivotY(d->pivotY());
    pf::Value o = opOf(*d);
    if (!o.isUndefined()) w->op_ = o;
    // The wrapper now carries position and pivot; leaving them on the element would apply them
    // twice.
    d->setPivotX(0);
    d->setPivotY(0);
    d->setX(0);
    d->setY(0);
    w->mc = dynamic_cast<KMovieClip*>(d.get());
    w->setName(d->name());
    if (pf::gpu::DisplayObjectContainer* parent = d->parent(); parent && parent != w.get()) {
        const int index = parent->getChildIndex(d.get());
        // Inserting before removing keeps the depth: with d at index 2, the wrapper takes 2, d
        // moves to 3 and then leaves.
        parent->addChildAt(w, index);
        parent->removeChild(d.get());
    }
    // The section covers the element's own bounds, in its own space.
    const pf::gpu::Rectangle own = d->getBounds(d.get());
    // A section of unchanged size is kept; a new one takes over the old ratio, so a running sweep
    // doesn't jump.
    if (!w->qs || w->qs->sectionWidth() != own.width || w->qs->sectionHeight() != own.height) {
        const double ratio = w->qs ? w->qs->ratio() : 1.0;
        w->qs = std::make_shared<KQuadSection>(own.width, own.height);
        w->qs->ratio(ratio);
    }
    w->qs->setX(own.x);
    w->qs->setY(own.y);
    if (d->parent() != w.get()) w->addChild(d);
    d->setMask(w->qs);
    return w;
}

void KQuadSectionMovieClip::unwrap() {
    std::shared_ptr<pf::gpu::DisplayObject> e = d;
    if (!e) return;
    e->setMask(nullptr);
    e->setX(x());
    e->setY(y());
    e->setPivotX(pivotX());
    e->setPivotY(pivotY());
    if (pf::gpu::DisplayObjectContainer* parent = this->parent()) {
        parent->addChildAt(e, parent->getChildIndex(this));
        removeFromParent();
    } else if (e->parent() == this) {
        removeChild(e.get());
    }
    // With d empty a second unwrap returns at once. The section stays, so its ratio survives for
    // reuse.
    d.reset();
    mc = nullptr;
}

void KQuadSectionMovieClip::color(std::uint32_t rgb) {
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(d.get())) mesh->setColor(rgb);
}

std::uint32_t KQuadSectionMovieClip::color() const {
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(d.get())) return mesh->color();
    return 0xFFFFFF;
}

void KQuadSectionMovieClip::texture(std::shared_ptr<pf::gpu::Texture> t) {
    // A wrapped movie clip has no single texture to replace, so the call is ignored.
    if (mc) return;
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(d.get())) mesh->setTexture(std::move(t));
}

std::shared_ptr<pf::gpu::Texture> KQuadSectionMovieClip::texture() const {
    if (mc) return nullptr;
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(d.get())) return mesh->texture();
    return nullptr;
}
