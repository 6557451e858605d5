// The icon clip: its built size and its touch quad over the first area.
#include "engine/media/IcoKMovieClip.h"

#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Quad.h"

namespace {
// The colour of the engine's invisible rectangles; it never shows.
constexpr std::uint32_t kQuadColor = 16711680;
}  // namespace

std::shared_ptr<IcoKMovieClip> IcoKMovieClip::create(const pf::Value& libObj, const std::string& mcName,
                                                     double scale, const Options& options) {
    auto clip = std::make_shared<IcoKMovieClip>(options);
    // Without a library record the clip comes back empty: both src sizes stay 0 and no stage-turn
    // disposal is registered.
    if (libObj.isNullish()) return clip;
    // The registered callback holds a weak pointer, since a shared one would keep the clip alive
    // for as long as it stays registered.
    std::weak_ptr<IcoKMovieClip> weak = clip;
    Util::addTurnStageDispose(clip.get(), [weak] {
        if (auto c = weak.lock()) c->dispose();
    });
    clip->setMovieObject(libObj, mcName, scale, options.delayInit, options.set_libScale);
    // Measured before the quad joins, so an area reaching past the artwork can't enlarge the
    // remembered size.
    clip->srcHeight = clip->height();
    clip->srcWidth = clip->width();
    auto areas = clip->getCurrArea().asArray();
    if (areas && areas->length() > 0) {
        pf::Value first = areas->get(0);
        auto quad = std::make_shared<pf::gpu::Quad>(1, 1, kQuadColor);
        quad->setWidth(first["w"].toNumber());
        quad->setHeight(first["h"].toNumber());
        quad->setX(first["x"].toNumber());
        quad->setY(first["y"].toNumber());
        quad->setAlpha(0);
        clip->addChild(quad);
    }
    return clip;
}

// Covers a clip dropped without dispose(), whose address would otherwise stay registered after its
// memory is gone.
IcoKMovieClip::~IcoKMovieClip() { Util::removeTurnStageDispose(this); }

void IcoKMovieClip::dispose() {
    Util::removeTurnStageDispose(this);
    KMovieClip::dispose();
}
