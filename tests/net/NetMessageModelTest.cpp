// Connecting and logging in against the test game server: the login
// command's fields, the first-connect ping, the local failure results,
// single-flight attempts that answer every caller, a connect that hangs,
// and the reconnect and re-login before a command sent while disconnected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Object.h"
#include "support/ClosedPort.h"
#include "support/HttpTestServer.h"
#include "support/StalledPort.h"

namespace {

using pf::Fn;
using pf::Value;
using pf::test::GameServer;
using pf::test::HttpTestServer;

// Adds a server that accepts logins, and helpers that record login results or install the
// reconnect. Data and ports can be changed per test before the first login.
class NetMessageModelTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        // Command 100 is the login. With this answer every login succeeds unless a test sets a
        // fault or points elsewhere.
        server.answer(100, R"({"结果":true,"新玩家":true})");
        pointAt(server.port());
    }

    NetMessageModel& model() { return NetMessageModel::getInstance(); }

    void pointAt(int wsPort, int httpPort = 0) {
        // The table behind the static Dic belongs to the model, so the model has to exist before
        // its fields are written, also after a test destroyed it.
        model();
        NetMessageModel::Dic->name = "正式";
        NetMessageModel::Dic->ip = "127.0.0.1";
        NetMessageModel::Dic->port_ws = wsPort;
        NetMessageModel::Dic->port_http = httpPort;
    }

    // The account serves as the device number too, so one argument changes both.
    static Value loginData(const std::string& account = "123:456") {
        return Value::object({{"账号", Value(account)},
                              {"密码", ""},
                              {"设备信息", Value::object({{"设备号", Value(account)}})}});
    }

    // A login whose results are recorded.
    std::shared_ptr<Answers> login(const Value& data, bool reconnect = false) {
        // Shared with the callback, because the login ends long after this helper has returned.
        auto answers = std::make_shared<Answers>();
        model().onStaticLogin(data, Value(Fn::make([answers](const Value& r) { answers->got.push_back(r); })),
                              reconnect);
        return answers;
    }

    // The reconnect hook as the application core sets it: log in again with
    // the reconnect flag, then let the command go whatever the result.
    void installReconnectHook(const Value& data) {
        // The continuation is run after a failed login as well. If it were not, the command would
        // stay without any answer; this way it is tried, finds no connection and fails by itself.
        // The login data is captured by value, as the hook outlives this call.
        MgsSocket::FunSendWhenClose = Fn::make([data](const Value& continuation) {
            NetMessageModel::getInstance().onStaticLogin(
                data, Value(Fn::make([continuation](const Value&) { Tool_Function::onRunFunction(continuation); })),
                true);
        });
    }

    GameServer server;
};

TEST_F(NetMessageModelTest, loginWhileDisconnectedConnectsOnceThenSendsItsFieldsInOrder) {
    auto result = login(loginData());
    ASSERT_TRUE(waitFor([&] { return result->size() == 1; }));
    EXPECT_TRUE((*result)[0].get("新玩家").toBoolean());
    EXPECT_TRUE(model().isLogin);
    // Login and connect share one attempt: the login opens the connection itself and must not open
    // a second.
    EXPECT_EQ(server.handshakes().size(), 1u);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].number, 100);
    const Value fields = requests[0].json();
    std::vector<std::string> keys;
    // The object is walked in its own order, so the comparison below checks the order of the
    // fields and not only their presence.
    for (const auto& [key, value] : *fields.asObject()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"账号", "密码", "渠道", "快速", "第三方", "设备信息"}));
    EXPECT_EQ(fields.get("账号").toString(), "123:456");
    EXPECT_EQ(fields.get("渠道").toString(), "Local");
    EXPECT_EQ(fields.get("第三方").toString(), "zoduzuz");
    // The test's device data holds only the device number; both versions are added by the login.
    EXPECT_EQ(fields.get("设备信息").get("ver1").toNumber(), Config::VerMain);
    EXPECT_EQ(fields.get("设备信息").get("ver2").toInt32(), Config::VerSecond);
}

