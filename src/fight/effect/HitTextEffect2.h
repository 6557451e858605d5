#pragma once
// HitTextEffect2: pops ready-made displays (engine clips drawing an effect
// text) up over the fight scene. Each grows from nothing with an overshoot
// while rising 150 × powerScale and flashing white (brightness 1 fading to
// 0.1 over 0.5 s), holds 0.5 s, then drops back while shrinking and fading
// (0.5 s), and is disposed: 1.5 s in all. The container joins its root (the
// scene's camera-moved content) while something is up. It is disposed with
// the scene, or at the next screen change.
#include <memory>
#include <vector>

#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class ColorMatrixFilter;
class DisplayObjectContainer;
class Tween;
}  // namespace pf::gpu

class HitTextEffect2 : public pf::gpu::Sprite {
public:
    explicit HitTextEffect2(std::weak_ptr<pf::gpu::DisplayObjectContainer> root);
    ~HitTextEffect2() override;

    // d is placed by the caller in the root's units; one already up is ignored.
    void show(const std::shared_ptr<pf::gpu::DisplayObject>& d, int dir = 1, int effectType = 0);
    void dispose() override;

    struct Entry {
        std::shared_ptr<pf::gpu::DisplayObject> d;
        int dir = 1, effectType = 0;
        std::shared_ptr<pf::gpu::Tween> tween, brightTween;
        std::shared_ptr<double> brightness;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    void finish(pf::gpu::DisplayObject* d);
    std::weak_ptr<pf::gpu::DisplayObjectContainer> root_;
    std::vector<Entry> entries_;
    bool disposed_ = false;
};
