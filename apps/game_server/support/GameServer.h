#pragma once
// pf::test::GameServer: a real game server for tests, on 127.0.0.1 at an
// ephemeral port. It speaks the command frames both ways: a WebSocket at
// "/websocket" with JSON bodies, or (Transport::Tcp) the length-prefixed
// frames of the stand-alone command socket with raw bodies.
//
//   to the server    int32 sequence, uint16 number, body
//                    WebSocket: the body is a UTF string (uint16 byte count,
//                    UTF-8 JSON), absent for a command without fields, so
//                    such a message is exactly 6 bytes
//                    TCP: int32 length (bytes that follow) comes first, the
//                    body is the rest of the frame
//   from the server  uint16 number, then the body to the end of the message
//                    (WebSocket: JSON text; nothing at all means null)
//                    TCP: int32 length (bytes that follow) comes first
//
// It runs on its own thread with its own io_context, so the client's polling
// on the frame thread and the server never wait for each other. Every public
// function is thread-safe. Tests set answers per command number, read back
// every request received, push commands at any time and switch on faults.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf {
class Runtime;
}

namespace pf::test {

class GameServer {
public:
    enum class Transport : std::uint8_t { WebSocket, Tcp };

    static constexpr std::string_view kPath = "/websocket";

    // One command as the server received it.
    struct Request {
        std::int32_t sequence = 0;
        std::uint16_t number = 0;
        // False for a command without fields (no body bytes at all).
        bool hasBody = false;
        // WebSocket: the JSON text inside the UTF string; TCP: the raw body.
        std::string body;
        // The whole message or frame, head included, as it arrived.
        std::vector<std::uint8_t> frame;
        // False when the frame was shorter than its head, or (WebSocket) the
        // UTF string's count disagreed with the bytes that followed.
        bool wellFormed = true;

        // The body parsed as JSON; null without a body or when it is not JSON.
        Value json() const;
    };

    // One command the server sends.
    struct Reply {
        std::uint16_t number = 0;
        // WebSocket: JSON text, empty for a null body; TCP: the raw body.
        std::string body;
    };

    // Produces the server's messages for one request (any number, any count,
    // none at all). Runs on the server's thread.
    using Answer = std::function<std::vector<Reply>(const Request&)>;

    // Ways to misbehave. Shape faults change everything the server sends,
    // answers and pushes alike; timing faults change answers only.
    struct Faults {
        // Shape. Messages go out in pieces of this many bytes: WebSocket
        // fragments of one message, or separate writes on TCP. 0: whole.
        std::size_t splitBytes = 0;
        // All messages of one answer (or one push call) joined into one
        // WebSocket message or one TCP write.
        bool coalesce = false;
        // Each body cut to half its length (the frame stays consistent with
        // the cut body, so only the JSON is broken).
        bool truncate = false;
        // Each message sent twice.
        bool duplicate = false;
        // Every message carries this number instead of its own.
        std::optional<std::uint16_t> renumber;

        // Timing. Answers go out after this much real time.
        std::chrono::milliseconds delay{0};
        // Answers are kept until releaseHeld().
        bool hold = false;
        // Requests are recorded, never answered.
        bool silent = false;
        // The connection is closed when a request arrives, without answering.
        bool closeOnRequest = false;
        // New connections are accepted at the TCP level but the WebSocket
        // handshake is never answered.
        bool stallHandshake = false;
    };

    // What one connection may cost the server. A WebSocket message larger
    // than maxMessageBytes, or answers and pushes piling up past
    // maxQueuedBytes unsent (a client that asks and never reads), close that
    // connection; the others go on. The defaults are far above what a test
    // sends; the local game server sets its own.
    struct Limits {
        std::size_t maxMessageBytes = 64u << 20;
        std::size_t maxQueuedBytes = std::size_t{1} << 30;
    };

    // The upgrade request of one WebSocket connection.
    struct Handshake {
        std::string target;
        std::string origin;
    };

    explicit GameServer(Transport transport = Transport::WebSocket);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    Transport transport() const { return transport_; }
    std::string host() const { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }
    // "ws://127.0.0.1:<port>/websocket"
    std::string url() const;

    // Answers `number` with one reply of the same number and this JSON body.
    void answer(std::uint16_t number, std::string replyBody);
    void answer(std::uint16_t number, Answer answer);
    void clearAnswers();

    void setLimits(const Limits& limits);
    // Lines about the server itself (a failed accept, a connection closed
    // for its limits), on the server's thread; standard error until set.
    void setLog(std::function<void(const std::string& line)> log);

    void setFaults(const Faults& faults);
    Faults faults() const;
    // Sends every answer kept by Faults::hold, in order, to the connections
    // that asked (those still open).
    void releaseHeld();

    // Sends to every connection at once. One still finishing its WebSocket
    // handshake gets it once it opens (its client may have read the answer
    // to its upgrade already); one whose handshake fails, never.
    void push(Reply reply);
    void push(std::vector<Reply> replies);
    // Closes every connection (WebSocket: with the close handshake; one
    // still finishing its handshake once it opens, after what was pushed to
    // it before).
    void closeConnections();

    // TCP only. From now on every open connection, and every new one, writes
    // `reply` over and over, as fast as the client takes it, until
    // stopFlood() or the connection ends; answers and pushes still go out
    // between the batches.
    void startFlood(Reply reply);
    void stopFlood();
    // Flood frames written so far, on every connection.
    std::size_t floodFramesSent() const;
    // TCP only: writes the bytes as they are to every open connection (a
    // frame with a broken length, say).
    void pushRaw(std::vector<std::uint8_t> bytes);

    // Calls `observer` with each request as it arrives (on the server's
    // thread, before it is answered). With `record` false requests are no
    // longer kept for requests(): a long-running server keeps nothing.
    void observe(std::function<void(const Request&)> observer, bool record = true);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    std::vector<Handshake> handshakes() const;
    // Connections whose handshake completed and that are still open.
    std::size_t openConnections() const;
    // Connections whose handshake completed so far, those closed since
    // included: a count that only a new connection moves, so a wait on it
    // is not met by an older one the server has not yet seen end.
    std::size_t openedConnections() const;
    // TCP connections accepted so far, handshaken or not.
    std::size_t acceptedConnections() const;

    // Pump the client's runtime (frames at its present time) until the
    // condition holds; false when it did not within the real-time bound.
    bool waitForRequests(Runtime& runtime, std::size_t count) const;
    bool waitForOpenConnections(Runtime& runtime, std::size_t count) const;

private:
    struct Impl;

    Transport transport_;
    std::uint16_t port_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf::test
