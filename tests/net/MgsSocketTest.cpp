// The command channel against the test game server on 127.0.0.1: the exact
// frames, one answer per request (reply, timeout, closed socket), the queue,
// the heartbeat, pause and replay, and the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "net/NetCoreHooks.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Fn;
using pf::Value;
using pf::test::GameServer;
using Bytes = std::vector<std::uint8_t>;

// A frame to the server over the WebSocket: int32 sequence, uint16 number,
// and the JSON text as a UTF string when there are fields.
Bytes wsFrame(std::uint16_t number, const std::string& json = {}) {
    // The sequence is zero, so every frame compared with this must carry sequence 0. The number
    // follows high byte first: 102 gives 00 00 00 00 00 66.
    Bytes out{0, 0, 0, 0, static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
    if (json.empty()) return out;
    // The length counts UTF-8 bytes, not characters, high byte first: 300 bytes give 01 2C. Two
    // bytes hold at most 65535, so expected texts must stay within that.
    out.push_back(static_cast<std::uint8_t>(json.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(json.size()));
    out.insert(out.end(), json.begin(), json.end());
    return out;
}

// Gives each test its own game server. Tests connect by themselves, because some need the channel
// without a connection or the server's faults set beforehand.
class MgsSocketTest : public NetTestFixture {
protected:
    // A member of the fixture, so it exists before SetUp runs and is destroyed after TearDown.
    GameServer server;
};

TEST_F(MgsSocketTest, framesCarryTheExactBytesWithAndWithoutFields) {
    server.answer(102, R"({"结果":true})");
    connect(server);
    EXPECT_TRUE(logged("连接：ws://127.0.0.1:" + std::to_string(server.port()) + "/websocket"));

    const std::string fields = R"({"操作":"开始课程","课程id":3,"步骤":0})";
    auto answers = request(102, fields);
    // Sent while 102 may still be waiting: a command without reply does not take a place in the
    // queue.
    notify(106);
    ASSERT_TRUE(server.waitForRequests(runtime, 2));
    const auto requests = server.requests();
    // Comparing whole frames also pins the zero sequence, the byte order and the order of the JSON
    // fields.
    EXPECT_EQ(requests[0].frame, wsFrame(102, fields));
    // No fields: no body at all, not "{}" and not an empty string.
    EXPECT_EQ(requests[1].frame, wsFrame(106));
    EXPECT_EQ(server.handshakes().at(0).origin, "*");

    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    EXPECT_TRUE((*answers)[0].get("结果").toBoolean());
}

TEST_F(MgsSocketTest, replyAnswersOnceAndTheRequestLeavesTheChannel) {
    server.answer(102, R"({"结果":true,"领奖":5})");
    connect(server);
    auto answers = request(102, R"({"操作":"完成步骤"})");
    // No frame has run since the request, so the waiting number and its one handler are recorded
    // during the send itself. A reply can then never arrive before its handler.
    EXPECT_EQ(channel().waitingCMD(), 102);
    EXPECT_EQ(channel().handlerCount(102), 1u);
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    EXPECT_EQ((*answers)[0].get("领奖").toInt32(), 5);
    // Minus one means that no request is waiting, and the next queued one may go out.
    EXPECT_EQ(channel().waitingCMD(), -1);
    EXPECT_EQ(channel().handlerCount(102), 0u);

    // A later push of that number reaches nobody, and the reply timeout is
    // gone with the request.
    server.push({102, R"({"结果":false})"});
    sync(server);
    // A timer left over from the answered request would run out in this time, close the socket and
    // answer a second time.
    runtime.step(kTimeoutFrames * 2);
    EXPECT_EQ(answers->size(), 1u);
    EXPECT_TRUE(channel().isConnected());
    // Proves that the push was read. Without it, the unchanged answer count could also mean that
    // the push never arrived.
    EXPECT_TRUE(logged("收到没有监听的指令：102"));
}

TEST_F(MgsSocketTest, noReplyWithinEightSecondsClosesTheSocketAndAnswersWithTheLocalFailure) {
    connect(server);  // no answer is set for 102: the server stays silent
    auto answers = request(102);
    // The request must have reached the server first, so that the frames stepped below measure
    // only the wait for the reply.
    ASSERT_TRUE(server.waitForRequests(runtime, 1));

    // One frame short of the limit nothing may happen; the very next frame must bring the failure.
    // This pins the timeout to the exact frame.
    runtime.step(kTimeoutFrames - 1);
    EXPECT_EQ(answers->size(), 0u);
    runtime.step(1);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(isCannotReach((*answers)[0]));
    EXPECT_EQ(closeEvents, 1);
    EXPECT_FALSE(channel().isConnected());
    EXPECT_TRUE(logged("超时关闭socket！"));
    EXPECT_TRUE(logged("socket已关闭!"));

    // The closed socket and the timeout both could answer the request. Another two full waits show
    // that only one of them did.
    runtime.step(kTimeoutFrames * 2);
    EXPECT_EQ(answers->size(), 1u);
}

TEST_F(MgsSocketTest, connectionClosedByTheServerAnswersTheWaitingRequestOnce) {
    GameServer::Faults faults;
    // The server drops the connection when the request arrives, so here the answer comes from the
    // loss of the connection and not from the timeout.
    faults.closeOnRequest = true;
    server.setFaults(faults);
    connect(server);
    auto answers = request(102);
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    EXPECT_TRUE(isCannotReach((*answers)[0]));
    EXPECT_EQ(closeEvents, 1);
    runtime.step(kTimeoutFrames * 2);
    EXPECT_EQ(answers->size(), 1u);
    EXPECT_EQ(closeEvents, 1);
}

TEST_F(MgsSocketTest, commandSentWhileDisconnectedWithoutHookGetsTheFailureAtOnce) {
    auto answers = request(102);
    // Checked without running a frame: the failure is handed over before the send returns, so
    // callers must be ready for their callback to run inside their own call.
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(isCannotReach((*answers)[0]));
}

TEST_F(MgsSocketTest, queuedRequestsGoOutOneAtATimeInOrder) {
    GameServer::Faults faults;
    // Replies are held back until releaseHeld, which lets the test look at the queue between one
    // request and the next.
    faults.hold = true;
    server.setFaults(faults);
    server.answer(102, R"({"结果":true,"n":102})");
    server.answer(107, R"({"结果":true,"n":107})");
    server.answer(109, R"({"结果":true,"n":109})");
    connect(server);

    auto first = request(102);
    auto second = request(107);
    auto third = request(109);
    // 102 went out and waits for its reply, so only 107 and 109 are in the queue.
    EXPECT_EQ(channel().queuedCount(), 2u);
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    // Commands without reply never wait in the queue.
    notify(108, R"({"类型":"StartLearn_3"})");
    ASSERT_TRUE(server.waitForRequests(runtime, 2));
    // 108 was sent last but is the second frame at the server, ahead of the queued 107 and 109.
    EXPECT_EQ(server.requests()[1].number, 108);

    // The reply to 102 frees the channel for exactly one more request: 107 goes out and 109 stays,
    // which leaves a queue of one.
    server.releaseHeld();
    ASSERT_TRUE(server.waitForRequests(runtime, 3));
    EXPECT_EQ(server.requests()[2].number, 107);
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(second->size(), 0u);
    EXPECT_EQ(channel().queuedCount(), 1u);

    server.releaseHeld();
    ASSERT_TRUE(server.waitForRequests(runtime, 4));
    EXPECT_EQ(server.requests()[3].number, 109);
    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return third->size() == 1; }));

    EXPECT_EQ((*first)[0].get("n").toInt32(), 102);
    EXPECT_EQ((*second)[0].get("n").toInt32(), 107);
    EXPECT_EQ((*third)[0].get("n").toInt32(), 109);
    // The sum catches a reply that was also handed to another request's callback, which the checks
    // of single values would not show.
    EXPECT_EQ(first->size() + second->size() + third->size(), 3u);
}

