#pragma once
// FollowTileX: a trail that repeats an effect along x behind a moving clip.
// The effect clip laid first stands at 0; as the owner moves away from
// where the trail began, tiles of the same symbol are laid at every
// multiple of addW (0.7 of the effect's width) up to the distance, and a
// 1 × 1 mask quad stretched to the distance shows only the covered part.
// Ending waits 500 ms, then fades the trail out over 1 s and disposes it.
#include <limits>
#include <memory>

#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class Quad;
class Tween;
}  // namespace pf::gpu
class KMovieClip;

class FollowTileX : public pf::gpu::Sprite {
public:
    FollowTileX(const std::shared_ptr<KMovieClip>& effect, const pf::Value& p, KMovieClip& owner);
    ~FollowTileX() override;
    static std::shared_ptr<FollowTileX> create(const std::shared_ptr<KMovieClip>& effect, const pf::Value& p,
                                               KMovieClip& owner);

    void flushMove();
    void delayDispose();
    void dispose() override;

    pf::Value p;
    std::shared_ptr<KMovieClip> srcKM;
    KMovieClip* pkm = nullptr;
    double srcX = std::numeric_limits<double>::quiet_NaN();
    double wNum = 0;
    std::shared_ptr<pf::gpu::Quad> maskQ;
    double addW = 0;
    int znum = 0;
    double delayID = 0;
    std::shared_ptr<pf::gpu::Tween> t;
    bool isDispose = false;
    // The tiles laid so far, in the order they were laid.
    const std::vector<std::shared_ptr<KMovieClip>>& tiles() const { return tiles_; }

    std::string_view className() const override { return "FollowTileX"; }

private:
    // The bind point's x in the owner's parent's space; NaN without one.
    double bindX() const;

    std::weak_ptr<pf::gpu::DisplayObject> pkmRef_;
    std::vector<std::shared_ptr<KMovieClip>> tiles_;
    pf::gpu::EventListenerId ownerDispose_{};
    bool registered_ = false;
};
