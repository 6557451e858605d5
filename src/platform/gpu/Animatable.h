#pragma once
// Anything that the animation clock advances: tweens, delayed calls, clips,
// particle systems, skeleton players. Time is in seconds.
namespace pf::gpu {

class Animatable {
public:
    virtual ~Animatable() = default;
    virtual void advanceTime(double seconds) = 0;
};

}  // namespace pf::gpu
