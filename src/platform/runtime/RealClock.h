#pragma once
// The wall clock of a normal run: a monotonic clock that starts at zero when
// it is made, so system time changes never move frame or timer time.
#include <chrono>

#include "platform/runtime/Clock.h"

namespace pf {

class RealClock final : public Clock {
public:
    RealClock();
    double now() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace pf