TEST_F(MgsSocketTest, twoRequestsOfOneNumberEachGetTheirOwnReply) {
    // The reply repeats the request's own n, so n 1 comes back as n 1. With equal replies the test
    // could not tell whose answer arrived.
    server.answer(107, [](const GameServer::Request& r) {
        const std::string n = r.json().get("n").toString();
        return std::vector<GameServer::Reply>{{107, R"({"结果":true,"n":)" + n + "}"}};
    });
    connect(server);
    auto avatar = request(107, R"({"操作":"修改头像","n":1})");
    // The second 107 has to wait in the queue. If both handlers were registered under 107
    // together, the first reply would reach both.
    auto nickname = request(107, R"({"操作":"修改昵称","n":2})");
    ASSERT_TRUE(waitFor([&] { return nickname->size() == 1; }));
    // Lets anything still on its way arrive before the avatar's answers are counted, so a wrongly
    // doubled one would be seen.
    sync(server);
    ASSERT_EQ(avatar->size(), 1u);
    EXPECT_EQ((*avatar)[0].get("n").toInt32(), 1);
    EXPECT_EQ((*nickname)[0].get("n").toInt32(), 2);
}

TEST_F(MgsSocketTest, pushOfAnotherNumberNeverCompletesTheWaitingRequest) {
    connect(server);  // 102 unanswered
    auto answers = request(102);
    std::vector<Value> pushes;
    const Fn onPush = Fn::make([&](const Value& v) { pushes.push_back(v); });
    channel().addCmdListener(101, onPush);

    server.push({101, R"({"gold":3})"});
    ASSERT_TRUE(waitFor([&] { return pushes.size() == 1; }));
    EXPECT_EQ(channel().waitingCMD(), 102);
    EXPECT_EQ(answers->size(), 0u);

    // Replies are matched by number alone. A push that carries 102 therefore completes the waiting
    // request, although the server has no answer set for it.
    server.push({102, R"({"结果":true})"});
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    EXPECT_EQ(channel().waitingCMD(), -1);
    // The listener writes to a local vector by reference, so it has to leave the channel before
    // the test returns. Removal needs the same Fn that was added.
    channel().removeCmdListener(101, onPush);
}

