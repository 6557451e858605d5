// The test HTTP server: Beast's request parser, hand-written answers, own thread.
#include "support/HttpTestServer.h"

#include <algorithm>
#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "support/AcceptLoop.h"
#include "support/LoopbackAcceptor.h"
#include "support/Pump.h"

namespace pf::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

constexpr std::size_t kMaxRequestBodyBytes = 64u << 20;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

HttpTestServer::Response notFound() {
    HttpTestServer::Response r;
    r.status = 404;
    r.body = "not found";
    return r;
}

std::string chunk(std::string_view bytes) {
    if (bytes.empty()) return {};
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return std::string(size) + std::string(bytes) + "\r\n";
}

}  // namespace

std::string HttpTestServer::Request::header(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const auto& [k, v] : headers)
        if (lower(k) == wanted) return v;
    return {};
}

std::string HttpTestServer::Request::path() const { return target.substr(0, target.find('?')); }

struct HttpTestServer::Impl {
    class Session;

    Impl()
        : work(asio::make_work_guard(io)),
          acceptor(io),
          accepting(acceptor, [this](Tcp::socket socket) { onAccepted(std::move(socket)); },
                    [this](const std::string& line) { report(line); }) {}

    void listen() {
        LoopbackAcceptor::listen(acceptor);
        sockets.listening(acceptor.native_handle());
        probe = PeerWork::add([this] { return sockets.busy(); });
        accepting.start();
        thread = std::thread([this] { io.run(); });
    }

    void stop() {
        PeerWork::remove(probe);
        io.stop();
        if (thread.joinable()) thread.join();
    }

    void onAccepted(Tcp::socket socket);

    // A line about the server itself.
    void report(const std::string& line) { log.write(line); }

    // What the server is at work on, for the test's frame pumps. Before the
    // io_context: sessions its handlers still hold forget themselves here.
    PeerSockets sockets;
    std::uint64_t probe = 0;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    Tcp::acceptor acceptor;
    AcceptLoop accepting;
    std::thread thread;

    ServerLog log{"HttpTestServer"};
    mutable std::mutex mutex;
    std::map<std::string, Response> routes;
    std::map<std::string, std::function<Response(const Request&)>> handlers;
    std::vector<Request> requests;
    bool recording = true;
    std::function<void(const Request&, int status)> observer;

    // An answer stopped after its first part until the test resumes it; it
    // goes on once both have happened.
    struct Pause {
        bool written = false;
        bool resumed = false;
        std::function<void()> go;
    };
    // The server's thread only.
    std::vector<std::shared_ptr<Pause>> paused;
};

class HttpTestServer::Impl::Session final : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& server, Tcp::socket socket) : server_(server), socket_(std::move(socket)) {}
    ~Session() {
        server_.sockets.forget(this);
        if (delayed_) server_.sockets.end();
    }

    void readRequest() {
        note(true, false);
        parser_.emplace();
        parser_->body_limit(kMaxRequestBodyBytes);
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->onRequest(ec); });
    }

