#pragma once
// The one time source of the process. Framework frames, the GPU layer's
// seconds and the engine's milliseconds are all read from a single Clock, so a
// test that swaps in a VirtualClock moves every consumer in step.

namespace pf {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the clock started; never goes backwards.
    virtual double now() const = 0;
};

}  // namespace pf
