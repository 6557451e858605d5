// Frame pumping with a short pause for a peer on another thread.
#include "support/Pump.h"

#include <limits>
#include <thread>

#include "platform/runtime/Runtime.h"

namespace pf::test {

namespace {

// Short enough that thousands of frames cost well under a second, long
// enough that a busy-waiting test does not starve the server's thread.
constexpr std::chrono::microseconds kPeerPause{100};

template <class RunFrame>
bool pump(const std::function<bool()>& done, int maxFrames, RunFrame runFrame) {
    const auto giveUp = std::chrono::steady_clock::now() + kPumpRealTimeLimit;
    for (int frames = 0; !done(); ++frames) {
        if (frames >= maxFrames || std::chrono::steady_clock::now() >= giveUp) return false;
        runFrame();
        if (done()) return true;
        std::this_thread::sleep_for(kPeerPause);
    }
    return true;
}

}  // namespace

bool pumpUntil(Runtime& runtime, const std::function<bool()>& done, int maxFrames) {
    return pump(done, maxFrames, [&] { runtime.step(1); });
}

bool waitUntil(Runtime& runtime, const std::function<bool()>& done) {
    return pump(done, std::numeric_limits<int>::max(), [&] { runtime.runFrame(); });
}

}  // namespace pf::test