TEST_F(MgsSocketTest, serverHeartbeatIsAnsweredAndReachesNoListener) {
    connect(server);
    int heard = 0;
    const Fn onHeartbeat = Fn::make([&](const Value&) { ++heard; });
    channel().addCmdListener(2, onHeartbeat);
    auto waiting = request(102);  // unanswered: the heartbeat must not complete it
    // Makes 102 the first recorded request, so that the heartbeat's answer is surely the one at
    // index 1.
    ASSERT_TRUE(server.waitForRequests(runtime, 1));

    server.push({2, ""});
    ASSERT_TRUE(server.waitForRequests(runtime, 2));
    // The answer is the bare number without a body: 00 00 00 00 00 02.
    EXPECT_EQ(server.requests()[1].frame, wsFrame(2));
    sync(server);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(channel().waitingCMD(), 102);

    // A reply-expecting heartbeat is dropped while a request waits, not queued.
    channel().sendMessage(2, nullptr, true, Value::null(), true);
    EXPECT_EQ(channel().queuedCount(), 0u);
    channel().removeCmdListener(2, onHeartbeat);
}

TEST_F(MgsSocketTest, heartbeatIsDroppedWhileDisconnectedAndNeverWakesTheReconnectHook) {
    int hookCalls = 0;
    MgsSocket::FunSendWhenClose = Fn::make([&](const Value&) { ++hookCalls; });
    channel().sendMessage(2, nullptr, false, Value::null(), false);
    // With a hook set, another command sent now would start a reconnect. A heartbeat must not, or
    // an idle client would log in again just by beating.
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(channel().queuedCount(), 0u);
}

TEST_F(MgsSocketTest, pausedChannelHoldsCommandsAndReplaysThemInOrderOfArrival) {
    connect(server);
    std::vector<std::string> heard;
    const Fn on3 = Fn::make([&](const Value& v) { heard.push_back("3:" + v.get("a").toString()); });
    const Fn on101 = Fn::make([&](const Value&) { heard.push_back("101"); });
    channel().addCmdListener(3, on3);
    channel().addCmdListener(101, on101);

    channel().pause(true);
    // Four commands in one push, with the heartbeat between the others, so that both the order
    // across numbers and the special case of 2 are tested.
    server.push({{3, R"({"a":1})"}, {101, "{}"}, {2, ""}, {3, R"({"a":2})"}});
    // The heartbeat is answered while paused.
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    // Three and not four: the heartbeat is answered on arrival and never joins the held commands.
    ASSERT_TRUE(waitFor([&] { return channel().heldCount() == 3; }));
    EXPECT_TRUE(heard.empty());

    channel().pause(false);
    // The replay runs inside pause(false), with no frame between. It keeps one order for all
    // numbers: 101 stays between the two 3s instead of the 3s being grouped.
    EXPECT_EQ(heard, (std::vector<std::string>{"3:1", "101", "3:2"}));
    EXPECT_EQ(channel().heldCount(), 0u);
    channel().removeCmdListener(3, on3);
    channel().removeCmdListener(101, on101);
}

