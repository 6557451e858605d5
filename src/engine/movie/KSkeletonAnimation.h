#pragma once
// KSkeletonAnimation: the engine's skeleton display. Its hit test uses the
// bounding box of the attachments the skeleton shows (left and top edges
// inside, right and bottom outside) and caches that box for the size
// getters of the skeleton player.
#include <limits>
#include <memory>

#include "platform/media/SkeletonDisplay.h"

class KSkeletonAnimation : public pf::media::SkeletonDisplay {
public:
    explicit KSkeletonAnimation(std::shared_ptr<const pf::media::SkeletonData> skeletonData,
                                std::shared_ptr<pf::media::AnimationStateData> stateData = nullptr)
        : SkeletonDisplay(std::move(skeletonData), std::move(stateData)) {}

    // The display when the point lies in the attachments' box, else null;
    // the display tree asks only when the display is touchable.
    pf::gpu::DisplayObject* hitTest(const pf::gpu::Point& localPoint) override;
    // The box test itself, whatever the touchable flag.
    pf::gpu::DisplayObject* boxHitTest(const pf::gpu::Point& localPoint);

    std::string_view className() const override { return "KSkeletonAnimation"; }

protected:
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double _w = kNaN, _h = kNaN, _x = kNaN, _y = kNaN;
};
