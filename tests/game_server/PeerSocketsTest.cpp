// What the frame pumps take for a test server's work on a connection, seen
// on a real loopback connection: the pumps hold the client's frames while the
// server is at work, so a state that only waits for the client must not count
// as work, or the client never runs the frames that end it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "support/LoopbackSocket.h"
#include "support/Pump.h"

namespace {

using pf::test::PeerSockets;
using pf::test::PeerWork;

// One loopback connection: the client's end and the server's.
class Connection {
public:
    Connection() {
        sockaddr_in addr;
        const int listener = pf::test::boundLoopbackSocket(addr);
        ::listen(listener, 1);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~Connection() {
        ::close(client);
        ::close(server);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Blocks until the other end's closing has arrived.
    static void awaitEnd(int socket) {
        char byte;
        while (::recv(socket, &byte, 1, 0) > 0) {
        }
    }

    int client = -1;
    int server = -1;
};

TEST(PeerSocketsTest, aServerThatClosedItsSideWaitsForTheClientWhileItsWriteStands) {
    Connection c;
    PeerSockets sockets;
    sockets.set(&c, c.server, true, true);
    EXPECT_TRUE(sockets.busy()) << "room in the socket for the write";

    // The server closes its side (as a WebSocket server does once the close
    // handshake is done) while a write of its own still waits: only the
    // client can end this.
    ::shutdown(c.server, SHUT_WR);
    Connection::awaitEnd(c.client);
    EXPECT_FALSE(sockets.busy());
    const std::uint64_t probe = PeerWork::add([&] { return sockets.busy(); });
    EXPECT_TRUE(PeerWork::waitIdle());
    PeerWork::remove(probe);

    // The client's closing arrives: the server has to see it.
    ::shutdown(c.client, SHUT_WR);
    char byte;
    ASSERT_EQ(::recv(c.server, &byte, 1, MSG_PEEK), 0);
    EXPECT_TRUE(sockets.busy());

    // A write to a client that closed its side can still go on: work.
    Connection other;
    sockets.set(&other, other.server, false, true);
    sockets.forget(&c);
    ::shutdown(other.client, SHUT_WR);
    Connection::awaitEnd(other.server);
    EXPECT_TRUE(sockets.busy());
}

}  // namespace
