// The 3D container of one layer element, and the name-only container.
#include "engine/movie/KSprite3D.h"

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"

// Holds one display element in a 3D container, passes play and stop on to it when it is a movie
// clip, and disposes it together with itself. registered_ mirrors the entry in the turn-stage
// disposal registry: dispose clears both, and the destructor removes the entry only if dispose has
// not run.
KSprite3D::KSprite3D() {
    Util::addTurnStageDispose(this, [this] { dispose(); });
    registered_ = true;
}

KSprite3D::~KSprite3D() {
    if (registered_) Util::removeTurnStageDispose(this);
}

void KSprite3D::addIDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    removeChildren();
    element_ = d;
    // A raw pointer into the object that element_ owns, so the two must change together; it is
    // null when the display is not an IDisplay.
    id_ = dynamic_cast<IDisplay*>(d.get());
    if (d) addChild(d);
}

void KSprite3D::play() {
    if (auto* mc = dynamic_cast<KMovieClip*>(element_.get())) mc->play();
}

void KSprite3D::stop() {
    if (auto* mc = dynamic_cast<KMovieClip*>(element_.get())) mc->stop(true);
}

void KSprite3D::dispose() {
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    // Moved to a local so that element_ is already empty while the element is being disposed, yet
    // the element lives until this method ends.
    std::shared_ptr<pf::gpu::DisplayObject> e = std::move(element_);
    id_ = nullptr;
    if (e) {
        if (e->parent() == this) removeChild(e.get());
        e->dispose();
    }
    pf::gpu::Sprite3D::dispose();
}
