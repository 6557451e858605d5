// The hand-driven clock of tests.
#include "platform/runtime/VirtualClock.h"

#include <cmath>

namespace pf {

void VirtualClock::advance(double ms) {
    if (std::isfinite(ms) && ms > 0.0) now_ += ms;
}

void VirtualClock::set(double ms) {
    if (std::isfinite(ms) && ms > now_) now_ = ms;
}

}  // namespace pf
