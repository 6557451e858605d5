// Util's engine clock: milliseconds that follow the device's time, stepped
// on every read and by a 5 s timer, never by more than 10 s at once, so that
// after a long suspension the engine's timeouts move on by at most 10 s.
//
// Steps are measured on the runtime's clock, which is monotonic (and
// virtual in tests): setting the device's wall clock back does not move the
// engine clock back. The clock's start value is the wall-clock time, so
// that daily times (getTimeout) read it as a date.
#include <chrono>

#include "engine/foundation/Util.h"
#include "platform/runtime/Runtime.h"

namespace {

struct EngineClock {
    bool started = false;
    double value = 0;
    double parentT = 0;  // runtime time of the previous step
    pf::Runtime* timerRuntime = nullptr;
    pf::TimerId timer{};
};

EngineClock& engineClock() {
    static EngineClock clock;
    return clock;
}

double wallClockMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void stepClock();

void armTimer() {
    EngineClock& c = engineClock();
    pf::Runtime& runtime = Util::runtime();
    if (c.timerRuntime == &runtime && runtime.hasTimer(c.timer)) return;
    c.timerRuntime = &runtime;
    c.timer = runtime.setInterval(Util::kClockTickMs, [] { stepClock(); });
}

void stepClock() {
    EngineClock& c = engineClock();
    double now = Util::runtime().now();
    double diff = now - c.parentT;
    c.parentT = now;
    // A runtime reset onto another clock reads as a step back: nothing passed.
    if (!(diff > 0)) diff = 0;
    if (diff > Util::kMaxClockStepMs) diff = Util::kMaxClockStepMs;
    c.value += diff;
}

}  // namespace

double Util::timestamp() {
    EngineClock& c = engineClock();
    if (!c.started) {
        c.started = true;
        c.value = wallClockMs();
        c.parentT = Util::runtime().now();
    }
    armTimer();
    stepClock();
    return c.value;
}

void Util::timestamp(double value) {
    if (std::isnan(value)) return;
    EngineClock& c = engineClock();
    if (!c.started) {
        c.started = true;
        c.parentT = Util::runtime().now();
    }
    c.value = value;
    armTimer();
}

void Util::resetClock() {
    EngineClock& c = engineClock();
    if (c.timerRuntime && c.timerRuntime == &Util::runtime()) c.timerRuntime->cancelTimer(c.timer);
    c = EngineClock{};
}
