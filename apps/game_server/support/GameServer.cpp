// The test game server: Beast on its own thread, frames and faults.
#include "support/GameServer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dyn/Json.h"
#include "support/AcceptLoop.h"
#include "support/LoopbackAcceptor.h"
#include "support/Pump.h"

namespace pf::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// Frames past this are broken (TCP); far above anything a test sends.
constexpr std::size_t kMaxIncomingBytes = 64u << 20;
constexpr std::size_t kReadChunkBytes = 64u << 10;

void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void putI32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, v >> 16);
    putU16(out, v & 0xffffu);
}

std::uint32_t getU16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

std::int32_t getI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | p[3]);
}

// One unit of output: a WebSocket message, or a run of bytes for the TCP
// stream; cut into pieces of `splitBytes` when that is not 0.
struct Outgoing {
    std::vector<std::uint8_t> bytes;
    std::size_t splitBytes = 0;
};

std::vector<Outgoing> shape(const std::vector<GameServer::Reply>& replies, const GameServer::Faults& faults,
                            GameServer::Transport transport) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (const auto& reply : replies) {
        std::string body = reply.body;
        if (faults.truncate) body.resize(body.size() / 2);
        std::vector<std::uint8_t> frame;
        if (transport == GameServer::Transport::Tcp) putI32(frame, static_cast<std::uint32_t>(body.size() + 2));
        putU16(frame, faults.renumber.value_or(reply.number));
        frame.insert(frame.end(), body.begin(), body.end());
        frames.push_back(frame);
        if (faults.duplicate) frames.push_back(std::move(frame));
    }
    if (faults.coalesce && frames.size() > 1) {
        std::vector<std::uint8_t> joined;
        for (const auto& f : frames) joined.insert(joined.end(), f.begin(), f.end());
        frames.assign(1, std::move(joined));
    }
    std::vector<Outgoing> out;
    for (auto& f : frames) out.push_back({std::move(f), faults.splitBytes});
    return out;
}

// A request as the WebSocket carries it: head, then an optional UTF string.
GameServer::Request parseWsRequest(std::vector<std::uint8_t> message) {
    GameServer::Request r;
    r.frame = std::move(message);
    const auto& m = r.frame;
    if (m.size() < 6) {
        r.wellFormed = false;
        return r;
    }
    r.sequence = getI32(m.data());
    r.number = static_cast<std::uint16_t>(getU16(m.data() + 4));
    if (m.size() == 6) return r;
    r.hasBody = true;
    if (m.size() < 8) {
        r.wellFormed = false;
        r.body.assign(m.begin() + 6, m.end());
        return r;
    }
    const std::size_t count = getU16(m.data() + 6);
    r.wellFormed = count == m.size() - 8;
    r.body.assign(m.begin() + 8, m.begin() + 8 + static_cast<std::ptrdiff_t>(std::min(count, m.size() - 8)));
    return r;
}

}  // namespace

Value GameServer::Request::json() const { return hasBody ? Json::parseOrNull(body) : Value::null(); }

// ---------------------------------------------------------------------------

struct GameServer::Impl {
    class Session : public std::enable_shared_from_this<Session> {
    public:
        virtual ~Session() = default;
        virtual void start() = 0;
        virtual void send(const std::vector<Outgoing>& out) = 0;
        virtual void close() = 0;
        // A batch of frames to write again and again; null stops. TCP only.
        virtual void flood(std::shared_ptr<const std::vector<std::uint8_t>> batch, std::size_t frames) {
            (void)batch;
            (void)frames;
        }
    };
    class WsSession;
    class TcpSession;

    explicit Impl(Transport t)
        : transport(t),
          work(asio::make_work_guard(io)),
          acceptor(io),
          accepting(acceptor, [this](Tcp::socket socket) { onAccepted(std::move(socket)); },
                    [this](const std::string& line) { report(line); }) {}

