// The TCP client on Boost.Asio, driven by the runtime's io_context.
#include "platform/net/TcpSocket.h"

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

#include "platform/net/NetService.h"

namespace pf::net {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// How long a local close may take to write out what is still queued.
constexpr double kCloseGraceMs = 2000.0;
constexpr double kNever = std::numeric_limits<double>::infinity();
// One read's worth; a larger burst simply arrives as several data events.
constexpr std::size_t kReadChunkBytes = 64u << 10;

bool isPlainDisconnect(const ErrorCode& ec) {
    return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
           ec == asio::error::connection_aborted;
}

}  // namespace

class TcpSocket::Connection final : public NetService::Member, public std::enable_shared_from_this<Connection> {
public:
    Connection(NetService& service, std::shared_ptr<const Events> events)
        : service_(&service), events_(std::move(events)), socket_(std::in_place, service.io()) {}

    void start(const std::string& host, std::uint16_t port, double timeoutMs) {
        state_ = State::Connecting;
        deadline_ = service_->now() + timeoutMs;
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

    bool send(std::span<const std::uint8_t> bytes) {
        if (state_ != State::Open) return false;
        outbox_.emplace_back(bytes.begin(), bytes.end());
        if (!writing_) writeNext();
        return true;
    }

    void close() {
        events_.reset();
        if (state_ == State::Open) {
            state_ = State::Closing;
            deadline_ = (service_ != nullptr ? service_->now() : 0.0) + kCloseGraceMs;
            if (!writing_) shut();
            return;
        }
        if (state_ == State::Connecting) shut();
    }

    void setEvents(std::shared_ptr<const Events> events) {
        if (events_) events_ = std::move(events);
    }

    State state() const { return state_; }

    void tick(double nowMs) override {
        if (nowMs < deadline_) return;
        if (state_ == State::Connecting) failConnect("connection timed out");
        else if (state_ == State::Closing) shut();
    }

    void orphan() override {
        events_.reset();
        state_ = State::Closed;
        service_ = nullptr;
        resolver_.reset();
        socket_.reset();
    }

private:
    void onResolved(const ErrorCode& ec, const Tcp::resolver::results_type& results) {
        if (state_ != State::Connecting) return;
        if (ec) return failConnect(ec.message());
        asio::async_connect(*socket_, results,
                            [self = shared_from_this()](const ErrorCode& e, const Tcp::endpoint&) {
                                self->onConnected(e);
                            });
    }

    void onConnected(const ErrorCode& ec) {
        if (state_ != State::Connecting) return;
        if (ec) return failConnect(ec.message());
        ErrorCode ignored;
        // Frames are small and each one waits for an answer: no Nagle delay.
        socket_->set_option(Tcp::no_delay(true), ignored);
        state_ = State::Open;
        deadline_ = kNever;
        emit(&Events::connected);
        if (state_ == State::Open) readNext();
    }

    void readNext() {
        socket_->async_read_some(asio::buffer(inbox_),
                                 [self = shared_from_this()](const ErrorCode& ec, std::size_t n) { self->onRead(ec, n); });
    }

    void onRead(const ErrorCode& ec, std::size_t n) {
        if (state_ != State::Open) return;
        if (ec) return isPlainDisconnect(ec) ? endByPeer() : fail(ec.message());
        const std::vector<std::uint8_t> bytes(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(n));
        if (auto events = events_; events && events->data) events->data(bytes);
        if (state_ == State::Open) readNext();
    }

    void writeNext() {
        writing_ = true;
        asio::async_write(*socket_, asio::buffer(outbox_.front()),
                          [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->onWritten(ec); });
    }

    void onWritten(const ErrorCode& ec) {
        writing_ = false;
        if (state_ == State::Closed) return;
        if (ec) {
            if (state_ == State::Closing) return shut();
            return isPlainDisconnect(ec) ? endByPeer() : fail(ec.message());
        }
        outbox_.pop_front();
        if (!outbox_.empty()) return writeNext();
        if (state_ == State::Closing) shut();
    }

    void failConnect(const std::string& error) {
        if (state_ != State::Connecting) return;
        shut();
        emit(&Events::connectFailed, error);
    }

    void fail(const std::string& error) {
        shut();
        emit(&Events::ioError, error);
        emit(&Events::closed);
    }

    void endByPeer() {
        shut();
        emit(&Events::closed);
    }

    void shut() {
        state_ = State::Closed;
        deadline_ = kNever;
        outbox_.clear();
        ErrorCode ignored;
        if (resolver_) resolver_->cancel();
        if (socket_) {
            socket_->shutdown(Tcp::socket::shutdown_both, ignored);
            socket_->close(ignored);
        }
    }

    template <class Field, class... Args>
    void emit(Field field, const Args&... args) {
        auto events = events_;
        if (!events) return;
        const auto& fn = (*events).*field;
        if (fn) fn(args...);
    }

    NetService* service_;
    std::shared_ptr<const Events> events_;
    State state_ = State::Closed;
    double deadline_ = kNever;
    std::optional<Tcp::resolver> resolver_;
    std::optional<Tcp::socket> socket_;
    std::array<std::uint8_t, kReadChunkBytes> inbox_{};
    std::deque<std::vector<std::uint8_t>> outbox_;
    bool writing_ = false;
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
