#pragma once
// pf::net::NetService: the network machinery that one runtime shares. It owns
// a Boost.Asio io_context and a curl multi handle and polls both, never
// blocking, from the runtime's Poll phase, so that every socket and HTTP
// callback arrives on the frame thread during a frame.
//
// Each frame's poll has a budget: at most kMaxHandlersPerFrame completion
// handlers, and no more once kPollBudgetMs of real time went by. What is left
// stays queued for the next frame, so a peer that floods the connection slows
// its own traffic down but never freezes the frame loop (or the timeouts that
// count frames).
//
// The service is made on first use for a runtime and is owned by its Poll
// hook alone: when the runtime is reset (or destroyed) the hook goes, the
// service goes with it, and every connection or transfer still living on it
// is orphaned: its sockets and curl handles are released at once and it
// delivers nothing more. Connections therefore never hold the service alive;
// they keep a plain pointer that the service clears when it orphans them.
//
// Internal to src/platform/net: the public classes (WebSocketClient,
// TcpSocket, HttpClient) are the API.
#include <cstddef>
#include <memory>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace pf {
class Runtime;
}

namespace pf::net {

class NetService {
public:
    // Enough for every reply and push of a normal frame many times over.
    static constexpr std::size_t kMaxHandlersPerFrame = 256;
    // A quarter of a 30 fps frame, so drawing and the app keep the rest.
    static constexpr double kPollBudgetMs = 8.0;

    // A connection or transfer that lives on the service.
    class Member {
    public:
        virtual ~Member() = default;
        // Once per frame after the I/O was polled, with the runtime's clock:
        // where deadlines (connect timeouts, request timeouts) are checked.
        virtual void tick(double nowMs) = 0;
        // The service is going away: release every OS resource now (the
        // io_context and the curl multi handle are still alive during the
        // call, not after) and deliver no event from now on.
        virtual void orphan() = 0;
        // A curl transfer started through startTransfer() has ended with
        // this CURLcode; the handle is already out of the multi handle.
        virtual void transferDone(int curlCode) { (void)curlCode; }
    };

    // The runtime's service, made and hooked into its Poll phase on first use.
    static std::shared_ptr<NetService> of(Runtime& runtime);

    ~NetService();
    NetService(const NetService&) = delete;
    NetService& operator=(const NetService&) = delete;

    boost::asio::io_context& io();
    // The runtime's clock, in milliseconds.
    double now() const;

    // Members are ticked each frame (in enrolment order) until they die.
    void enroll(std::weak_ptr<Member> member);

    // Adds a prepared curl easy handle to the multi handle; false when curl
    // refuses it. The member hears transferDone() when it ends.
    bool startTransfer(void* easy, std::weak_ptr<Member> member);
    // Takes a running transfer out without a transferDone() call.
    void stopTransfer(void* easy);

private:
    struct State;

    explicit NetService(Runtime& runtime);
    void poll();
    void pollTransfers();

    Runtime& runtime_;
    std::unique_ptr<State> state_;
};

}  // namespace pf::net
