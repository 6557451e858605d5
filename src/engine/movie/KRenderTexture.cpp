// KRenderTexture: a render texture that a lost context disposes.
#include "engine/movie/KRenderTexture.h"

#include "engine/foundation/Util.h"

// Ties a render texture's life to stage turns and context restores, both of which end in dispose.
KRenderTexture::KRenderTexture(int width, int height, bool persistent, double scale, std::string_view)
    : pf::gpu::RenderTexture(width, height, persistent, scale) {
    setOnRestore([](pf::gpu::RenderTexture& self) { self.dispose(); });
    Util::addTurnStageDispose(this, [this] { dispose(); });
}

KRenderTexture::~KRenderTexture() { Util::removeTurnStageDispose(this); }

void KRenderTexture::dispose() {
    // Both callbacks are dropped before the base class releases the texture, so neither can call
    // dispose again later.
    Util::removeTurnStageDispose(this);
    isDispose = true;
    setOnRestore(nullptr);
    pf::gpu::RenderTexture::dispose();
}
