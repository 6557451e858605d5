// The test game server's fault modes, seen from a real WebSocket client: the
// later command-channel tests rely on each one doing what it says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/WebSocketClient.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/GameServer.h"
#include "support/Pump.h"

namespace pf {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::GameServer;

// The 6-byte head of a command without fields: sequence 0 and the number.
Bytes bare(std::uint16_t number) {
    return {0, 0, 0, 0, static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

// Builds a server message as the client receives it: the number in two bytes, high byte first,
// then the body with no sequence field. For 999, which is 0x03E7, the head is 3, 231.
Bytes serverMessage(std::uint16_t number, std::string_view body) {
    Bytes out;
    out.reserve(2 + body.size());
    out.push_back(static_cast<std::uint8_t>(number >> 8));
    out.push_back(static_cast<std::uint8_t>(number));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Connects one WebSocketClient to a GameServer and keeps each message that arrives, along with
// whether the connection closed. Faults are set on the server before a request and shape the
// answer to it. exchange() runs one request under a fault and uses a second, undisturbed request
// to tell when the first has had its effect, so even silence can be checked without waiting for a
// fixed time.
class GameServerFaultsTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kAsked = 102;
    // Answered after each case with the faults off: once its answer is in,
    // anything the case's request produced has arrived before it.
    static constexpr std::uint16_t kSentinel = 1;

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    // Built before the client, which takes the runtime in its initialiser.
    Runtime rt{clock};
    GameServer server;
    net::WebSocketClient client{rt};
    std::vector<Bytes> messages;
    bool closed = false;

    void SetUp() override {
        server.answer(kAsked, R"({"结果":true})");
        server.answer(kSentinel, "");
        net::WebSocketClient::Events e;
        e.message = [this](const Bytes& b) { messages.push_back(b); };
        e.closed = [this] { closed = true; };
        client.setEvents(e);
        client.connect(server.url());
        // Opening takes some frames, and the tests send at once, so setup ends only when the
        // socket is open.
        ASSERT_TRUE(test::waitUntil(rt, [&] { return client.isOpen(); }));
    }

    // Sends one request under `faults`, then the sentinel without faults,
    // and returns the messages that came before the sentinel's answer.
    std::vector<Bytes> exchange(const GameServer::Faults& faults) {
        messages.clear();
        server.setFaults(faults);
        // The server's count runs on over the whole test, so the wait below is for one more than
        // it had.
        const std::size_t before = server.requestCount();
        client.send(bare(kAsked));
        // The request must have reached the server before the faults are lifted, or it could be
        // answered as if there were none.
        EXPECT_TRUE(server.waitForRequests(rt, before + 1));
        server.setFaults({});
        client.send(bare(kSentinel));
        const Bytes sentinel = serverMessage(kSentinel, "");
        // With an empty body the sentinel's answer is just the bytes 0, 1, which no answer to
        // kAsked equals.
        EXPECT_TRUE(test::waitUntil(rt, [&] { return !messages.empty() && messages.back() == sentinel; }));
        // Takes off the sentinel. The check matters when the wait has failed and nothing came, as
        // pop_back on an empty vector is undefined.
        if (!messages.empty()) messages.pop_back();
        return messages;
    }
};

TEST_F(GameServerFaultsTest, eachFaultShapesTheAnswerAsItSays) {
    // Takes 15 bytes in UTF-8, so the truncated case expects 15 / 2 = 7 of them and the cut falls
    // inside the second Chinese character. Bodies are therefore compared as bytes, not as text.
    const std::string reply = R"({"结果":true})";
    const Bytes whole = serverMessage(kAsked, reply);
    GameServer::Faults truncate, duplicate, renumber, split, silent;
    truncate.truncate = true;
    duplicate.duplicate = true;
    renumber.renumber = 999;
    split.splitBytes = 2;
    silent.silent = true;
    const struct {
        const char* name;
        GameServer::Faults faults;
        std::vector<Bytes> expected;
    } cases[] = {
        {"none", {}, {whole}},
        {"truncate", truncate, {serverMessage(kAsked, reply.substr(0, reply.size() / 2))}},
        {"duplicate", duplicate, {whole, whole}},
        {"renumber", renumber, {serverMessage(999, reply)}},
        {"split", split, {whole}},
        {"silent", silent, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the split case the client must still deliver one whole message, and in the duplicate
        // case two equal ones.
        EXPECT_EQ(exchange(c.faults), c.expected);
    }
    EXPECT_FALSE(closed);
}

TEST_F(GameServerFaultsTest, heldAnswerComesOnlyWhenReleased) {
    GameServer::Faults hold;
    hold.hold = true;
    // The sentinel's answer gets through while the first is held. It has been popped from messages
    // by now, so the size of 1 awaited below counts the released answer alone.
    EXPECT_TRUE(exchange(hold).empty());
    server.releaseHeld();
    ASSERT_TRUE(test::waitUntil(rt, [&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0], serverMessage(kAsked, R"({"结果":true})"));
}

TEST_F(GameServerFaultsTest, delayedAnswerStillComes) {
    GameServer::Faults delay;
    delay.delay = std::chrono::milliseconds(50);
    server.setFaults(delay);
    // Sent directly and not through exchange(), whose sentinel could be answered before the
    // delayed message.
    client.send(bare(kAsked));
    ASSERT_TRUE(test::waitUntil(rt, [&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0], serverMessage(kAsked, R"({"结果":true})"));
}

TEST_F(GameServerFaultsTest, closeOnRequestEndsTheConnectionUnanswered) {
    GameServer::Faults close;
    close.closeOnRequest = true;
    server.setFaults(close);
    client.send(bare(kAsked));
    ASSERT_TRUE(test::waitUntil(rt, [&] { return closed; }));
    EXPECT_TRUE(messages.empty());
    // The request did arrive: the server closed on receiving it, not before.
    EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
}  // namespace pf
