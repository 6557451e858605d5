// The monotonic wall clock behind a normal run.
#include "platform/runtime/RealClock.h"

namespace pf {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::now() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace pf
