#pragma once
// KDisplacementMapEffect: a circular ripple over the fight scene. A
// displacement filter on the scene's filter chain reads a radial map (a red
// disc whose alpha is 1 out to half its radius and falls to 0 at the rim,
// 300 × powerScale points across) that swells from a point of the front
// walking line, grows to ts times its size and dies down again, time
// seconds in all. The map is drawn once (and again into the same texture
// after a lost GPU context); camera moves and zooms place it again, at most
// once per 30 ms, so the ripple stays on its spot of the scene.
//
// One ripple runs at a time: a show with a point starts over there. Nothing
// shows with particles switched off, without a scene, with the scene's
// `noShowMapEffect`, or without a drawing context. The engine's restart
// disposes the singleton.
#include <limits>
#include <memory>
#include <optional>

#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {
class DisplacementMapFilter;
class DisplayObject;
class SubTexture;
class Texture;
class Tween;
}  // namespace pf::gpu
class KWorld;

class KDisplacementMapEffect : public std::enable_shared_from_this<KDisplacementMapEffect> {
public:
    static constexpr double kMapSize = 300;
    static constexpr double kReshowMs = 30;

    static KDisplacementMapEffect& getInstance();
    static KDisplacementMapEffect* instance() { return instance_.get(); }
    ~KDisplacementMapEffect();

    // p in the front walking-line layer's units; none: show again at the
    // last point. ts 0 or less grows nothing (taken as 1).
    void show(std::optional<pf::gpu::Point> p = std::nullopt, double ts = 10, double time = 1, double size = 200);
    // Ends the running ripple (the map stays for the next one).
    void disposeEffect();
    // Ends it and frees the map; the next getInstance makes a new effect.
    void dispose();

    bool isLoop = false;

    // Inspection.
    const std::shared_ptr<pf::gpu::DisplacementMapFilter>& filter() const { return filter_; }
    const std::shared_ptr<pf::gpu::Texture>& mapTexture() const { return map_; }
    const std::shared_ptr<pf::gpu::Texture>& mapView() const { return view_; }
    const pf::gpu::Point& point() const { return point_; }
    double sizeFactor() const { return s_; }
    double time() const { return time_; }
    bool isRunning() const { return tween_ != nullptr; }
    // The filter's map point: the map's top left, from the scene's origin.
    pf::gpu::Point mapPoint() const { return mapPoint_; }

    struct Values;

private:
    KDisplacementMapEffect() = default;
    void drawMap();
    void grow(double ts, double time, double size);
    void listen(KWorld& world);
    void unlisten();

    static inline std::shared_ptr<KDisplacementMapEffect> instance_;
    std::shared_ptr<pf::gpu::Texture> map_, view_;
    std::shared_ptr<pf::gpu::DisplacementMapFilter> filter_;
    std::shared_ptr<pf::gpu::Tween> tween_;
    std::shared_ptr<Values> values_;
    std::weak_ptr<pf::gpu::DisplayObject> world_;
    pf::gpu::EventListenerId moveId_{}, scaleId_{}, disposeId_{};
    pf::gpu::Point point_{}, mapPoint_{};
    double last_ = -std::numeric_limits<double>::infinity();
    double time_ = 1, s_ = 1;
    bool animated_ = false;
};
