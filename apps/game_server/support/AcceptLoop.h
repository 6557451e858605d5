#pragma once
// AcceptLoop: the accepting side of every peer server. It accepts one
// connection after another for as long as its acceptor is open. A failed
// accept (the open-file limit reached by a burst of connections, say) is
// reported, and the next accept waits a short while, so that the port comes
// back once the burst is over instead of staying dead.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace pf::test {

// Where a peer server's lines about itself go (a failed accept, a client
// closed for its limits): a sink set from any thread, standard error until
// then.
class ServerLog {
public:
    explicit ServerLog(std::string name) : name_(std::move(name)) {}

    void set(std::function<void(const std::string& line)> sink) {
        std::lock_guard lock(mutex_);
        sink_ = std::move(sink);
    }
    void write(const std::string& line) const {
        std::function<void(const std::string&)> to;
        {
            std::lock_guard lock(mutex_);
            to = sink_;
        }
        if (to)
            to(line);
        else
            std::fprintf(stderr, "%s: %s\n", name_.c_str(), line.c_str());
    }

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::function<void(const std::string&)> sink_;
};

class AcceptLoop {
public:
    using OnSocket = std::function<void(boost::asio::ip::tcp::socket)>;
    using Report = std::function<void(const std::string& line)>;

    static constexpr std::chrono::milliseconds kRetryAfter{50};

    // `report` runs on the server's thread.
    AcceptLoop(boost::asio::ip::tcp::acceptor& acceptor, OnSocket onSocket, Report report)
        : acceptor_(acceptor),
          retry_(acceptor.get_executor()),
          onSocket_(std::move(onSocket)),
          report_(std::move(report)) {}

    void start() { next(); }

private:
    void next() {
        acceptor_.async_accept([this](const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket) {
            if (ec == boost::asio::error::operation_aborted || !acceptor_.is_open()) return;
            if (ec) {
                // One line per run of failures, not one per retry.
                if (failures_++ == 0 && report_) report_("accept failed (" + ec.message() + "); accepting again shortly");
                retry_.expires_after(kRetryAfter);
                retry_.async_wait([this](const boost::system::error_code& waited) {
                    if (!waited) next();
                });
                return;
            }
            if (failures_ > 0 && report_)
                report_("accepting again after " + std::to_string(failures_) + " failed accepts");
            failures_ = 0;
            onSocket_(std::move(socket));
            next();
        });
    }

    boost::asio::ip::tcp::acceptor& acceptor_;
    boost::asio::steady_timer retry_;
    OnSocket onSocket_;
    Report report_;
    std::size_t failures_ = 0;
};

}  // namespace pf::test