TEST_F(NetMessageModelTest, reconnectLoginCarriesTheFlagAndAFormerAccountItsOwnField) {
    Value data = loginData();
    data.set("老账号", "old");
    auto result = login(data, true);
    ASSERT_TRUE(waitFor([&] { return result->size() == 1; }));
    const Value fields = server.requests().at(0).json();
    // The former account is given as 老账号 but goes out under another key, 账号2.
    EXPECT_EQ(fields.get("账号2").toString(), "old");
    EXPECT_TRUE(fields.get("重连").toBoolean());
}

TEST_F(NetMessageModelTest, loginFailuresAreTheLocalResults) {
    {
        SCOPED_TRACE("no account");
        // An empty account fails with its own reason, which callers can tell from a missing
        // connection.
        auto result = login(Value::object({{"账号", ""}}));
        ASSERT_TRUE(waitFor([&] { return result->size() == 1; }));
        EXPECT_EQ((*result)[0].get("失败原因").toString(), "没有账号");
        EXPECT_FALSE(model().isLogin);
    }
    // Drops whatever connection the first case left. Over an open one the second login would never
    // try the closed port.
    channel().destroyF();
    {
        SCOPED_TRACE("no connection");
        // Nothing listens on this port, so the connect is refused instead of hanging.
        pf::test::ClosedPort closed;
        pointAt(closed.port());
        auto result = login(loginData());
        ASSERT_TRUE(waitFor([&] { return result->size() == 1; }));
        EXPECT_EQ((*result)[0].get("失败原因").toString(), "无法联网");
        EXPECT_FALSE((*result)[0].get("结果").toBoolean());
    }
}

TEST_F(NetMessageModelTest, callersDuringARunningLoginOrConnectGetThatAttemptsResult) {
    GameServer::Faults faults;
    // The login's reply is held, which keeps the first attempt running while the other callers
    // join it.
    faults.hold = true;
    server.setFaults(faults);
    auto first = login(loginData());
    // This account is never sent. The caller gets the result of the first login, whatever data it
    // passed itself.
    auto second = login(loginData("another"));
    std::vector<bool> connects;
    model().onStaticConnectF(Value(Fn::make([&](bool ok) { connects.push_back(ok); })));
    model().onStaticConnectF(Value(Fn::make([&](bool ok) { connects.push_back(ok); })));
    // Both connect callers are answered while the login is still waiting for its reply: connecting
    // and logging in are separate attempts with separate waiting callers.
    ASSERT_TRUE(waitFor([&] { return connects.size() == 2; }));
    EXPECT_EQ(connects, (std::vector<bool>{true, true}));

    ASSERT_TRUE(server.waitForRequests(runtime, 1));
    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return first->size() == 1 && second->size() == 1; }));
    EXPECT_TRUE((*second)[0].get("结果").toBoolean());
    // Four callers, but one login command and one handshake in all.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.handshakes().size(), 1u);
}

TEST_F(NetMessageModelTest, connectThatHangsEndsInFailureAfterTenSeconds) {
    pf::test::StalledPort stalled;
    // This port leaves the connect without success or refusal, so only a timeout can end it.
    pointAt(stalled.port());
    auto result = login(loginData());
    // Ten seconds of the channel's clock, with the platform's own timeout as
    // the backstop; either way, one failure.
    ASSERT_TRUE(pf::test::pumpUntil(runtime, [&] { return result->size() == 1; }, 301 + 5));
    EXPECT_EQ((*result)[0].get("失败原因").toString(), "无法联网");
    // Both flags must be down again. Later callers join an attempt that is marked as running, and
    // would wait forever for one that has already ended.
    EXPECT_FALSE(model().isConnecting);
    EXPECT_FALSE(model().isLogining);

    // Nothing is left stuck: a later login tries again.
    pointAt(server.port());
    auto again = login(loginData());
    ASSERT_TRUE(waitFor([&] { return again->size() == 1; }));
    EXPECT_TRUE(model().isLogin);
}

