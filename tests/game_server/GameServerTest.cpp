// The test game server and a connection still finishing its WebSocket
// handshake: its client may take it for open as soon as it has read the
// answer to its upgrade, before the server has seen its own answer written,
// so a push or a close given meanwhile must reach it once it opens.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <functional>
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/GameServer.h"
#include "support/Pump.h"

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using pf::test::GameServer;

// A client on the test's thread that stops between its TCP connection and
// its upgrade request, so the server holds the connection unopened for as
// long as the test needs.
struct HalfOpenClient {
    explicit HalfOpenClient(std::uint16_t port) : ws(io) {
        ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
    }
    void upgrade() { ws.handshake("127.0.0.1", std::string(GameServer::kPath)); }
    // The next message as the server sent it (number and body), or the
    // error that ended the read.
    std::string read() {
        boost::beast::flat_buffer in;
        boost::system::error_code ec;
        ws.read(in, ec);
        if (ec) return "error: " + ec.message();
        return boost::beast::buffers_to_string(in.data());
    }
    asio::io_context io;
    websocket::stream<asio::ip::tcp::socket> ws;
};

// A message from the server: the number in two bytes, then the body.
std::string message(std::uint16_t number, const std::string& body) {
    return std::string{static_cast<char>(number >> 8), static_cast<char>(number & 0xff)} + body;
}

class GameServerTest : public ::testing::Test {
protected:
    bool waitFor(const std::function<bool()>& done) { return pf::test::waitUntil(runtime, done); }

    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    GameServer server;
};

TEST_F(GameServerTest, aPushGivenWhileAConnectionFinishesItsHandshakeReachesItFirstOnceItOpens) {
    HalfOpenClient client(server.port());
    ASSERT_TRUE(waitFor([&] { return server.acceptedConnections() == 1; }));
    server.push({101, R"({"uid":5})"});
    client.upgrade();
    ASSERT_TRUE(waitFor([&] { return server.openedConnections() == 1; }));
    server.push({3, "[]"});
    ASSERT_EQ(client.read(), message(101, R"({"uid":5})"));
    EXPECT_EQ(client.read(), message(3, "[]"));
}

TEST_F(GameServerTest, aCloseGivenWhileAConnectionFinishesItsHandshakeClosesItOnceItOpens) {
    HalfOpenClient client(server.port());
    ASSERT_TRUE(waitFor([&] { return server.acceptedConnections() == 1; }));
    server.push({101, R"({"uid":5})"});
    server.closeConnections();
    client.upgrade();
    ASSERT_TRUE(waitFor([&] { return server.openedConnections() == 1; }));
    // Given after the close: never sent.
    server.push({3, "[]"});
    ASSERT_EQ(client.read(), message(101, R"({"uid":5})"));
    EXPECT_EQ(client.read(), "error: " + boost::system::error_code(websocket::error::closed).message());
    EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; }));
}

}  // namespace
