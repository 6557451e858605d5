// A disarmable call on the net clock.
#include "net/NetTimer.h"

void NetTimer::arm(double seconds, std::function<void()> call) {
    disarm();
    auto clock = NetClock::shared();
    clock_ = clock;
    id_ = clock->delayCall(seconds, [this, call = std::move(call)] {
        id_ = 0;
        call();
    });
}

void NetTimer::disarm() {
    if (id_ == 0) return;
    if (auto clock = clock_.lock()) clock->cancel(id_);
    id_ = 0;
}
