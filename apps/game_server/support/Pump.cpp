// Frame pumping with a short pause for a peer on another thread.
#include "support/Pump.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/runtime/Runtime.h"

namespace pf::test {

namespace {

// Short enough that thousands of frames cost well under a second, long
// enough that a busy-waiting test does not starve the server's thread.
constexpr std::chrono::microseconds kPeerPause{100};

struct Probes {
    std::mutex mutex;
    std::uint64_t next = 1;
    std::map<std::uint64_t, PeerWork::Probe> all;
};

Probes& probes() {
    static Probes p;
    return p;
}

short ready(int socket, short events) {
    if (socket < 0 || events == 0) return 0;
    pollfd p{socket, events, 0};
    if (::poll(&p, 1, 0) != 1) return 0;
    return static_cast<short>(p.revents & (events | POLLHUP | POLLERR));
}

// Whether a socket can still send. One shut for sending (a server that has
// closed its side and waits for the client to close too) polls writable for
// ever, though no write of it goes on: it waits for the client.
bool canSend(int socket) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return true;
    return info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT;
}

template <class RunFrame>
bool pump(const std::function<bool()>& done, int maxFrames, RunFrame runFrame) {
    using Clock = std::chrono::steady_clock;
    auto giveUp = Clock::now() + kPumpRealTimeLimit;
    for (int frames = 0; !done(); ++frames) {
        if (frames >= maxFrames || Clock::now() >= giveUp) return false;
        const auto before = Clock::now();
        if (PeerWork::waitIdle(done)) giveUp += Clock::now() - before;
        if (done()) return true;
        runFrame();
        if (done()) return true;
        std::this_thread::sleep_for(kPeerPause);
    }
    return true;
}

}  // namespace

std::uint64_t PeerWork::add(Probe probe) {
    Probes& p = probes();
    std::lock_guard lock(p.mutex);
    const std::uint64_t id = p.next++;
    p.all.emplace(id, std::move(probe));
    return id;
}

void PeerWork::remove(std::uint64_t id) {
    Probes& p = probes();
    std::lock_guard lock(p.mutex);
    p.all.erase(id);
}

bool PeerWork::busy() {
    Probes& p = probes();
    std::lock_guard lock(p.mutex);
    for (const auto& [id, probe] : p.all)
        if (probe()) return true;
    return false;
}

bool PeerWork::waitIdle(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kPeerWorkLimit;
    while (busy() && !(done && done())) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(kPeerPause);
    }
    return true;
}

void PeerSockets::set(const void* connection, int socket, bool reading, bool writing) {
    std::lock_guard lock(mutex_);
    connections_[connection] = {socket, reading, writing};
}

void PeerSockets::forget(const void* connection) {
    std::lock_guard lock(mutex_);
    connections_.erase(connection);
}

void PeerSockets::begin() {
    std::lock_guard lock(mutex_);
    ++working_;
}

void PeerSockets::end() {
    std::lock_guard lock(mutex_);
    if (working_ > 0) --working_;
}

bool PeerSockets::busy() const {
    std::lock_guard lock(mutex_);
    if (working_ > 0 || ready(listener_, POLLIN)) return true;
    for (const auto& [connection, s] : connections_) {
        const short events = static_cast<short>((s.reading ? POLLIN : 0) | (s.writing ? POLLOUT : 0));
        // A socket the client closed stays readable until the server sees it.
        const short got = ready(s.socket, events);
        if (got == 0) continue;
        if (got == POLLOUT && !canSend(s.socket)) continue;
        return true;
    }
    return false;
}

bool pumpUntil(Runtime& runtime, const std::function<bool()>& done, int maxFrames) {
    return pump(done, maxFrames, [&] { runtime.step(1); });
}

void stepWithPeers(Runtime& runtime, int n) {
    for (int i = 0; i < n; ++i) {
        PeerWork::waitIdle();
        runtime.step(1);
    }
}

bool waitUntil(Runtime& runtime, const std::function<bool()>& done) {
    return pump(done, std::numeric_limits<int>::max(), [&] { runtime.runFrame(); });
}

}  // namespace pf::test
