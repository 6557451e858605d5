#pragma once
// WinkMoveLogic: the blink of a game sprite. The sprite vanishes (paused,
// invincible, invisible, border checks off), a trail of eleven white
// afterimages of its current frame streaks to the destination, and the
// sprite fades in there, possibly on the other walking line. The optional
// labels "瞬移开始" and "瞬移结束" of the sprite frame it.
//
// Timeline from the vanishing: 0.3 s still, the sprite arrives at 1.3 s
// (its motion integrator starts again, `finRet` runs once), the
// afterimages are gone at 1.8 s. Everything runs on the animation clock.
//
// A clean-up during a blink that has not arrived yet (a new blink, the
// sprite's dispose) gives the sprite back what the vanishing took: its
// pause, its invincibility and its border check as they were before.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {
class ColorMatrixFilter;
class Image;
class Texture;
class Tween;
}  // namespace pf::gpu
class KGameSprite;

class WinkMoveLogic : public std::enable_shared_from_this<WinkMoveLogic> {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr int kImages = 11;

    // The sprite's current frame drawn into a texture: t, the drawn area's
    // top left (x, y) in the sprite's coordinates, the drawing scale s.
    struct Snapshot {
        std::shared_ptr<pf::gpu::Texture> t;
        double x = 0, y = 0, s = 1;
    };
    // The frame's picture (none without a drawing context or an empty frame).
    static std::optional<Snapshot> snapshot(KGameSprite& kg);

    explicit WinkMoveLogic(const std::shared_ptr<KGameSprite>& kg);
    ~WinkMoveLogic();

    // toX NaN: a random place inside the walkable range, at most 2000 ×
    // powerScale away; line -1: either line with equal chance.
    void start(double toX = NaN, int line = -1, pf::Fn finRet = {});
    // Ends a running blink at once.
    void dispose();

    bool isStarting() const { return isStarting_; }
    bool isArrived() const { return arrived_; }
    double toX() const { return toX_; }
    int line() const { return line_; }
    const std::vector<std::shared_ptr<pf::gpu::Image>>& imgCatch() const { return imgCatch_; }
    std::size_t tweenCount() const { return tv_.size(); }

private:
    void vanish();
    void arrive();
    void cleanUp();
    void stopListening();
    void callFinRet();

    std::weak_ptr<KGameSprite> kg_;
    std::vector<std::shared_ptr<pf::gpu::Image>> imgCatch_;
    std::vector<std::shared_ptr<pf::gpu::Tween>> tv_;
    std::shared_ptr<pf::gpu::ColorMatrixFilter> cf_;
    std::shared_ptr<pf::gpu::Texture> texture_;
    bool isStarting_ = false;
    bool arrived_ = true;
    double toX_ = NaN;
    int line_ = -1;
    pf::Fn finRet_;
    // What the vanishing took, given back by a clean-up before arrival.
    bool wasPaused_ = false, wasNoUnderAttack_ = false, wasCheckBorder_ = false;
    pf::gpu::EventListenerId labelId_{}, completeId_{}, endLabelId_{};
};
