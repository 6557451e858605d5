#pragma once
// Driving a client runtime while a real peer on another thread (a test
// server) does its part.
//
// Tests keep time on a virtual clock and never sleep to let time pass. A real
// socket is different: its bytes arrive when the peer's thread has sent them
// and the kernel has delivered them, which takes real time that no clock of
// ours controls. So these helpers, and only these, give the peer's thread a
// moment between frames (a sleep well below a millisecond), and give up
// after a real-time bound so that a broken test fails instead of hanging.
#include <chrono>
#include <functional>

namespace pf {
class Runtime;
}

namespace pf::test {

// Generous: a loopback exchange takes microseconds, but sanitizer builds on
// a loaded machine can be slow.
inline constexpr std::chrono::seconds kPumpRealTimeLimit{20};
inline constexpr int kDefaultPumpFrames = 600;

// Steps frames of a virtual-clock runtime (each moves the clock one frame
// interval on) until `done` holds; at most `maxFrames` frames. For waits
// that are meant to let virtual time pass, like a timeout running out.
bool pumpUntil(Runtime& runtime, const std::function<bool()>& done, int maxFrames = kDefaultPumpFrames);

// Runs frames at the runtime's present time (a virtual clock stays still)
// until `done` holds: for waiting on the peer's I/O without letting any
// timeout of the code under test run out meanwhile.
bool waitUntil(Runtime& runtime, const std::function<bool()>& done);

}  // namespace pf::test