TEST_F(NetMessageModelTest, handshakeThatNeverCompletesAlsoEndsInFailure) {
    GameServer::Faults faults;
    faults.stallHandshake = true;
    server.setFaults(faults);
    std::optional<bool> opened;
    model().onStaticConnectF(Value(Fn::make([&](bool ok) { opened = ok; })));
    // The TCP connection is accepted but the WebSocket handshake stalls, so an open TCP connection
    // alone must not count as success.
    ASSERT_TRUE(waitFor([&] { return server.acceptedConnections() == 1; }));
    // After 299 frames the attempt is still open, and it has to fail within the few frames that
    // follow. This pins the ten seconds from both sides.
    runtime.step(299);
    EXPECT_FALSE(opened.has_value());
    ASSERT_TRUE(pf::test::pumpUntil(runtime, [&] { return opened.has_value(); }, 5));
    EXPECT_FALSE(*opened);
}

TEST_F(NetMessageModelTest, connectionLossEndsTheLogin) {
    auto result = login(loginData());
    ASSERT_TRUE(waitFor([&] { return result->size() == 1; }));
    ASSERT_TRUE(model().isLogin);
    server.closeConnections();
    // The model learns of the loss through the channel; nobody calls it here. If isLogin stayed
    // true, the game would go on as if logged in.
    ASSERT_TRUE(waitFor([&] { return !model().isLogin; }));
    EXPECT_EQ(closeEvents, 1);
}

TEST_F(NetMessageModelTest, firstConnectPingsTheServerOnceWithTheDeviceNumber) {
    HttpTestServer http;
    http.route("/OpenApp", {});
    pointAt(server.port(), http.port());
    Config::DeviceInfos = Value::object({{"设备号", "7:8"}});
    auto result = login(loginData("7:8"));
    ASSERT_TRUE(waitFor([&] { return result->size() == 1; }));
    ASSERT_TRUE(http.waitForRequests(runtime, 1));
    // The query text goes percent-encoded as a whole, "=" and "&" included.
    EXPECT_EQ(http.requests()[0].target, "/OpenApp?dev%3D7%3A8%26%E6%B8%A0%E9%81%93%3DLocal");

    server.closeConnections();
    // The loss must be noticed before the next login, or that login could still find the old
    // connection.
    ASSERT_TRUE(waitFor([&] { return !model().isLogin; }));
    auto again = login(loginData("7:8"));
    ASSERT_TRUE(waitFor([&] { return again->size() == 1; }));
    EXPECT_EQ(server.handshakes().size(), 2u);
    // Two handshakes but one ping: it belongs to the first connect of the model, not to each
    // connection.
    EXPECT_EQ(http.requestCount(), 1u);
}

TEST_F(NetMessageModelTest, commandSentWhileDisconnectedLogsInAgainThenGoesOut) {
    server.answer(102, R"({"结果":true,"领奖":1})");
    installReconnectHook(loginData());
    auto answers = request(102, R"({"操作":"开始课程","课程id":1,"步骤":0})");
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    // The caller gets the reply to its own command. The login that ran in between stays hidden
    // from it.
    EXPECT_EQ((*answers)[0].get("领奖").toInt32(), 1);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].number, 100);
    // The flag in the login shows that it came from the hook and was not an ordinary one.
    EXPECT_TRUE(requests[0].json().get("重连").toBoolean());
    EXPECT_EQ(requests[1].number, 102);
}

TEST_F(NetMessageModelTest, commandsSentDuringOneReconnectAllGoOutAfterIt) {
    server.answer(102, R"({"结果":true})");
    server.answer(107, R"({"结果":true})");
    installReconnectHook(loginData());
    auto lesson = request(102);
    auto profile = request(107);  // reaches the login service while its login runs
    ASSERT_TRUE(waitFor([&] { return lesson->size() == 1 && profile->size() == 1; }));
    EXPECT_TRUE((*profile)[0].get("结果").toBoolean());
    std::vector<int> numbers;
    for (const auto& r : server.requests()) numbers.push_back(r.number);
    // One login serves both commands. They go out after it in the order they were sent, and 107
    // also waits for the reply to 102.
    EXPECT_EQ(numbers, (std::vector<int>{100, 102, 107}));
}

