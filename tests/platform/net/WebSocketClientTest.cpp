// The WebSocket client against the test game server on 127.0.0.1: frames both
// ways, opening, closing, failures, the connect timeout on the virtual clock,
// the size cap, and what an owner may do from inside an event.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dyn/Json.h"
#include "platform/net/WebSocketClient.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/ClosedPort.h"
#include "support/GameServer.h"
#include "support/Pump.h"

namespace pf {
namespace {

using Bytes = std::vector<std::uint8_t>;
using net::WebSocketClient;
using test::GameServer;

// A command to the server: int32 sequence, uint16 number, and a UTF string
// body (uint16 count + UTF-8) when it has fields.
Bytes commandFrame(std::int32_t sequence, std::uint16_t number, std::optional<std::string> json) {
    // Shifting an unsigned copy gives the big-endian bytes of a negative sequence too. Sequence 7
    // with number 102 becomes 00 00 00 07 00 66.
    const auto s = static_cast<std::uint32_t>(sequence);
    Bytes out{static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16), static_cast<std::uint8_t>(s >> 8),
              static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
    if (json) {
        // The count is in UTF-8 bytes, not characters, which matters for the Chinese bodies below,
        // and its two bytes hold at most 65535. No body adds nothing, while an empty string would
        // still add a zero count.
        out.push_back(static_cast<std::uint8_t>(json->size() >> 8));
        out.push_back(static_cast<std::uint8_t>(json->size()));
        out.insert(out.end(), json->begin(), json->end());
    }
    return out;
}

// A message from the server: uint16 number, then the body to the end.
Bytes serverMessage(std::uint16_t number, std::string_view body) {
    // Unlike the raw TCP frames there is no length field, because a WebSocket message carries its
    // own boundary.
    Bytes out;
    out.reserve(2 + body.size());
    out.push_back(static_cast<std::uint8_t>(number >> 8));
    out.push_back(static_cast<std::uint8_t>(number));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Fixture with a virtual clock, a runtime, a server in its default mode and a client whose
// handlers record into log, messages and lastError. Tests drive frames on their own thread and
// compare the log as a whole, so the order of events and the absence of extra ones are both
// checked.
class WebSocketClientTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Runtime rt{clock};
    GameServer server;
    WebSocketClient client{rt};

    std::vector<std::string> log;
    std::vector<Bytes> messages;
    std::string lastError;
    // Taken while the fixture is built, on the thread that later steps the runtime. The handlers
    // compare against it to catch an event delivered straight from a network thread.
    const std::thread::id frameThread = std::this_thread::get_id();

    void SetUp() override { client.setEvents(recording()); }

    // Returns the handlers instead of installing them, so that a test can wrap one of them and
    // keep the recording and the checks of the rest.
    WebSocketClient::Events recording() {
        // Shared by all handlers and copied into each. It checks that the event comes inside a
        // frame and on the frame thread before logging it, so every test using these handlers also
        // tests that rule.
        auto note = [this](const char* what) {
            EXPECT_TRUE(rt.inFrame()) << what << " arrived outside a frame";
            EXPECT_EQ(std::this_thread::get_id(), frameThread) << what << " arrived on another thread";
            log.emplace_back(what);
        };
        WebSocketClient::Events e;
        e.open = [note] { note("open"); };
        // Logs and stores in the same call, so log and messages stay in step: the first "message"
        // entry belongs to messages[0].
        e.message = [this, note](const Bytes& b) {
            note("message");
            messages.push_back(b);
        };
        e.ioError = [this, note](const std::string& error) {
            note("ioError");
            lastError = error;
        };
        e.closed = [note] { note("closed"); };
        e.connectFailed = [this, note](const std::string& error) {
            note("connectFailed");
            lastError = error;
        };
        return e;
    }

    bool waitForEvents(std::size_t count) {
        return test::waitUntil(rt, [&] { return log.size() >= count; });
    }

    void open() {
        client.connect(server.url(), "*");
        ASSERT_TRUE(waitForEvents(1));
        ASSERT_EQ(log, std::vector<std::string>{"open"});
        // The client's "open" and the server's own count of connections are separate facts.
        // Waiting for both lets the tests push or close from the server side straight away.
        ASSERT_TRUE(server.waitForOpenConnections(rt, 1));
    }
};

TEST_F(WebSocketClientTest, carriesExactFramesBothWaysWithAndWithoutBody) {
    server.answer(102, R"({"结果":true})");
    open();

    const std::string body = R"({"操作":"开始课程","课程id":3})";
    EXPECT_TRUE(client.send(commandFrame(7, 102, body)));
    // The server has an answer for 102 but none for 106, so two requests produce one message. That
    // is why the wait below expects two events, "open" and the reply.
    EXPECT_TRUE(client.send(commandFrame(0, 106, std::nullopt)));
    // Requests and events need separate waits: the reply to the first command says nothing about
    // whether the second has arrived.
    ASSERT_TRUE(server.waitForRequests(rt, 2));
    ASSERT_TRUE(waitForEvents(2));

    const auto requests = server.requests();
    EXPECT_EQ(requests[0].frame, commandFrame(7, 102, body));
    EXPECT_EQ(requests[0].sequence, 7);
    EXPECT_EQ(requests[0].number, 102);
    // Comparing the text after parsing and writing it again also requires that key order and the
    // unescaped Chinese characters survive.
    EXPECT_EQ(Json::stringify(requests[0].json()), body);
    // Four bytes of sequence and two of number: a command without a body has no zero count after
    // it.
    EXPECT_EQ(requests[1].frame.size(), 6u);
    EXPECT_FALSE(requests[1].hasBody);
    EXPECT_EQ(requests[1].number, 106);
    EXPECT_EQ(messages[0], serverMessage(102, R"({"结果":true})"));

    // A push with a null body is the number alone.
    server.push({3, ""});
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(messages[1], (Bytes{0x00, 0x03}));

    const auto handshakes = server.handshakes();
    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(handshakes[0].target, "/websocket");
    EXPECT_EQ(handshakes[0].origin, "*");
}

TEST_F(WebSocketClientTest, peerCloseEndsTheConnectionWithClosedAlone) {
    open();
    server.closeConnections();
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log, (std::vector<std::string>{"open", "closed"}));
    EXPECT_EQ(client.state(), WebSocketClient::State::Closed);
    // Sending on a closed connection is refused through the return value and does not throw.
    EXPECT_FALSE(client.send(commandFrame(0, 2, std::nullopt)));
}

TEST_F(WebSocketClientTest, localCloseSendsWhatIsQueuedThenEndsWithoutAnyEvent) {
    open();
    client.send(commandFrame(0, 108, R"({"类型":"FinishLearn_3"})"));
    // Called with no frame since the send, so the command can still be waiting in the queue. It
    // must reach the server before the connection goes down.
    client.close();
    ASSERT_TRUE(server.waitForRequests(rt, 1));
    ASSERT_TRUE(test::waitUntil(rt, [&] { return server.openConnections() == 0; }));
    // Leaves time for a stray "closed" to turn up; closing from this side is meant to stay silent.
    rt.step(100);
    EXPECT_EQ(log, std::vector<std::string>{"open"});
    EXPECT_EQ(client.state(), WebSocketClient::State::Closed);
}

TEST_F(WebSocketClientTest, connectingToAClosedPortFails) {
    test::ClosedPort closed;
    client.connect("ws://127.0.0.1:" + std::to_string(closed.port()) + "/websocket");
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(log, std::vector<std::string>{"connectFailed"});
    EXPECT_FALSE(lastError.empty());
}

TEST_F(WebSocketClientTest, handshakeThatNeverCompletesFailsExactlyAtTheConnectTimeout) {
    GameServer::Faults stall;
    stall.stallHandshake = true;
    server.setFaults(stall);
    client.setConnectTimeout(1000);
    client.connect(server.url());
    // Makes sure the TCP connection itself has been made, so the timeout is shown to cover the
    // handshake as well. The frame counts below hold only if this wait leaves the virtual clock
    // where it was.
    ASSERT_TRUE(test::waitUntil(rt, [&] { return server.acceptedConnections() == 1; }));

    // At 30 frames a second, 1000 ms is frame 30. Frame 29 must be silent and frame 30 must fail.
    rt.step(29);  // 966.7 ms
    EXPECT_TRUE(log.empty());
    rt.step(1);  // 1000 ms
    EXPECT_EQ(log, std::vector<std::string>{"connectFailed"});
    EXPECT_EQ(lastError, "connection timed out");
    // Two more virtual seconds show that the failure is reported once and is not followed by
    // "closed".
    rt.step(60);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(WebSocketClientTest, badAddressesFailFromALaterFrameWithoutOpening) {
    const std::string port = std::to_string(server.port());
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + port + "/websocket",  // not a WebSocket URL
        "wss://127.0.0.1:" + port + "/websocket",   // no TLS here
        "ws://",
        "ws://:" + port + "/websocket",
        "ws://127.0.0.1:0/websocket",
        "ws://127.0.0.1:70000/websocket",
        "ws://127.0.0.1:12ab/websocket",
        "ws://[::1/websocket",
        "ws://127.0.0.1:" + port + "/other",  // the server declines the handshake
    };
    // One client takes all the addresses in turn, which also shows that a failed connect leaves it
    // ready for another.
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        log.clear();
        client.connect(url);
        // Even an address that can be rejected at once is not reported from inside connect, so a
        // caller need not expect its handler to run before connect returns.
        EXPECT_TRUE(log.empty());
        ASSERT_TRUE(waitForEvents(1));
        EXPECT_EQ(log, std::vector<std::string>{"connectFailed"});
    }
    EXPECT_EQ(server.openConnections(), 0u);
}

