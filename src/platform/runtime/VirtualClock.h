#pragma once
// A clock that moves only when told to, so tests can step frames and timers
// exactly and never wait for real time to pass.
#include "platform/runtime/Clock.h"

namespace pf {

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double startMs = 0.0) : now_(startMs) {}

    double now() const override { return now_; }
    // Moves the clock forward; negative or non-finite steps are ignored so the
    // clock never runs backwards.
    void advance(double ms);
    // Sets the clock to `ms` if that is not before the current time.
    void set(double ms);

private:
    double now_;
};

}  // namespace pf
