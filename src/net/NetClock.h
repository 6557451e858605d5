#pragma once
// NetClock: the clock that times the command channel's reply timeout and the
// connect timeouts of both command sockets. These count on the GPU layer's
// animation clock, which stands still while the app is in the background, so
// a request never times out there. The GPU layer is not wired to the network
// yet, so the channel asks this small interface instead; the display
// bring-up installs an adapter onto the GPU layer's clock with install().
// Until then (and when nothing is installed) a RuntimeNetClock serves: it
// counts frame time of the net runtime only while the app is active.
//
// Calls fire on the frame thread. An id is never 0 and never reused by one
// clock; cancelling an id that fired or was cancelled does nothing.
#include <cstdint>
#include <functional>
#include <memory>

class NetClock {
public:
    using Id = std::uint64_t;

    virtual ~NetClock();

    // Calls `call` once after `seconds` of this clock's running time.
    virtual Id delayCall(double seconds, std::function<void()> call) = 0;
    virtual void cancel(Id id) = 0;

    // The installed clock, or the default one (made on first use for the
    // net runtime).
    static NetClock& current();
    static std::shared_ptr<NetClock> shared();
    // Puts `clock` in charge of every later call; null goes back to the
    // default. Calls already armed stay with the clock that armed them.
    static void install(std::shared_ptr<NetClock> clock);
    // Drops the installed and the default clock with every call they hold.
    // Teardown only (the default clock hooks into the runtime, so this must
    // run while that runtime still lives).
    static void reset();

private:
    static std::shared_ptr<NetClock>& slot();
};
