// KBlendMode: the custom blend modes.
#include "engine/movie/KBlendMode.h"

#include "platform/gpu/BlendMode.h"

// Pairs each mode name with its source and destination factors, behind a flag that makes repeat
// calls return at once.
void KBlendMode::register_() {
    if (registered_) return;
    registered_ = true;
    using pf::gpu::BlendMode;
    BlendMode::registerMode(OVERLAY, "oneMinusSourceColor", "destinationColor");
    BlendMode::registerMode(OVERLAY2, "oneMinusDestinationAlpha", "destinationColor");
    BlendMode::registerMode(INVERT_MASK, "oneMinusDestinationColor", "oneMinusSourceColor");
    BlendMode::registerMode(BELOW_COLOR, "destinationAlpha", "sourceColor");
    BlendMode::registerMode(K_AIDA, "destinationColor", "sourceColor");
    // The result is source × destination + destination, so a black source pixel leaves the picture
    // unchanged and a white one doubles it.
    BlendMode::registerMode(K_LIGHT, "destinationColor", "one");
}
