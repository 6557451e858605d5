// KDisplacementMapFilter: the cached water textures of "水波" layers.
#include "engine/movie/KDisplacementMapFilter.h"

#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KTexture.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"

// Works out the size and wave count of a water map and keeps one texture for each combination in a
// static map. The constructor does all the preparing. start and dispose just join and leave the
// GPU juggler, whose ticks do nothing here, and disposeAll empties the shared map. start uses
// shared_from_this, so the object must already be owned by a shared_ptr.
KDisplacementMapFilter::KDisplacementMapFilter(std::shared_ptr<pf::gpu::DisplayObject> d, const pf::Value& o, double w,
                                               double h)
    : d_(std::move(d)) {
    const pf::Value op = o.get("op");
    if (!op.get("wpx").isNullish()) wpx_ = op.get("wpx").toNumber();
    if (!op.get("wn").isNullish()) wn_ = op.get("wn").toNumber();
    if (!op.get("ws").isNullish()) ws_ = op.get("ws").toNumber();
    w_ = std::isnan(w) ? 2 * d_->width() : w;
    // With h = 100 the map is 200 high and bottom is -100; without h, an object 100 high gives 300
    // and -100.
    if (!std::isnan(h)) {
        bottom_ = -h;
        h_ = 2 * h;
    } else {
        bottom_ = -d_->height();
        h_ = 3 * d_->height();
    }
    key_ = pf::numberToString(w_) + "_" + pf::numberToString(h_) + "_" + pf::numberToString(wn_);
    if (T_CATCH.contains(key_)) return;
    const int mapW = static_cast<int>(w_), mapH = static_cast<int>(h_), waves = static_cast<int>(wn_);
    auto water = Util::getWaterBitmapData(mapW, mapH, waves);
    // Nothing is cached on failure, so the next layer with this key tries again.
    if (!water) return;
    auto texture = KTexture::fromBitmapData(water);
    if (!texture) return;
    // After a lost context the texture is filled from a new water picture.
    texture->setOnRestore([mapW, mapH, waves](pf::gpu::ConcreteTexture& t) {
        // The sizes are captured by copy because the cached texture can outlive this object.
        if (auto again = Util::getWaterBitmapData(mapW, mapH, waves)) t.uploadBitmapData(*again);
    });
    T_CATCH[key_] = texture;
}

KDisplacementMapFilter::~KDisplacementMapFilter() = default;

std::shared_ptr<pf::gpu::Texture> KDisplacementMapFilter::cached(const std::string& key) {
    auto it = T_CATCH.find(key);
    return it == T_CATCH.end() ? nullptr : it->second;
}

void KDisplacementMapFilter::start() {
    if (auto* gpu = pf::gpu::GpuRuntime::current()) gpu->juggler().add(shared_from_this());
}

void KDisplacementMapFilter::dispose() {
    if (auto* gpu = pf::gpu::GpuRuntime::current()) gpu->juggler().remove(this);
}

void KDisplacementMapFilter::disposeAll() {
    for (auto& [key, texture] : T_CATCH)
        if (texture) texture->dispose();
    T_CATCH.clear();
}