TEST_F(WebSocketClientTest, messageOverTheSizeCapIsRefusedWithAnErrorThenClosed) {
    client.setMaxMessageBytes(1024);
    open();
    // The cap covers the whole message, number included: 2 + 1022 = 1024 is exactly at the limit
    // and passes.
    server.push({3, std::string(1022, 'a')});  // 1024 bytes with its number
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(messages.at(0).size(), 1024u);

    // One byte more, 2 + 1023 = 1025, is over the cap. The message is not delivered, even in part,
    // and the error comes before the close.
    server.push({3, std::string(1023, 'a')});
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(log, (std::vector<std::string>{"open", "message", "ioError", "closed"}));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(WebSocketClientTest, fragmentedMessageArrivesWholeAndJoinedCommandsStayOneMessage) {
    GameServer::Faults faults;
    faults.splitBytes = 3;
    server.setFaults(faults);
    open();
    const std::string body(200, 'x');
    // The message is 2 + 200 = 202 bytes, and one event must carry all of it however many pieces
    // the server sends.
    server.push({4, body});
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(messages[0], serverMessage(4, body));

    // Starts from default faults, so the splitting set above does not carry over into the joined
    // case.
    faults = {};
    faults.coalesce = true;
    server.setFaults(faults);
    // Both commands arrive as a single 8-byte message and raise one event. The client does not
    // take them apart; finding the border is left to whoever reads the body.
    server.push({{3, "{}"}, {4, "[]"}});
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(messages[1], (Bytes{0x00, 0x03, '{', '}', 0x00, 0x04, '[', ']'}));
}

TEST_F(WebSocketClientTest, closingInsideAnEventSilencesEverythingThatFollows) {
    auto events = recording();
    // Copies the recording handler before events.message is replaced, so the new handler can still
    // call it.
    auto record = events.message;
    events.message = [this, record](const Bytes& b) {
        // Records first and then closes, so the log holds the message that caused the close.
        record(b);
        client.close();
    };
    client.setEvents(events);
    open();
    server.push({{3, "1"}, {3, "2"}, {3, "3"}});
    // Two events are "open" and the first message. The other two were pushed together with it and
    // may already have arrived when close runs, yet must not be delivered.
    ASSERT_TRUE(waitForEvents(2));
    ASSERT_TRUE(test::waitUntil(rt, [&] { return server.openConnections() == 0; }));
    rt.step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"open", "message"}));
}