TEST_F(NetMessageModelTest, queuedRequestAfterATimeoutTriggersTheReconnect) {
    server.answer(107, R"({"结果":true,"n":107})");
    installReconnectHook(loginData());
    auto login1 = login(loginData());
    ASSERT_TRUE(waitFor([&] { return login1->size() == 1; }));

    auto lesson = request(102);  // never answered
    // Stays in the queue behind 102, so it is not yet sent when the connection is lost.
    auto profile = request(107);
    // The two requests are the login and 102; the timeout of 102 is counted from here.
    ASSERT_TRUE(server.waitForRequests(runtime, 2));
    // The timeout closes the socket. The queued 107 then finds no connection and goes the way of a
    // command sent while disconnected: through the hook.
    runtime.step(kTimeoutFrames);
    ASSERT_EQ(lesson->size(), 1u);
    EXPECT_TRUE(isCannotReach((*lesson)[0]));

    ASSERT_TRUE(waitFor([&] { return profile->size() == 1; }));
    EXPECT_EQ((*profile)[0].get("n").toInt32(), 107);
    std::vector<int> numbers;
    for (const auto& r : server.requests()) numbers.push_back(r.number);
    // 102 appears once: it was answered with the failure and is not sent again after the
    // reconnect. Only the queued 107 follows the second login.
    EXPECT_EQ(numbers, (std::vector<int>{100, 102, 100, 107}));
    EXPECT_TRUE(server.requests()[2].json().get("重连").toBoolean());
}

TEST_F(NetMessageModelTest, failedReconnectGivesEachWaitingCommandItsOwnFailure) {
    pf::test::ClosedPort closed;
    // The reconnect is refused, so both continuations run while the channel is still disconnected.
    pointAt(closed.port());
    installReconnectHook(loginData());
    auto first = request(102);
    auto second = request(107);
    ASSERT_TRUE(waitFor([&] { return first->size() == 1 && second->size() == 1; }));
    EXPECT_TRUE(isCannotReach((*first)[0]));
    EXPECT_TRUE(isCannotReach((*second)[0]));
    runtime.step(kTimeoutFrames * 2);
    // Still two after two more waits: a failed command neither starts another reconnect nor gets a
    // second answer from a timer.
    EXPECT_EQ(first->size() + second->size(), 2u);
}

TEST_F(NetMessageModelTest, destroyedModelStartsAgainWithAnEmptyTable) {
    model().destroyF();
    EXPECT_FALSE(NetMessageModel::hasInstance());
    model();
    // SetUp had written an address and a port, so empty fields prove that the new model did not
    // take over the old table.
    EXPECT_TRUE(NetMessageModel::Dic->ip.empty());
    EXPECT_EQ(NetMessageModel::Dic->port_ws, 0);
}

}  // namespace

namespace {

TEST_F(NetMessageModelTest, serverClosingTheSocketAfterLoginLeadsToAReLoginBeforeTheNextCommand) {
    server.answer(102, R"({"结果":true})");
    installReconnectHook(loginData());
    auto first = login(loginData());
    ASSERT_TRUE(waitFor([&] { return first->size() == 1; }));
    ASSERT_TRUE(model().isLogin);

    server.closeConnections();
    // The command must be sent only after the loss was noticed. Before that it could go into the
    // dying connection and end in a failure instead of a reconnect.
    ASSERT_TRUE(waitFor([&] { return !model().isLogin; }));
    auto answers = request(102, R"({"操作":"开始课程","课程id":1,"步骤":0})");
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    EXPECT_TRUE((*answers)[0].get("结果").toBoolean());
    EXPECT_TRUE(model().isLogin);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].number, 100);
    // An ordinary login leaves the key out altogether, which is not the same as sending it as
    // false.
    EXPECT_FALSE(requests[0].json().asObject()->has("重连"));
    EXPECT_EQ(requests[1].number, 100);
    EXPECT_TRUE(requests[1].json().get("重连").toBoolean());
    EXPECT_EQ(requests[2].number, 102);
    // The re-login needs a connection of its own, so the server sees a second handshake.
    EXPECT_EQ(server.handshakes().size(), 2u);
}

}  // namespace