    void listen() {
        LoopbackAcceptor::listen(acceptor);
        sockets.listening(acceptor.native_handle());
        probe = PeerWork::add([this] { return sockets.busy(); });
        accepting.start();
        thread = std::thread([this] {
            // A throwing answer function is a test's bug; keep serving the
            // other connections rather than taking the process down.
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (...) {
                }
            }
        });
    }

    void stop() {
        PeerWork::remove(probe);
        io.stop();
        if (thread.joinable()) thread.join();
    }

    void onAccepted(Tcp::socket socket);
    void onRequest(const std::shared_ptr<Session>& session, Request request);

    // Runs `step` on the server's thread. From the call until it has run
    // the client's pumps take it for the server's work, so a push given
    // before a run of frames is written before any of them runs, however
    // long the server's thread waits for a processor.
    template <class Step>
    void post(Step step) {
        asio::post(io, [working = std::make_shared<PeerSockets::Working>(sockets), step = std::move(step)]() mutable {
            step();
        });
    }

    // A line about the server itself (not a request).
    void report(const std::string& line) { log.write(line); }

    void opened() {
        std::lock_guard lock(mutex);
        ++open;
        ++everOpened;
    }
    void lost() {
        std::lock_guard lock(mutex);
        --open;
    }

    Transport transport;
    // What the server is at work on, for the test's frame pumps. Before the
    // io_context: sessions its handlers still hold forget themselves here.
    PeerSockets sockets;
    std::uint64_t probe = 0;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    Tcp::acceptor acceptor;
    AcceptLoop accepting;
    std::thread thread;

    // Read by the sessions on the server's thread, set from any.
    std::atomic<std::size_t> maxMessageBytes{Limits{}.maxMessageBytes};
    std::atomic<std::size_t> maxQueuedBytes{Limits{}.maxQueuedBytes};

    // Shared with the test's thread.
    ServerLog log{"GameServer"};
    mutable std::mutex mutex;
    std::map<std::uint16_t, Answer> answers;
    Faults faults;
    std::vector<Request> requests;
    bool recording = true;
    std::function<void(const Request&)> observer;
    std::vector<Handshake> handshakes;
    std::size_t open = 0;
    std::size_t everOpened = 0;
    std::size_t accepted = 0;

    // The server's thread only.
    std::vector<std::weak_ptr<Session>> sessions;
    std::vector<std::shared_ptr<Tcp::socket>> stalled;
    std::shared_ptr<const std::vector<std::uint8_t>> floodBatch;
    std::size_t floodFrames = 0;

    // Written on the server's thread, read on the test's.
    std::atomic<std::size_t> floodFramesSent{0};
    std::vector<std::pair<std::weak_ptr<Session>, std::vector<Outgoing>>> held;
};

class GameServer::Impl::WsSession final : public Session {
public:
    WsSession(Impl& server, Tcp::socket socket) : server_(server), ws_(std::move(socket)) {}
    ~WsSession() override {
        server_.sockets.forget(this);
        if (handshaking_) server_.sockets.end();
    }

    void start() override {
        note(true);
        http::async_read(ws_.next_layer(), upgradeBuffer_, upgrade_,
                         [self = shared()](const ErrorCode& ec, std::size_t) { self->onUpgrade(ec); });
    }

    // A connection still finishing its handshake keeps what it is given
    // until it opens: its client may already have read the upgrade's answer
    // and taken it for open. One whose handshake fails never opens, and
    // what it kept goes with it.
    void send(const std::vector<Outgoing>& out) override {
        if (ended_ || closing_) return;
        for (const auto& m : out) queued_ += m.bytes.size();
        // A client that does not read what it asks for is closed before its
        // answers fill the server's memory.
        if (queued_ > server_.maxQueuedBytes) {
            server_.report("closed a connection with " + std::to_string(queued_) + " bytes it does not read");
            return end();
        }
        outbox_.insert(outbox_.end(), out.begin(), out.end());
        if (open_ && !writing_) writeNext();
    }

    // Before the handshake is done the close waits for it, after what was
    // given before it.
    void close() override {
        if (ended_ || closing_) return;
        closing_ = true;
        if (open_ && !writing_) closeNow();
    }

private:
    std::shared_ptr<WsSession> shared() { return std::static_pointer_cast<WsSession>(shared_from_this()); }

