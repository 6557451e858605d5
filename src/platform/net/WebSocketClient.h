#pragma once
// pf::net::WebSocketClient: the client end of a WebSocket (ws://) carrying
// binary messages, as the command channel to the game server uses it.
//
// Events arrive on the frame thread, during the runtime's Poll phase, in the
// order things happened on the connection:
//   open           the handshake succeeded; send() works from now on
//   message        one complete message (fragments already joined)
//   ioError        the open connection failed (a protocol error, a message
//                  over the size cap, a failed write); `closed` follows
//   closed         the open connection ended, by the peer or after ioError
//   connectFailed  the attempt never opened: refused, handshake declined,
//                  bad URL, or the connect timeout ran out; nothing follows
// After close() (or a new connect()) the old connection tells nothing more,
// so an owner never hears a late notice of a connection it has let go.
//
// The connect timeout counts on the runtime's clock, so tests drive it with
// the virtual clock. A client must not be used after its runtime is gone;
// when the runtime is reset, open connections are dropped silently.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/ConnectionState.h"
#include "platform/runtime/Runtime.h"

namespace pf::net {

class WebSocketClient {
public:
    // Long enough for a slow mobile network, short enough that a hung
    // handshake does not leave the user staring at a spinner.
    static constexpr double kDefaultConnectTimeoutMs = 10000.0;
    // Larger messages are refused: nothing the game server sends comes close,
    // and an unbounded message would let a broken peer exhaust memory.
    static constexpr std::size_t kDefaultMaxMessageBytes = 16u << 20;

    using State = ConnectionState;

    struct Events {
        std::function<void()> open;
        std::function<void(const std::vector<std::uint8_t>& bytes)> message;
        std::function<void(const std::string& error)> ioError;
        std::function<void()> closed;
        std::function<void(const std::string& error)> connectFailed;
    };

    explicit WebSocketClient(Runtime& runtime = Runtime::instance());
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Takes effect at once, also for a connection under way; safe to call
    // from inside an event.
    void setEvents(Events events);
    // Applies to the next connect().
    void setConnectTimeout(double ms) { connectTimeoutMs_ = ms; }
    void setMaxMessageBytes(std::size_t bytes) { maxMessageBytes_ = bytes; }

    // Starts connecting to "ws://host[:port][/path]" (port 80 by default),
    // sending `origin` as the Origin header when it is not empty. A previous
    // connection is dropped first, silently.
    void connect(const std::string& url, const std::string& origin = {});
    // Queues one binary message; false (and nothing sent) unless open.
    bool send(std::span<const std::uint8_t> bytes);
    // Sends what is queued, then closes with the close handshake. No event
    // follows.
    void close();

    State state() const;
    bool isOpen() const { return state() == State::Open; }

private:
    class Connection;

    Runtime& runtime_;
    std::shared_ptr<const Events> events_;
    std::shared_ptr<Connection> connection_;
    double connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    std::size_t maxMessageBytes_ = kDefaultMaxMessageBytes;
};

}  // namespace pf::net
