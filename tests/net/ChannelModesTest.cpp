// The transports besides WebSocket with JSON: tagged bodies on the
// WebSocket, the channel's TCP mode with its stream reassembly, and the
// stand-alone TCP command socket with its reply timeout and resends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "net/MyByteArray.h"
#include "net/MySocket.h"
#include "net/TcpFrameReader.h"

namespace {

using pf::Fn;
using pf::Value;
using pf::test::GameServer;
using Bytes = std::vector<std::uint8_t>;

std::string tagged(const Value& v) {
    MyByteArray out;
    out.writeF(v);
    return std::string(out.bytes().begin(), out.bytes().end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kTaggedA = {0x09, 0x01, 0x01, 0x04, 0x00, 0x01, 'a', 0x07, 0x01};  // {"a": true}

class ChannelModesTest : public NetTestFixture {};

TEST_F(ChannelModesTest, taggedWebSocketCarriesTaggedBodiesBothWays) {
    MgsSocket::websocket_useJson = false;
    GameServer server;  // reads JSON bodies only, so the reply is pushed by hand
    connect(server);
    auto answers = request(102, R"({"a":true})");
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    EXPECT_EQ(server.requests().at(0).frame, concat({{0, 0, 0, 0, 0, 102}, kTaggedA}));
    server.push({102, tagged(Value::object({{"结果", true}, {"n", 300}}))});
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    EXPECT_EQ((*answers)[0].get("n").toInt32(), 300);

    // The local failure travels as a tagged map too and reads as the same object.
    GameServer::Faults faults;
    faults.closeOnRequest = true;
    server.setFaults(faults);
    auto failed = request(102);
    ASSERT_TRUE(waitFor([&] { return failed->size() == 1; }));
    EXPECT_TRUE(isCannotReach((*failed)[0]));
}

TEST_F(ChannelModesTest, tcpModeFramesWithALengthAndReassemblesTheStream) {
    MgsSocket::useWebSocket = false;
    GameServer server(GameServer::Transport::Tcp);
    server.answer(102, [](const GameServer::Request&) {
        return std::vector<GameServer::Reply>{{102, tagged(Value::object({{"结果", true}}))},
                                              {3, tagged(Value::object({{"chat", 1}}))}};
    });
    GameServer::Faults faults;
    faults.splitBytes = 1;
    server.setFaults(faults);
    connect(server);
    std::vector<Value> pushes;
    const Fn on3 = Fn::make([&](const Value& v) { pushes.push_back(v); });
    channel().addCmdListener(3, on3);

    auto answers = request(102, R"({"a":true})");
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1 && pushes.size() == 1; }));
    EXPECT_EQ(server.requests().at(0).frame, concat({{0, 0, 0, 15, 0, 0, 0, 0, 0, 102}, kTaggedA}));
    EXPECT_TRUE((*answers)[0].get("结果").toBoolean());

    // Two frames in one write are both dispatched.
    faults = {};
    faults.coalesce = true;
    server.setFaults(faults);
    auto again = request(102);
    ASSERT_TRUE(waitFor([&] { return again->size() == 1 && pushes.size() == 2; }));
    EXPECT_EQ(server.requests().at(1).frame, (Bytes{0, 0, 0, 6, 0, 0, 0, 0, 0, 102}));
    channel().removeCmdListener(3, on3);
}

TEST(TcpFrameReaderTest, reassemblesSplitFramesAndDropsWhatABrokenLengthLeaves) {
    TcpFrameReader reader;
    const Bytes frame = {0, 0, 0, 4, 0, 3, 'h', 'i'};
    reader.append(Bytes(frame.begin(), frame.begin() + 3));
    EXPECT_FALSE(reader.next());
    reader.append(Bytes(frame.begin() + 3, frame.end()));
    auto got = reader.next();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->cmd, 3);
    EXPECT_EQ(got->body, (Bytes{'h', 'i'}));

    for (const Bytes& broken : {Bytes{0, 0, 0, 0, 9, 9}, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 9}, Bytes{0x7F, 0, 0, 0, 1}}) {
        reader.append(broken);
        EXPECT_FALSE(reader.next());
        EXPECT_EQ(reader.buffered(), 0u);
    }
    // A frame too short for its number is skipped; the next one still reads.
    reader.append(Bytes{0, 0, 0, 1, 7, 0, 0, 0, 2, 0, 9});
    got = reader.next();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->cmd, 9);
}

class MySocketTest : public NetTestFixture {
protected:
    void open(MySocket& s, GameServer& to) {
        std::optional<bool> connected;
        s.Fun连接 = Fn::make([&connected](bool ok) { connected = ok; });
        s.onConnect(to.host(), to.port());
        ASSERT_TRUE(waitFor([&] { return connected.has_value(); }));
        ASSERT_TRUE(*connected);
        s.Fun连接 = Fn();
    }
};

TEST_F(MySocketTest, repliesReachTheDataCallbackAndTheHandlers) {
    GameServer server(GameServer::Transport::Tcp);
    server.answer(7, tagged(Value(42)));
    MySocket s;
    EXPECT_EQ(s.WaiteTime, 300u);
    open(s, server);
    std::vector<int> data;
    std::vector<Value> handled;
    s.Fun数据 = Fn::make([&](int cmd, const Value&) { data.push_back(cmd); });
    s.addCmdListener(7, Fn::make([&](const Value& body) { handled.push_back(body); }));

    s.sendMessage(7, nullptr);
    ASSERT_TRUE(waitFor([&] { return handled.size() == 1; }));
    EXPECT_EQ(data, std::vector<int>{7});
    EXPECT_EQ(server.requests().at(0).frame, (Bytes{0, 0, 0, 6, 0, 0, 0, 0, 0, 7}));
    MyByteArray decoded;
    decoded.readF(*handled[0].asByteArray());
    EXPECT_EQ(decoded.Arr_val.at(0).toInt32(), 42);
    EXPECT_EQ(s.SaveCMD, -1);
    s.destroyF();
}

TEST_F(MySocketTest, timeoutResendsThenClosesAndEveryResendWaitsAgain) {
    GameServer server(GameServer::Transport::Tcp);  // never answers
    MySocket s;
    s.Num超时重发 = 2;
    open(s, server);
    int closed = 0;
    s.Fun断开 = Fn::make([&] { ++closed; });

    s.sendMessage(8, nullptr);
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    for (std::size_t resend = 2; resend <= 3; ++resend) {
        runtime.step(static_cast<int>(s.WaiteTime) + 1);
        ASSERT_TRUE(server.waitForRequests(runtime, resend));
        EXPECT_EQ(server.requests().back().number, 8);
        EXPECT_EQ(closed, 0);
    }
    runtime.step(static_cast<int>(s.WaiteTime) + 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(s.isConnect());
    // Sends while not connected are dropped.
    s.sendMessage(8, nullptr);
    EXPECT_EQ(server.requestCount(), 3u);
}

}  // namespace
