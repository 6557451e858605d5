// The channel against a game server that floods it with tiny frames of a
// command nobody listens to, or breaks the TCP framing: frames keep coming,
// the reply timeout fires on time, the console is not flooded, and a broken
// length ends the connection and the waiting request at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "net/MySocket.h"

namespace {

using pf::Fn;
using pf::test::GameServer;

constexpr std::uint16_t kFloodCmd = 4321;
const std::string kUnheard = "收到没有监听的指令：" + std::to_string(kFloodCmd);

class MgsSocketFloodTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        MgsSocket::useWebSocket = false;
    }

    // Unheard flood frames as the traces tell them: one line per interval,
    // then the count of the repeats.
    std::size_t unheardTraced(std::size_t* traceLines) const {
        std::size_t frames = 0;
        *traceLines = 0;
        for (const auto& line : lines) {
            if (line.find(kUnheard) == std::string::npos) continue;
            ++*traceLines;
            const auto more = line.find("又收到");
            frames += more == std::string::npos ? 1 : std::stoul(line.substr(more + std::string("又收到").size()));
        }
        return frames;
    }
};

TEST_F(MgsSocketFloodTest, aFloodNeitherFreezesTheFramesNorDelaysTheReplyTimeout) {
    GameServer server(GameServer::Transport::Tcp);
    GameServer::Faults silent;
    silent.silent = true;
    server.setFaults(silent);
    connect(server);
    server.startFlood({kFloodCmd, ""});
    ASSERT_TRUE(waitFor([&] { return logged(kUnheard); }));

    auto answers = request(102);
    int frames = 0;
    std::size_t sentAtHalf = 0;
    // Each frame comes once the server has filled the socket again, so
    // every frame finds the flood waiting, however the machine's load
    // serves the server's thread.
    while (answers->size() == 0 && frames <= kTimeoutFrames + 30) {
        pf::test::stepWithPeers(runtime);
        ++frames;
        if (frames == kTimeoutFrames / 2) {
            EXPECT_EQ(server.openConnections(), 1u) << "the flood still runs";
            sentAtHalf = server.floodFramesSent();
        }
    }
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(isCannotReach((*answers)[0]));
    EXPECT_NEAR(frames, kTimeoutFrames, 1) << "the timeout counts frames the flood did not hold up";
    EXPECT_GT(server.floodFramesSent(), sentAtHalf) << "the client kept reading the flood between frames";

    std::size_t traceLines = 0;
    const std::size_t heard = unheardTraced(&traceLines);
    EXPECT_GT(heard, static_cast<std::size_t>(kTimeoutFrames));
    // Eight seconds of the runtime's clock: a first line and a count per
    // second at most.
    EXPECT_LE(traceLines, 2u * 9u);
}

TEST_F(MgsSocketFloodTest, aBrokenTcpLengthClosesTheConnectionAndFailsTheRequestAtOnce) {
    const std::vector<std::vector<std::uint8_t>> broken = {
        {0, 0, 0, 0, 0, 1},           // zero
        {0xFF, 0xFF, 0xFF, 0xF0, 0, 1},  // negative
        {0x7F, 0, 0, 0, 0, 1},        // beyond any frame
    };
    for (const auto& bytes : broken) {
        SCOPED_TRACE(static_cast<int>(bytes[0]));
        GameServer server(GameServer::Transport::Tcp);
        GameServer::Faults silent;
        silent.silent = true;
        server.setFaults(silent);
        connect(server);
        auto answers = request(102);
        ASSERT_TRUE(server.waitForRequests(runtime, 1));
        server.pushRaw(bytes);
        // Frames at the present time: no second of the timeout passes.
        ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
        EXPECT_TRUE(isCannotReach((*answers)[0]));
        EXPECT_FALSE(channel().isConnected());
        EXPECT_TRUE(waitFor([&] { return server.openConnections() == 0; }));
        channel().destroyF();
    }
}

TEST_F(MgsSocketFloodTest, theStandAloneSocketEndsAtABrokenLengthToo) {
    GameServer server(GameServer::Transport::Tcp);
    MySocket socket;
    std::optional<bool> connected;
    int closed = 0;
    socket.Fun连接 = Fn::make([&connected](bool ok) { connected = ok; });
    socket.Fun断开 = Fn::make([&closed] { ++closed; });
    socket.onConnect(server.host(), server.port());
    ASSERT_TRUE(waitFor([&] { return connected.has_value(); }));
    ASSERT_TRUE(server.waitForOpenConnections(runtime, 1));
    server.pushRaw({0, 0, 0, 0, 0, 1});
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_FALSE(socket.isConnect());
}

}  // namespace