    // What the test's pumps see of this connection: whether it is read, and
    // whether a write is under way.
    void note(bool reading) {
        server_.sockets.set(this, ws_.next_layer().socket().native_handle(), reading, writing_);
    }
    void handshaking(bool on) {
        if (on == handshaking_) return;
        handshaking_ = on;
        if (on) server_.sockets.begin();
        else server_.sockets.end();
    }

    void onUpgrade(const ErrorCode& ec) {
        note(false);
        if (ec) return;
        // Answering the upgrade is the server's work until it is done.
        handshaking(true);
        const std::string target(upgrade_.target());
        {
            std::lock_guard lock(server_.mutex);
            server_.handshakes.push_back({target, std::string(upgrade_[http::field::origin])});
        }
        if (!websocket::is_upgrade(upgrade_) || target != kPath) return refuse();
        // No idle limit; a closing handshake the client never answers (one
        // closed for its limits that does not read) ends after a while.
        ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(5), websocket::stream_base::none(), false});
        ws_.binary(true);
        ws_.read_message_max(server_.maxMessageBytes);
        ws_.async_accept(upgrade_, [self = shared()](const ErrorCode& e) { self->onAccepted(e); });
    }

    void refuse() {
        auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found, 11);
        response->body() = "no such path";
        response->prepare_payload();
        http::async_write(ws_.next_layer(), *response, [self = shared(), response](const ErrorCode&, std::size_t) {
            self->handshaking(false);
            self->server_.sockets.forget(self.get());
            ErrorCode ignored;
            self->ws_.next_layer().socket().close(ignored);
        });
    }

    void onAccepted(const ErrorCode& ec) {
        handshaking(false);
        if (ec || ended_) return;
        open_ = true;
        server_.opened();
        note(true);
        readNext();
        if (!outbox_.empty()) writeNext();
        else if (closing_) closeNow();
    }

    void readNext() {
        ws_.async_read(inbox_, [self = shared()](const ErrorCode& ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(const ErrorCode& ec) {
        if (ec == websocket::error::message_too_big)
            server_.report("closed a connection that sent a message over " +
                           std::to_string(server_.maxMessageBytes.load()) + " bytes");
        if (ec) return end();
        const auto data = inbox_.cdata();
        const auto* p = static_cast<const std::uint8_t*>(data.data());
        std::vector<std::uint8_t> message(p, p + data.size());
        inbox_.consume(inbox_.size());
        server_.onRequest(shared_from_this(), parseWsRequest(std::move(message)));
        if (open_) readNext();
    }

    void writeNext() {
        if (outbox_.empty()) {
            writing_ = false;
            note(open_);
            if (closing_) closeNow();
            return;
        }
        writing_ = true;
        note(open_);
        const Outgoing& m = outbox_.front();
        if (m.splitBytes == 0 || m.bytes.size() <= m.splitBytes) {
            ws_.async_write(asio::buffer(m.bytes), [self = shared()](const ErrorCode& ec, std::size_t) {
                self->onWritten(ec, true);
            });
            return;
        }
        const std::size_t end = std::min(sent_ + m.splitBytes, m.bytes.size());
        const bool last = end == m.bytes.size();
        ws_.async_write_some(last, asio::buffer(m.bytes.data() + sent_, end - sent_),
                             [self = shared(), end, last](const ErrorCode& ec, std::size_t) {
                                 self->sent_ = end;
                                 self->onWritten(ec, last);
                             });
    }

    void onWritten(const ErrorCode& ec, bool messageDone) {
        // A connection ended meanwhile (closed for its limits while this
        // write's completion waited its turn) has no outbox left to step.
        if (ec || !open_) return end();
        if (messageDone) {
            queued_ -= std::min(queued_, outbox_.front().bytes.size());
            outbox_.pop_front();
            sent_ = 0;
        }
        writeNext();
    }

    void closeNow() {
        ws_.async_close(websocket::close_code::normal, [self = shared()](const ErrorCode&) { self->end(); });
    }

    void end() {
        if (ended_) return;
        ended_ = true;
        outbox_.clear();
        queued_ = 0;
        if (open_) server_.lost();
        open_ = false;
        server_.sockets.forget(this);
        ErrorCode ignored;
        ws_.next_layer().socket().close(ignored);
    }

    Impl& server_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer upgradeBuffer_;
    http::request<http::string_body> upgrade_;
    beast::flat_buffer inbox_;
    std::deque<Outgoing> outbox_;
    std::size_t sent_ = 0;  // bytes of the front message already written as fragments
    std::size_t queued_ = 0;  // bytes in the outbox
    bool open_ = false;
    bool ended_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool handshaking_ = false;
};

class GameServer::Impl::TcpSession final : public Session {
public:
    TcpSession(Impl& server, Tcp::socket socket) : server_(server), socket_(std::move(socket)) {}
    ~TcpSession() override { server_.sockets.forget(this); }

    void start() override {
        ErrorCode ignored;
        socket_.set_option(Tcp::no_delay(true), ignored);
        open_ = true;
        server_.opened();
        note(false);
        readNext();
    }

    void send(const std::vector<Outgoing>& out) override {
        if (!open_ || closing_) return;
        for (const auto& m : out) queued_ += m.bytes.size();
        if (queued_ > server_.maxQueuedBytes) {
            server_.report("closed a connection with " + std::to_string(queued_) + " bytes it does not read");
            return end();
        }
        for (const auto& m : out) {
            const std::size_t step = m.splitBytes == 0 ? m.bytes.size() : m.splitBytes;
            for (std::size_t at = 0; at < m.bytes.size(); at += step) {
                const auto from = m.bytes.begin() + static_cast<std::ptrdiff_t>(at);
                const auto to = m.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + step, m.bytes.size()));
                outbox_.emplace_back(from, to);
            }
        }
        if (!writing_) writeNext();
    }

    void close() override {
        if (!open_ || closing_) return;
        closing_ = true;
        if (!writing_) end();
    }

    void flood(std::shared_ptr<const std::vector<std::uint8_t>> batch, std::size_t frames) override {
        flood_ = std::move(batch);
        floodFrames_ = frames;
        if (open_ && !writing_) writeNext();
    }

private:
    std::shared_ptr<TcpSession> shared() { return std::static_pointer_cast<TcpSession>(shared_from_this()); }
    // What the test's pumps see of this connection: always read; a write of
    // answers, pushes or the flood under way (a flood is at work until the
    // socket is full: the client then finds it full on every frame).
    void note(bool writing) { server_.sockets.set(this, socket_.native_handle(), true, writing); }

    void readNext() {
        socket_.async_read_some(asio::buffer(chunk_), [self = shared()](const ErrorCode& ec, std::size_t n) {
            self->onRead(ec, n);
        });
    }

    void onRead(const ErrorCode& ec, std::size_t n) {
        if (ec) return end();
        pending_.insert(pending_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(n));
        while (pending_.size() >= 4) {
            const std::int32_t length = getI32(pending_.data());
            if (length <= 0 || static_cast<std::size_t>(length) > kMaxIncomingBytes) {
                Request bad;
                bad.wellFormed = false;
                bad.frame = std::move(pending_);
                pending_.clear();
                server_.onRequest(shared_from_this(), std::move(bad));
                break;
            }
            const std::size_t total = 4 + static_cast<std::size_t>(length);
            if (pending_.size() < total) break;
            Request r;
            r.frame.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
            if (length < 6) {
                r.wellFormed = false;
            } else {
                r.sequence = getI32(r.frame.data() + 4);
                r.number = static_cast<std::uint16_t>(getU16(r.frame.data() + 8));
                r.hasBody = length > 6;
                r.body.assign(r.frame.begin() + 10, r.frame.end());
            }
            server_.onRequest(shared_from_this(), std::move(r));
            if (!open_) return;
        }
        if (open_) readNext();
    }

    void writeNext() {
        if (outbox_.empty() && flood_ && !closing_) {
            writing_ = true;
            note(true);
            asio::async_write(socket_, asio::buffer(*flood_),
                              [self = shared(), batch = flood_, frames = floodFrames_](const ErrorCode& ec, std::size_t) {
                                  if (ec || !self->open_) return self->end();
                                  self->server_.floodFramesSent += frames;
                                  self->writeNext();
                              });
            return;
        }
        if (outbox_.empty()) {
            writing_ = false;
            note(false);
            if (closing_) end();
            return;
        }
        writing_ = true;
        note(true);
        asio::async_write(socket_, asio::buffer(outbox_.front()), [self = shared()](const ErrorCode& ec, std::size_t) {
            // As for the WebSocket session: an ended connection's outbox is gone.
            if (ec || !self->open_) return self->end();
            self->queued_ -= std::min(self->queued_, self->outbox_.front().size());
            self->outbox_.pop_front();
            self->writeNext();
        });
    }

    void end() {
        if (!open_) return;
        open_ = false;
        outbox_.clear();
        queued_ = 0;
        server_.lost();
        server_.sockets.forget(this);
        ErrorCode ignored;
        socket_.shutdown(Tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    Impl& server_;
    Tcp::socket socket_;
    std::array<std::uint8_t, kReadChunkBytes> chunk_{};
    std::vector<std::uint8_t> pending_;
    std::deque<std::vector<std::uint8_t>> outbox_;
    std::size_t queued_ = 0;  // bytes in the outbox
    std::shared_ptr<const std::vector<std::uint8_t>> flood_;
    std::size_t floodFrames_ = 0;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
};

void GameServer::Impl::onAccepted(Tcp::socket socket) {
    bool stall = false;
    {
        std::lock_guard lock(mutex);
        ++accepted;
        stall = faults.stallHandshake && transport == Transport::WebSocket;
    }
    if (stall) {
        stalled.push_back(std::make_shared<Tcp::socket>(std::move(socket)));
        return;
    }
    std::shared_ptr<Session> session;
    if (transport == Transport::WebSocket)
        session = std::make_shared<WsSession>(*this, std::move(socket));
    else
        session = std::make_shared<TcpSession>(*this, std::move(socket));
    std::erase_if(sessions, [](const auto& weak) { return weak.expired(); });
    sessions.push_back(session);
    session->start();
    if (floodBatch) session->flood(floodBatch, floodFrames);
}

void GameServer::Impl::onRequest(const std::shared_ptr<Session>& session, Request request) {
    // Making the answer is work for the client until its write is under
    // way (an answer of the course tables takes a while).
    const PeerSockets::Working working(sockets);
    Faults f;
    Answer answer;
    std::function<void(const Request&)> observer;
    {
        std::lock_guard lock(mutex);
        f = faults;
        if (auto it = answers.find(request.number); it != answers.end() && request.wellFormed) answer = it->second;
        observer = this->observer;
        if (recording) requests.push_back(request);
    }
    if (observer) observer(request);
    if (f.closeOnRequest) return session->close();
    if (f.silent || !answer) return;
    auto out = shape(answer(request), f, transport);
    if (out.empty()) return;
    if (f.hold) {
        held.emplace_back(session, std::move(out));
        return;
    }
    if (f.delay.count() > 0) {
        auto timer = std::make_shared<asio::steady_timer>(io, f.delay);
        sockets.begin();
        timer->async_wait([this, timer, weak = std::weak_ptr<Session>(session), out = std::move(out)](const ErrorCode&) {
            sockets.end();
            if (auto s = weak.lock()) s->send(out);
        });
        return;
    }
    session->send(out);
}

// ---------------------------------------------------------------------------

GameServer::GameServer(Transport transport) : transport_(transport), impl_(std::make_unique<Impl>(transport)) {
    impl_->listen();
    port_ = impl_->acceptor.local_endpoint().port();
}

GameServer::~GameServer() { impl_->stop(); }

std::string GameServer::url() const { return "ws://127.0.0.1:" + std::to_string(port_) + std::string(kPath); }

void GameServer::setLimits(const Limits& limits) {
    impl_->maxMessageBytes = limits.maxMessageBytes;
    impl_->maxQueuedBytes = limits.maxQueuedBytes;
}

void GameServer::setLog(std::function<void(const std::string&)> log) { impl_->log.set(std::move(log)); }

void GameServer::answer(std::uint16_t number, std::string replyBody) {
    answer(number, [number, replyBody](const Request&) { return std::vector<Reply>{{number, replyBody}}; });
}

void GameServer::answer(std::uint16_t number, Answer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->answers[number] = std::move(answer);
}

void GameServer::clearAnswers() {
    std::lock_guard lock(impl_->mutex);
    impl_->answers.clear();
}

void GameServer::setFaults(const Faults& faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults = faults;
}

GameServer::Faults GameServer::faults() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->faults;
}

void GameServer::releaseHeld() {
    impl_->post([impl = impl_.get()] {
        auto held = std::move(impl->held);
        impl->held.clear();
        for (auto& [weak, out] : held)
            if (auto s = weak.lock()) s->send(out);
    });
}

void GameServer::push(Reply reply) { push(std::vector<Reply>{std::move(reply)}); }

void GameServer::push(std::vector<Reply> replies) {
    auto out = shape(replies, faults(), transport_);
    impl_->post([impl = impl_.get(), out = std::move(out)] {
        for (const auto& weak : impl->sessions)
            if (auto s = weak.lock()) s->send(out);
    });
}

void GameServer::closeConnections() {
    impl_->post([impl = impl_.get()] {
        for (const auto& weak : impl->sessions)
            if (auto s = weak.lock()) s->close();
        impl->stalled.clear();
    });
}

void GameServer::startFlood(Reply reply) {
    // A few kilobytes per write, so one write is many frames.
    constexpr std::size_t kBatchBytes = 4096;
    const auto one = shape({reply}, Faults{}, Transport::Tcp).front().bytes;
    auto batch = std::make_shared<std::vector<std::uint8_t>>();
    std::size_t frames = 0;
    while (batch->size() < kBatchBytes) {
        batch->insert(batch->end(), one.begin(), one.end());
        ++frames;
    }
    impl_->post([impl = impl_.get(), batch = std::shared_ptr<const std::vector<std::uint8_t>>(batch), frames] {
        impl->floodBatch = batch;
        impl->floodFrames = frames;
        for (const auto& weak : impl->sessions)
            if (auto s = weak.lock()) s->flood(batch, frames);
    });
}

void GameServer::stopFlood() {
    impl_->post([impl = impl_.get()] {
        impl->floodBatch.reset();
        for (const auto& weak : impl->sessions)
            if (auto s = weak.lock()) s->flood(nullptr, 0);
    });
}

std::size_t GameServer::floodFramesSent() const { return impl_->floodFramesSent.load(); }

void GameServer::pushRaw(std::vector<std::uint8_t> bytes) {
    impl_->post([impl = impl_.get(), bytes = std::move(bytes)] {
        for (const auto& weak : impl->sessions)
            if (auto s = weak.lock()) s->send({Outgoing{bytes, 0}});
    });
}

void GameServer::observe(std::function<void(const Request&)> observer, bool record) {
    std::lock_guard lock(impl_->mutex);
    impl_->observer = std::move(observer);
    impl_->recording = record;
}

std::vector<GameServer::Request> GameServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t GameServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

std::vector<GameServer::Handshake> GameServer::handshakes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->handshakes;
}

std::size_t GameServer::openConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open;
}

std::size_t GameServer::openedConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->everOpened;
}

std::size_t GameServer::acceptedConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

bool GameServer::waitForRequests(Runtime& runtime, std::size_t count) const {
    return waitUntil(runtime, [&] { return requestCount() >= count; });
}

bool GameServer::waitForOpenConnections(Runtime& runtime, std::size_t count) const {
    return waitUntil(runtime, [&] { return openConnections() >= count; });
}

}  // namespace pf::test
