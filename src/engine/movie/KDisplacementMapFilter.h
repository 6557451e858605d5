#pragma once
// KDisplacementMapFilter: prepares the water displacement texture of a
// background layer named "水波" and keeps it in a cache shared by every
// layer of the same map size and wave count. The texture comes back after
// a lost GPU context from a new water picture. No filter is built from it:
// the layer looks as it is.
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"

namespace pf::gpu {
class DisplayObject;
class Texture;
}

class KDisplacementMapFilter : public pf::gpu::Animatable, public std::enable_shared_from_this<KDisplacementMapFilter> {
public:
    // o: the layer's data record (options wpx, wn, ws in o.op); _w, _h an optional size.
    KDisplacementMapFilter(std::shared_ptr<pf::gpu::DisplayObject> d, const pf::Value& o, double w = NaN,
                           double h = NaN);
    ~KDisplacementMapFilter() override;

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    void start();
    void advanceTime(double) override {}
    void setScaleX(double) {}
    void setScaleY(double) {}
    void dispose();
    // Disposes every cached water texture.
    static void disposeAll();

    double wpx() const { return wpx_; }
    double wn() const { return wn_; }
    double ws() const { return ws_; }
    double mapWidth() const { return w_; }
    double mapHeight() const { return h_; }
    double bottom() const { return bottom_; }
    // The cache key of this layer's texture: "width_height_wn".
    const std::string& key() const { return key_; }
    static std::shared_ptr<pf::gpu::Texture> cached(const std::string& key);
    static std::size_t cacheSize() { return T_CATCH.size(); }

private:
    static inline std::map<std::string, std::shared_ptr<pf::gpu::Texture>> T_CATCH;
    std::shared_ptr<pf::gpu::DisplayObject> d_;
    double wpx_ = -20, wn_ = 1, ws_ = 1;
    double w_ = 0, h_ = 0, bottom_ = 0;
    std::string key_;
};
