// The installed clock and the default one.
#include "net/NetClock.h"

#include "net/NetRuntime.h"
#include "net/RuntimeNetClock.h"

NetClock::~NetClock() = default;

std::shared_ptr<NetClock>& NetClock::slot() {
    static std::shared_ptr<NetClock> clock;
    return clock;
}

NetClock& NetClock::current() { return *shared(); }

std::shared_ptr<NetClock> NetClock::shared() {
    auto& clock = slot();
    if (!clock) clock = std::make_shared<RuntimeNetClock>(NetRuntime::get());
    return clock;
}

void NetClock::install(std::shared_ptr<NetClock> clock) { slot() = std::move(clock); }

void NetClock::reset() { slot().reset(); }
