#pragma once
// ISwfAnimation: what a bundle's update manager steps once per GPU frame.

namespace pf::gpu {
class Stage;
}

class ISwfAnimation {
public:
    virtual ~ISwfAnimation() = default;
    // One step of the animation's own clock.
    virtual void update() = 0;
    // The manager steps only animations that are visible themselves.
    virtual bool isAnimationVisible() const = 0;
    virtual pf::gpu::Stage* animationStage() const = 0;
};