TEST_F(WebSocketClientTest, destroyingTheClientInsideAnEventIsSafe) {
    // A separate client on the heap, as the fixture's own member cannot be destroyed halfway
    // through a test.
    auto owned = std::make_unique<WebSocketClient>(rt);
    int heard = 0;
    WebSocketClient::Events events;
    events.message = [&](const Bytes&) {
        ++heard;
        // Destroys the client while its own message handler is still running. Anything the client
        // does after the handler returns must therefore not touch the destroyed object.
        owned.reset();
    };
    owned->setEvents(events);
    owned->connect(server.url());
    // Waits on the server's side because no open handler is set here. The connection must also
    // work with handlers left empty.
    ASSERT_TRUE(server.waitForOpenConnections(rt, 1));
    server.push({{3, "1"}, {3, "2"}});
    ASSERT_TRUE(test::waitUntil(rt, [&] { return owned == nullptr; }));
    rt.step(10);
    EXPECT_EQ(heard, 1);
}

TEST_F(WebSocketClientTest, runtimeResetDropsTheConnectionSilentlyAndTheClientCanConnectAgain) {
    open();
    // The client object outlives the reset but loses its connection. It keeps its handlers, as the
    // second "open" below shows.
    rt.reset(clock);
    ASSERT_TRUE(test::waitUntil(rt, [&] { return server.openConnections() == 0; }));
    EXPECT_EQ(log, std::vector<std::string>{"open"});
    EXPECT_EQ(client.state(), WebSocketClient::State::Closed);
    EXPECT_FALSE(client.send(commandFrame(0, 2, std::nullopt)));

    client.connect(server.url());
    // The log still holds the first "open", so the reconnect is event number 2.
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log, (std::vector<std::string>{"open", "open"}));
}

}  // namespace
}  // namespace pf
