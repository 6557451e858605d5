// The TCP client against the test game server's raw TCP mode: bytes in order
// whatever the writes were split into, closing, refusal and the connect
// timeout on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/TcpSocket.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/ClosedPort.h"
#include "support/GameServer.h"
#include "support/Pump.h"
#include "support/StalledPort.h"

namespace pf {
namespace {

using Bytes = std::vector<std::uint8_t>;
using net::TcpSocket;
using test::GameServer;

// Writes the high byte first. The casts keep the low 16 bits, so 0x12345 would come out as 23 45;
// putI32 builds on this by passing the upper half and then the masked lower half.
void putU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void putI32(Bytes& out, std::uint32_t v) {
    putU16(out, v >> 16);
    putU16(out, v & 0xffffu);
}

// To the server: int32 length of what follows, int32 sequence, uint16 number, body.
Bytes frameToServer(std::int32_t sequence, std::uint16_t number, std::string_view body) {
    Bytes out;
    // The length leaves out its own 4 bytes and counts the 4-byte sequence and the 2-byte number.
    // For "first" it is 5 + 6 = 11, and the whole frame is 15 bytes.
    putI32(out, static_cast<std::uint32_t>(body.size() + 6));
    putI32(out, static_cast<std::uint32_t>(sequence));
    putU16(out, number);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// From the server: int32 length of what follows, uint16 number, body.
Bytes frameFromServer(std::uint16_t number, std::string_view body) {
    Bytes out;
    // There is no sequence in this direction, so just the 2-byte number is added: "first" gives 7,
    // in a frame of 11 bytes.
    putI32(out, static_cast<std::uint32_t>(body.size() + 2));
    putU16(out, number);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Fixture holding a virtual clock, a runtime on it, a server in TCP mode and a client socket. The
// callbacks put event names in log in order of arrival, and tests compare the whole log, so an
// extra or misplaced event fails them.
class TcpSocketTest : public ::testing::Test {
protected:
    // The clock comes before the runtime built on it, and the socket after the runtime it is
    // given. Members are destroyed in reverse, so the socket goes before the runtime.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Runtime rt{clock};
    GameServer server{GameServer::Transport::Tcp};
    TcpSocket socket{rt};

    std::vector<std::string> log;
    Bytes received;
    std::string lastError;

    void SetUp() override {
        TcpSocket::Events e;
        e.connected = [this] { log.emplace_back("connected"); };
        // Data goes into received and not into log, because TCP may deliver the same bytes in any
        // number of chunks. Logging them would make the counts passed to waitForEvents
        // unpredictable.
        e.data = [this](const Bytes& b) {
            EXPECT_FALSE(b.empty());
            received.insert(received.end(), b.begin(), b.end());
        };
        e.ioError = [this](const std::string& error) {
            log.emplace_back("ioError");
            lastError = error;
        };
        e.closed = [this] { log.emplace_back("closed"); };
        e.connectFailed = [this](const std::string& error) {
            log.emplace_back("connectFailed");
            lastError = error;
        };
        socket.setEvents(e);
    }

    // The count is the total since the test began, not the number of new events: after connect()
    // has logged "connected", the next event is number 2.
    bool waitForEvents(std::size_t count) {
        return test::waitUntil(rt, [&] { return log.size() >= count; });
    }

    void connect() {
        socket.connect(server.host(), server.port());
        ASSERT_TRUE(waitForEvents(1));
        ASSERT_EQ(log, std::vector<std::string>{"connected"});
    }
};

TEST_F(TcpSocketTest, bytesArriveInOrderWhateverTheWritesAreSplitInto) {
    // Echoes the body under the same number.
    server.answer(7, [](const GameServer::Request& r) { return std::vector<GameServer::Reply>{{7, r.body}}; });
    connect();

    // Counts over all rounds, since the server's request list is compared once at the end: three
    // splits of two frames give 6.
    std::size_t asked = 0;
    // All three rounds use the one connection opened above, so leftover bytes from one split would
    // show up as wrong framing in the next.
    for (const std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(split);
        GameServer::Faults faults;
        faults.splitBytes = split;
        server.setFaults(faults);
        received.clear();

        // Two frames in one write: the server must take both apart.
        Bytes out = frameToServer(3, 7, "first");
        const Bytes second = frameToServer(4, 7, "second body");
        out.insert(out.end(), second.begin(), second.end());
        ASSERT_TRUE(socket.send(out));
        asked += 2;

        Bytes expected = frameFromServer(7, "first");
        const Bytes secondReply = frameFromServer(7, "second body");
        expected.insert(expected.end(), secondReply.begin(), secondReply.end());
        // Waits for a byte count, as chunk borders mean nothing here. The two replies take 11 + 17
        // = 28 bytes. Using >= lets surplus bytes end the wait and then fail the comparison below.
        ASSERT_TRUE(test::waitUntil(rt, [&] { return received.size() >= expected.size(); }));
        EXPECT_EQ(received, expected);
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), asked);
    EXPECT_EQ(requests[0].sequence, 3);
    EXPECT_EQ(requests[0].number, 7);
    EXPECT_EQ(requests[0].body, "first");
    EXPECT_EQ(requests[1].sequence, 4);
}

TEST_F(TcpSocketTest, peerCloseGivesClosed) {
    connect();
    // The client can report "connected" before the server has taken up the connection. Without
    // this wait there might be nothing yet for closeConnections to close.
    ASSERT_TRUE(server.waitForOpenConnections(rt, 1));
    server.closeConnections();
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log, (std::vector<std::string>{"connected", "closed"}));
    EXPECT_FALSE(socket.send(frameToServer(0, 2, "")));
}

TEST_F(TcpSocketTest, localCloseWritesWhatIsQueuedAndTellsNothing) {
    connect();
    socket.send(frameToServer(0, 9, "last words"));
    // No frame runs between send and close, so the request reaching the server shows that close
    // still writes out what was queued.
    socket.close();
    ASSERT_TRUE(server.waitForRequests(rt, 1));
    EXPECT_EQ(server.requests()[0].body, "last words");
    ASSERT_TRUE(test::waitUntil(rt, [&] { return server.openConnections() == 0; }));
    // A hundred more frames, over three virtual seconds, give a late "closed" the chance to appear
    // before the log is checked.
    rt.step(100);
    EXPECT_EQ(log, std::vector<std::string>{"connected"});
}

TEST_F(TcpSocketTest, refusedConnectFails) {
    test::ClosedPort closed;
    socket.connect("127.0.0.1", closed.port());
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(log, std::vector<std::string>{"connectFailed"});
}

TEST_F(TcpSocketTest, connectThatHangsFailsExactlyAtTheConnectTimeout) {
    test::StalledPort stalled;
    socket.setConnectTimeout(500);
    socket.connect("127.0.0.1", stalled.port());
    // A frame is a thirtieth of a second, so 500 ms is 15 frames. Frame 14 must still be silent
    // and frame 15, landing right on the limit, must fail: a deadline that has just been reached
    // counts as passed.
    rt.step(14);  // 466.7 ms
    EXPECT_TRUE(log.empty());
    rt.step(1);  // 500 ms
    EXPECT_EQ(log, std::vector<std::string>{"connectFailed"});
    EXPECT_EQ(lastError, "connection timed out");
}

}  // namespace
}  // namespace pf
