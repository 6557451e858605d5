#pragma once
// The life of one connection attempt of a stream client (TcpSocket,
// WebSocketClient): connecting under a deadline on the runtime's clock, open
// with an ordered write queue, and a local close that first writes out what
// is queued, within a grace period. The owner hears of it through a copy of
// its event set, so it may replace the events, close, or destroy the client
// from inside an event; after a local close it hears nothing more.
//
// The transport is the derived class's (CRTP, so the hooks cost no virtual
// calls and handlers keep the derived type):
//   void writeFront(const std::vector<std::uint8_t>& bytes)
//       starts writing one queued message; its completion calls onWritten()
//   void finishClose()
//       the last step of a local close once the queue is written out
//   void dropTransport()
//       closes the socket at once; pending handlers finish as aborted
//   void releaseTransport()
//       destroys the socket and resolver (the service is going away)
//   static bool isPlainDisconnect(const ErrorCode& ec)
//       whether an error means the peer went away rather than a failure
// Internal to src/platform/net.
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/ConnectionState.h"
#include "platform/net/NetService.h"

namespace pf::net {

template <class Derived, class Events>
class ClientConnection : public NetService::Member, public std::enable_shared_from_this<Derived> {
public:
    // How long a local close may take to write out what is still queued (and,
    // for a WebSocket, to finish the close handshake).
    static constexpr double kCloseGraceMs = 2000.0;

    // Queues bytes for writing, in order; false unless open.
    bool send(std::span<const std::uint8_t> bytes) {
        if (state_ != ConnectionState::Open) return false;
        outbox_.emplace_back(bytes.begin(), bytes.end());
        if (!writing_) writeNext();
        return true;
    }

    // Local close: the owner hears nothing more.
    void close() {
        events_.reset();
        if (state_ == ConnectionState::Open) {
            state_ = ConnectionState::Closing;
            deadline_ = (service_ != nullptr ? service_->now() : 0.0) + kCloseGraceMs;
            if (!writing_) derived().finishClose();
            return;
        }
        if (state_ == ConnectionState::Connecting) shut();
    }

    // Replaces the events unless the owner has already let this connection go.
    void setEvents(std::shared_ptr<const Events> events) {
        if (events_) events_ = std::move(events);
    }

    ConnectionState state() const { return state_; }

    void tick(double nowMs) override {
        if (nowMs < deadline_) return;
        if (state_ == ConnectionState::Connecting) failConnect("connection timed out");
        else if (state_ == ConnectionState::Closing) shut();
    }

    void orphan() override {
        events_.reset();
        state_ = ConnectionState::Closed;
        service_ = nullptr;
        derived().releaseTransport();
    }

protected:
    using ErrorCode = boost::system::error_code;

    ClientConnection(NetService& service, std::shared_ptr<const Events> events)
        : service_(&service), events_(std::move(events)) {}

    void startAttempt(double timeoutMs) {
        state_ = ConnectionState::Connecting;
        deadline_ = service_->now() + timeoutMs;
    }

    // The connection stands: the deadline is off and the owner hears `event`.
    template <class Field>
    void opened(Field event) {
        state_ = ConnectionState::Open;
        deadline_ = kNever;
        emit(event);
    }

    bool isOpen() const { return state_ == ConnectionState::Open; }
    bool isConnecting() const { return state_ == ConnectionState::Connecting; }

    void onWritten(const ErrorCode& ec) {
        writing_ = false;
        if (state_ == ConnectionState::Closed) return;
        if (ec) {
            if (state_ == ConnectionState::Closing) return shut();
            return onBroken(ec);
        }
        outbox_.pop_front();
        if (!outbox_.empty()) return writeNext();
        if (state_ == ConnectionState::Closing) derived().finishClose();
    }

    // An open connection's read or write failed.
    void onBroken(const ErrorCode& ec) { Derived::isPlainDisconnect(ec) ? endByPeer() : fail(ec.message()); }

    void failConnect(const std::string& error) {
        if (state_ != ConnectionState::Connecting) return;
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
        state_ = ConnectionState::Closed;
        deadline_ = kNever;
        outbox_.clear();
        derived().dropTransport();
    }

    // Calls one event through a copy of the event set (see above).
    template <class Field, class... Args>
    void emit(Field field, const Args&... args) {
        auto events = events_;
        if (!events) return;
        const auto& fn = (*events).*field;
        if (fn) fn(args...);
    }

    // Null once the service has orphaned this connection.
    NetService* service_;

private:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    Derived& derived() { return static_cast<Derived&>(*this); }

    void writeNext() {
        writing_ = true;
        derived().writeFront(outbox_.front());
    }

    std::shared_ptr<const Events> events_;
    ConnectionState state_ = ConnectionState::Closed;
    double deadline_ = kNever;
    std::deque<std::vector<std::uint8_t>> outbox_;
    bool writing_ = false;
};

}  // namespace pf::net
