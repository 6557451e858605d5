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
//
// On a loaded machine the peer's thread may get no processor for a long
// while. So no frame runs while a peer is at work on something the client
// has not seen yet (PeerWork below): a frame, and the virtual time it moves
// on, never passes while a request waits unread at the peer, an answer is
// being made or written, or a connection waits to be accepted. Timeouts and
// frame-counting watchdogs of the code under test then count only time in
// which the peer had done its part, as on a real device, however slowly the
// peer's thread is served.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace pf {
class Runtime;
}

namespace pf::test {

// Generous: a loopback exchange takes microseconds, but sanitizer builds on
// a loaded machine can be slow. Time spent waiting for a working peer does
// not count (up to kPeerWorkLimit a frame).
inline constexpr std::chrono::seconds kPumpRealTimeLimit{20};
inline constexpr int kDefaultPumpFrames = 600;
// A peer that seems busy longer than this before one frame is taken to be
// stuck: the frame runs, and the wait counts towards the bound above.
inline constexpr std::chrono::seconds kPeerWorkLimit{30};

// The peer servers' own word on whether they are at work for the client.
// Each server adds a probe (called on the test's thread, any time) and
// removes it before it stops. A peer that waits for the client (for its
// next request, for room in a full socket, for a test to release held or
// paused answers) is not at work.
class PeerWork {
public:
    using Probe = std::function<bool()>;
    static std::uint64_t add(Probe probe);
    static void remove(std::uint64_t id);
    static bool busy();
    // Until every peer is idle or `done` (when given) holds, or
    // kPeerWorkLimit has passed; false then.
    static bool waitIdle(const std::function<bool()>& done = {});

};

// A peer server's sockets as its probe sees them: the listening socket
// (a connection waiting to be accepted is work), and per connection whether
// the server reads it (then bytes waiting unread in it are work) and
// whether a write of the server's is under way (then room in the socket for
// more of it is work; a full socket, or one the server has shut for
// sending and whose closing waits for the client, is not). Also answers
// the server made and keeps for a moment (a delay) and steps it is in the
// middle of. Thread-safe; the server adds its probe (`busy`) to PeerWork.
class PeerSockets {
public:
    void listening(int socket) { listener_ = socket; }
    void set(const void* connection, int socket, bool reading, bool writing);
    void forget(const void* connection);
    // A delayed answer or a step the server is in the middle of.
    void begin();
    void end();
    bool busy() const;

    // One such step for as long as it lives.
    class Working {
    public:
        explicit Working(PeerSockets& sockets) : sockets_(sockets) { sockets_.begin(); }
        ~Working() { sockets_.end(); }
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;

    private:
        PeerSockets& sockets_;
    };

private:
    struct State {
        int socket;
        bool reading, writing;
    };
    mutable std::mutex mutex_;
    std::map<const void*, State> connections_;
    int listener_ = -1;
    int working_ = 0;
};

// Steps frames of a virtual-clock runtime (each moves the clock one frame
// interval on) until `done` holds; at most `maxFrames` frames. For waits
// that are meant to let virtual time pass, like a timeout running out.
bool pumpUntil(Runtime& runtime, const std::function<bool()>& done, int maxFrames = kDefaultPumpFrames);

// `n` frames of a virtual-clock runtime as step(n) runs them, each once the
// peers are idle (see PeerWork): for tests that count frames while a peer
// keeps sending.
void stepWithPeers(Runtime& runtime, int n = 1);

// Runs frames at the runtime's present time (a virtual clock stays still)
// until `done` holds: for waiting on the peer's I/O without letting any
// timeout of the code under test run out meanwhile.
bool waitUntil(Runtime& runtime, const std::function<bool()>& done);

}  // namespace pf::test
