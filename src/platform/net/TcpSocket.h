#pragma once
// pf::net::TcpSocket: a plain TCP client for byte-stream protocols (the
// command socket's length-prefixed frames). The stream has no message
// boundaries: bytes arrive in order but split or joined however the network
// delivers them, and the owner reassembles its frames.
//
// Events arrive on the frame thread, during the runtime's Poll phase, in the
// order things happened:
//   connected      the connection stands; send() works from now on
//   data           the next bytes of the stream
//   ioError        the open connection failed; `closed` follows
//   closed         the open connection ended, by the peer or after ioError
//   connectFailed  the attempt never connected (refused, unresolvable host,
//                  or the connect timeout ran out on the runtime's clock)
// After close() (or a new connect()) the old connection tells nothing more.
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

class TcpSocket {
public:
    static constexpr double kDefaultConnectTimeoutMs = 10000.0;

    using State = ConnectionState;

    struct Events {
        std::function<void()> connected;
        std::function<void(const std::vector<std::uint8_t>& bytes)> data;
        std::function<void(const std::string& error)> ioError;
        std::function<void()> closed;
        std::function<void(const std::string& error)> connectFailed;
    };

    explicit TcpSocket(Runtime& runtime = Runtime::instance());
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    void setEvents(Events events);
    void setConnectTimeout(double ms) { connectTimeoutMs_ = ms; }

    // Starts connecting; a previous connection is dropped first, silently.
    void connect(const std::string& host, std::uint16_t port);
    // Queues bytes for writing, in order; false (and nothing sent) unless
    // connected.
    bool send(std::span<const std::uint8_t> bytes);
    // Writes what is queued, then closes. No event follows.
    void close();

    State state() const;
    bool isOpen() const { return state() == State::Open; }

private:
    class Connection;

    Runtime& runtime_;
    std::shared_ptr<const Events> events_;
    std::shared_ptr<Connection> connection_;
    double connectTimeoutMs_ = kDefaultConnectTimeoutMs;
};

}  // namespace pf::net
