// The TCP client on Boost.Asio, driven by the runtime's io_context.
#include "platform/net/TcpSocket.h"

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <optional>
#include <utility>

#include "platform/net/ClientConnection.h"
#include "platform/net/NetService.h"

namespace pf::net {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;

namespace {

// One read's worth; a larger burst simply arrives as several data events.
// Small enough that one event of tiny frames is a small share of a frame's
// poll budget (NetService).
constexpr std::size_t kReadChunkBytes = 16u << 10;

}  // namespace

class TcpSocket::Connection final : public ClientConnection<Connection, Events> {
public:
    Connection(NetService& service, std::shared_ptr<const Events> events)
        : ClientConnection(service, std::move(events)), socket_(std::in_place, service.io()) {}

    void start(const std::string& host, std::uint16_t port, double timeoutMs) {
        startAttempt(timeoutMs);
        ErrorCode ec;
        const auto address = asio::ip::make_address(host, ec);
        if (!ec) {
            socket_->async_connect(Tcp::endpoint(address, port),
                                   [self = shared_from_this()](const ErrorCode& e) { self->onConnected(e); });
            return;
        }
        if (host.empty()) {
            asio::post(service_->io(), [self = shared_from_this()] { self->failConnect("empty host name"); });
            return;
        }
        resolver_.emplace(service_->io());
        resolver_->async_resolve(
            host, std::to_string(port),
            [self = shared_from_this()](const ErrorCode& e, const Tcp::resolver::results_type& results) {
                self->onResolved(e, results);
            });
    }

private:
    friend class ClientConnection<Connection, Events>;

    static bool isPlainDisconnect(const ErrorCode& ec) {
        return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
               ec == asio::error::connection_aborted;
    }

    void onResolved(const ErrorCode& ec, const Tcp::resolver::results_type& results) {
        if (!isConnecting()) return;
        if (ec) return failConnect(ec.message());
        asio::async_connect(*socket_, results,
                            [self = shared_from_this()](const ErrorCode& e, const Tcp::endpoint&) {
                                self->onConnected(e);
                            });
    }

    void onConnected(const ErrorCode& ec) {
        if (!isConnecting()) return;
        if (ec) return failConnect(ec.message());
        ErrorCode ignored;
        // Frames are small and each one waits for an answer: no Nagle delay.
        socket_->set_option(Tcp::no_delay(true), ignored);
        opened(&Events::connected);
        if (isOpen()) readNext();
    }

    void readNext() {
        socket_->async_read_some(asio::buffer(inbox_),
                                 [self = shared_from_this()](const ErrorCode& ec, std::size_t n) { self->onRead(ec, n); });
    }

    void onRead(const ErrorCode& ec, std::size_t n) {
        if (!isOpen()) return;
        if (ec) return onBroken(ec);
        const std::vector<std::uint8_t> bytes(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(n));
        emit(&Events::data, bytes);
        if (isOpen()) readNext();
    }

    void writeFront(const std::vector<std::uint8_t>& bytes) {
        asio::async_write(*socket_, asio::buffer(bytes),
                          [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->onWritten(ec); });
    }

    // A plain stream has nothing to say before it ends.
    void finishClose() { shut(); }

    void dropTransport() {
        ErrorCode ignored;
        if (resolver_) resolver_->cancel();
        if (socket_) {
            socket_->shutdown(Tcp::socket::shutdown_both, ignored);
            socket_->close(ignored);
        }
    }

    void releaseTransport() {
        resolver_.reset();
        socket_.reset();
    }

    std::optional<Tcp::resolver> resolver_;
    std::optional<Tcp::socket> socket_;
    std::array<std::uint8_t, kReadChunkBytes> inbox_{};
};

TcpSocket::TcpSocket(Runtime& runtime) : runtime_(runtime), events_(std::make_shared<const Events>()) {}

TcpSocket::~TcpSocket() {
    if (connection_) connection_->close();
}

void TcpSocket::setEvents(Events events) {
    events_ = std::make_shared<const Events>(std::move(events));
    if (connection_) connection_->setEvents(events_);
}

void TcpSocket::connect(const std::string& host, std::uint16_t port) {
    if (connection_) connection_->close();
    auto service = NetService::of(runtime_);
    connection_ = std::make_shared<Connection>(*service, events_);
    service->enroll(connection_);
    connection_->start(host, port, connectTimeoutMs_);
}

bool TcpSocket::send(std::span<const std::uint8_t> bytes) { return connection_ && connection_->send(bytes); }

void TcpSocket::close() {
    if (connection_) connection_->close();
}

TcpSocket::State TcpSocket::state() const {
    if (!connection_) return State::Closed;
    return connection_->state();
}

}  // namespace pf::net