TEST_F(MgsSocketTest, connectionClosedWhilePausedAnswersTheWaitingRequestOnResume) {
    connect(server);  // 102 unanswered
    auto answers = request(102);
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    channel().pause(true);
    server.closeConnections();
    ASSERT_TRUE(waitFor([&] { return !channel().isConnected(); }));
    // The close event is not held by the pause, only the answer to the request is. Listeners can
    // thus learn of the loss before the waiting caller does.
    EXPECT_EQ(closeEvents, 1);
    EXPECT_EQ(answers->size(), 0u);

    channel().pause(false);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(isCannotReach((*answers)[0]));
    // It was answered, so nothing is left to resend.
    int after = 0;
    channel().onSendCache(Fn::make([&] { ++after; }));
    // With nothing to resend, the callback runs once within the call itself.
    EXPECT_EQ(after, 1);
    runtime.step(kTimeoutFrames * 2);
    EXPECT_EQ(answers->size(), 1u);
}

TEST_F(MgsSocketTest, replyTimeoutStandsStillWhileTheAppIsInTheBackground) {
    connect(server);
    auto answers = request(102);
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    // Half of the wait passes in front, five full waits in the background, then the other half in
    // front. Only the two halves count, so the failure comes on the last frame of the second half.
    runtime.step(kTimeoutFrames / 2);
    runtime.setActive(false);
    runtime.step(kTimeoutFrames * 5);
    EXPECT_EQ(answers->size(), 0u);
    EXPECT_TRUE(channel().isConnected());

    runtime.setActive(true);
    runtime.step(kTimeoutFrames / 2 - 1);
    EXPECT_EQ(answers->size(), 0u);
    runtime.step(1);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(isCannotReach((*answers)[0]));
}

TEST_F(MgsSocketTest, messageHoldingOnlyTheNumberDispatchesNull) {
    connect(server);
    std::vector<Value> got;
    const Fn on4 = Fn::make([&](const Value& v) { got.push_back(v); });
    channel().addCmdListener(4, on4);
    server.push({4, ""});
    ASSERT_TRUE(waitFor([&] { return got.size() == 1; }));
    // A message without a body gives its listeners null, not an empty object, so they must check
    // before reading fields.
    EXPECT_TRUE(got[0].isNull());
    channel().removeCmdListener(4, on4);
}

TEST_F(MgsSocketTest, jsonBodyTooLongForItsLengthIsRefusedLocallyAndNeverSent) {
    connect(server);
    // The JSON becomes 70008 bytes, more than the 65535 its two-byte length can tell. Cut to 16
    // bits the length would read 4472, and the server would misread the frame.
    const std::string longText(70000, 'x');
    auto answers = request(102, R"({"t":")" + longText + R"("})");
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(isCannotReach((*answers)[0]));
    // The refused request does not occupy the channel; otherwise later requests would queue behind
    // it.
    EXPECT_EQ(channel().waitingCMD(), -1);

    // Frames arrive in order, so when 106 is the first one at the server, nothing of the refused
    // 102 went out before it.
    notify(106);
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    EXPECT_EQ(server.requests()[0].number, 106);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(MgsSocketTest, destroyedChannelForgetsItsHandlersAndHearsNothingOfItsConnection) {
    connect(server);
    auto answers = request(102);
    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    // Keeps the old channel alive past destroyF. Without this pointer a new channel could be
    // allocated at the same address, and the comparison below would mean nothing.
    const auto old = MgsSocket::sharedInstance();
    old->destroyF();
    // Must be checked before channel() is called, because that creates the next instance.
    EXPECT_EQ(MgsSocket::existingInstance(), nullptr);
    EXPECT_NE(&channel(), old.get());
    EXPECT_EQ(channel().handlerCount(102), 0u);

    ASSERT_TRUE(waitFor([&] { return server.openConnections() == 0; }));
    runtime.step(kTimeoutFrames * 2);
    EXPECT_EQ(closeEvents, 0);
    // Destroying the channel drops the request without any answer. A caller that needs an end to
    // its request cannot count on its callback here.
    EXPECT_EQ(answers->size(), 0u);
}

TEST_F(MgsSocketTest, coreTeardownAndBackgroundReachTheChannelThroughTheirHooks) {
    NetCoreHooks::install();
    CoreHooks::holdServerCommands(true);
    EXPECT_TRUE(channel().pause());
    CoreHooks::holdServerCommands(false);
    EXPECT_FALSE(channel().pause());
    // Creates the model, so that the teardown hook has an instance to remove.
    NetMessageModel::getInstance();
    CoreHooks::destroyServerTable();
    EXPECT_FALSE(NetMessageModel::hasInstance());
    CoreHooks::destroySocket();
    EXPECT_EQ(MgsSocket::existingInstance(), nullptr);
}

}  // namespace
