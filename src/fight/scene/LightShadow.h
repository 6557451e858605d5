#pragma once
// Light-shadow sources: points with a radius of influence that the scene's
// movies list per frame (symbol key `lightShadow`). Near the camera centre
// a source blends the scene light towards its own values; near a game
// sprite it casts the sprite's stretched shadows (ShadowLogic).
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {
class Image;
}
class KGameSprite;
class KMovieClip;

// One cast shadow of a sprite near a source (or the sprite's own image for
// sources with `ums`).
struct CastShadow {
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    std::shared_ptr<pf::gpu::Image> si;
    // The shadow image is a copy made for this source (not the own image).
    bool isCopy = false;
    double srcH = 0;
    // The flicker's offset on the length; NaN while no flicker runs.
    double currH = NaN;
    double maxH = 0, minH = 0, randAddH = 0, randAddS = 0, moveH = 0;
    bool isToSmall = false;
    bool flickers() const { return !std::isnan(currH); }
};

struct LightShadowRecord {
    // The source data (shared movie data of the carrying clip's symbol).
    pf::Value o;
    std::weak_ptr<KMovieClip> km;
    // Centre and radius in the shadow layer's units, written by each refresh.
    double x = 0, y = 0, lr = 0;
    // The cast shadows of the sprites near it; none until the first.
    std::optional<std::map<const KGameSprite*, CastShadow>> sd;
    bool visible() const { return o.get("visible").toBoolean(); }
};