private:
    // What the test's pumps see of this connection: whether it is read, and
    // whether a write is under way.
    void note(bool reading, bool writing) { server_.sockets.set(this, socket_.native_handle(), reading, writing); }

    void onRequest(const ErrorCode& ec) {
        note(false, false);
        if (ec) return shut();
        const auto& req = parser_->get();
        Request recorded;
        recorded.method = std::string(req.method_string());
        recorded.target = std::string(req.target());
        for (const auto& field : req) recorded.headers.emplace_back(field.name_string(), field.value());
        recorded.body = req.body();
        keepAlive_ = req.keep_alive();

        Response response;
        std::function<void(const Request&, int)> observer;
        {
            // The answer being made is work for the client (a handler may
            // read and hash a large file): the test's pumps wait for it.
            const PeerSockets::Working working(server_.sockets);
            std::lock_guard lock(server_.mutex);
            if (auto h = server_.handlers.find(recorded.path()); h != server_.handlers.end())
                response = h->second(recorded);
            else if (auto it = server_.routes.find(recorded.path()); it != server_.routes.end())
                response = it->second;
            else
                response = notFound();
            observer = server_.observer;
            if (server_.recording) server_.requests.push_back(recorded);
        }
        if (observer) observer(recorded, response.status);
        if (response.hang) return waitForClientToLeave();
        if (response.delay.count() > 0) {
            auto timer = std::make_shared<asio::steady_timer>(server_.io, response.delay);
            delayed_ = true;
            server_.sockets.begin();
            timer->async_wait([self = shared_from_this(), timer, response](const ErrorCode&) {
                self->delayed_ = false;
                self->server_.sockets.end();
                self->answer(response);
            });
            return;
        }
        answer(response);
    }

    void answer(const Response& r) {
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " +
                           std::string(http::obsolete_reason(http::int_to_status(static_cast<unsigned>(r.status)))) +
                           "\r\n";
        if (!r.contentType.empty()) head += "Content-Type: " + r.contentType + "\r\n";
        head += r.chunked ? "Transfer-Encoding: chunked\r\n" : "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
        head += keepAlive_ ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

        if (!r.chunked && r.truncateAfter < r.body.size()) {
            write(head + r.body.substr(0, r.truncateAfter), [self = shared_from_this()] { self->shut(); });
            return;
        }
        const std::size_t cut = std::min(r.pauseAfter, r.body.size());
        const std::string_view body = r.body;
        std::string first = head, rest;
        if (r.chunked) {
            first += chunk(body.substr(0, cut));
            rest = chunk(body.substr(cut)) + "0\r\n\r\n";
        } else {
            first += body.substr(0, cut);
            rest = body.substr(cut);
        }
        if (r.pauseAfter >= r.body.size()) {
            write(first + rest, [self = shared_from_this()] { self->answered(); });
            return;
        }
        // The pause point is registered before the first byte leaves, so a
        // test that saw those bytes and resumes always finds it.
        auto pause = std::make_shared<Pause>();
        pause->go = [self = shared_from_this(), rest = std::move(rest)]() mutable {
            self->write(std::move(rest), [self] { self->answered(); });
        };
        server_.paused.push_back(pause);
        write(std::move(first), [pause] {
            pause->written = true;
            if (pause->resumed) pause->go();
        });
    }

    void write(std::string bytes, std::function<void()> then) {
        auto data = std::make_shared<std::string>(std::move(bytes));
        note(false, true);
        asio::async_write(socket_, asio::buffer(*data),
                          [self = shared_from_this(), data, then = std::move(then)](const ErrorCode& ec, std::size_t) {
                              self->note(false, false);
                              if (ec) return self->shut();
                              then();
                          });
    }

    void answered() {
        if (keepAlive_) return readRequest();
        shut();
    }

    // A hanging answer keeps the connection (and this session) alive until
    // the client goes away.
    void waitForClientToLeave() {
        note(true, false);
        socket_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
            if (ec) return self->shut();
            self->waitForClientToLeave();
        });
    }

    void shut() {
        server_.sockets.forget(this);
        ErrorCode ignored;
        socket_.shutdown(Tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    Impl& server_;
    Tcp::socket socket_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::array<char, 4096> discard_{};
    bool keepAlive_ = false;
    bool delayed_ = false;
};

void HttpTestServer::Impl::onAccepted(Tcp::socket socket) {
    std::make_shared<Session>(*this, std::move(socket))->readRequest();
}

void HttpTestServer::setLog(std::function<void(const std::string&)> log) { impl_->log.set(std::move(log)); }

HttpTestServer::HttpTestServer() : impl_(std::make_unique<Impl>()) {
    impl_->listen();
    port_ = impl_->acceptor.local_endpoint().port();
}

HttpTestServer::~HttpTestServer() { impl_->stop(); }

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::route(const std::string& path, Response response) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(response);
}

void HttpTestServer::handle(const std::string& path, std::function<Response(const Request&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = std::move(handler);
}

void HttpTestServer::observe(std::function<void(const Request&, int status)> observer, bool record) {
    std::lock_guard lock(impl_->mutex);
    impl_->observer = std::move(observer);
    impl_->recording = record;
}

void HttpTestServer::resumePaused() {
    asio::post(impl_->io, [impl = impl_.get()] {
        auto paused = std::move(impl->paused);
        impl->paused.clear();
        for (auto& pause : paused) {
            pause->resumed = true;
            if (pause->written) pause->go();
        }
    });
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t HttpTestServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

bool HttpTestServer::waitForRequests(Runtime& runtime, std::size_t count) const {
    return waitUntil(runtime, [&] { return requestCount() >= count; });
}

}  // namespace pf::test
