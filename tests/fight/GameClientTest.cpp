// The fight's batched HTTP game client against the game server's side of
// it on 127.0.0.1: requests wait 300 ms and go as one batch, replies find
// their requests by id, the engine store's "saveJson" and "getJson" go
// through it, and every way a batch can fail ends each of its requests
// with exactly one failure.
#include <gtest/gtest.h>

#include <map>

#include "ContentPack.h"
#include "EngineFixture.h"
#include "FightServerPeer.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/BatchHttpConnect.h"
#include "fight/hud/RoleInfo.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "support/ClosedPort.h"
#include "support/HttpTestServer.h"
#include "support/Pump.h"

namespace {

using pf::Value;
using pf::test::HttpTestServer;

// Runs the batching client against a real local HTTP server while the batch delay runs on virtual
// time. A test queues requests with send(), which files each reply in `answers` under the
// request's id. passBatchDelay() then moves the clock until the batch goes out, and settled()
// pumps the runtime until no request is waiting. Only after that are `answers` and the server's
// recorded requests worth reading. useURL() may switch to another server in the middle of a test,
// and it replaces `client` as it does so.
class GameClientTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Timeouts left by an earlier test would otherwise fire on this test's clock. TearDown
        // does the same for the next one.
        KSetTimeout::dispose();
        peer = serveFightTables(dir.path(), server);
        ASSERT_TRUE(peer);
        useURL(server.url(GameClientPeer::kPath));
    }
    void TearDown() override {
        FightHooks::uninstall();
        Util::clientURLArr = Value::null();
        KSetTimeout::dispose();
        EngineFixture::TearDown();
    }
    void useURL(const std::string& url) {
        // The order matters: the old hooks go before the address changes, and the client is
        // fetched only once the new hooks are in. A client pointer kept from before this call must
        // not be used for the new address.
        FightHooks::uninstall();
        Util::clientURLArr = Value::array({Value(url)});
        FightHooks::install();
        client = BatchHttpConnect::getClient();
    }
    // One frame of the runtime and of the engine timeouts.
    void frame() {
        step();
        // The runtime interval is in milliseconds and the engine timeouts take seconds, so about
        // 33.3 ms becomes 0.0333. Both clocks must move together, or the batch delay would never
        // run out.
        KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    // Frames (virtual time) until the 300 ms batch delay has passed.
    void passBatchDelay() {
        // Ten frames of about 33.3 ms make 333 ms. Nine would land on 300 ms itself, where
        // rounding could decide whether the batch goes.
        for (int i = 0; i < 10; ++i) frame();
    }
    // Waits for the peer's answer without moving the clock.
    bool settled() {
        // The reply crosses a real socket, so it takes real time and not frames. The callers
        // assert the result, because the answers are incomplete while a request is still waiting.
        return pf::test::waitUntil(runtime, [&] { return client->waiting() == 0; });
    }
    // Sends {type, ...} and records each element it is answered with.
    double send(Value request) {
        // The callback holds the request and looks up its id only when the reply comes, since the
        // id is not there yet when the callback is made.
        client->send(request, [this, request](const Value& reply) {
            answers[request.get("id").toNumber()].push_back(reply);
        });
        // The client writes the id into the request object during send(), so it can be read only
        // after that call.
        return request.get("id").toNumber();
    }

    // Members are destroyed in reverse order, so the peer that was set up on this server goes
    // before the server does.
    HttpTestServer server;
    std::unique_ptr<GameClientPeer> peer;
    std::shared_ptr<BatchHttpConnect> client;
    // A list per id, so that a request answered twice shows as size 2 and does not just overwrite
    // the first answer.
    std::map<double, std::vector<Value>> answers;
};

TEST_F(GameClientTest, requestsWaitThreeHundredMillisecondsAndGoAsOneBatch) {
    const double a = send(Value::object({{"type", Value("getMosterData")}, {"mid", Value("daocaoren")}}));
    const double b = send(Value::object({{"type", Value("getLevelInfo")}, {"job", Value(1)}}));
    const double c = send(Value::object({{"type", Value("getSkill")}, {"skillId", Value("挣脱")}}));
    EXPECT_TRUE(a != b && b != c);
    // Eight frames of 33.3 ms stay below 300 ms, so nothing may have reached the server yet.
    for (int i = 0; i < 8; ++i) frame();  // 267 ms
    EXPECT_EQ(server.requestCount(), 0u);
    // The clock now stands at about 600 ms, twice the delay, so a request sent on its own in a
    // second batch would also be counted below.
    passBatchDelay();
    ASSERT_TRUE(settled());
    ASSERT_EQ(server.requestCount(), 1u);
    const auto batch = pf::Json::parseOrNull(server.requests()[0].body).asArray();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->length(), 3u);

    // The size is asserted before the first element is read, because indexing an empty vector is
    // undefined.
    ASSERT_EQ(answers[a].size(), 1u);
    EXPECT_EQ(answers[a][0].get("type").toString(), "result");
    EXPECT_EQ(answers[a][0].get("data").get("name").toString(), "稻草人");
    ASSERT_EQ(answers[b].size(), 1u);
    // The level table is keyed by the level as text, and each level holds a list of rows, hence
    // "2" and then row 0.
    EXPECT_EQ(answers[b][0].get("data").get("2").get(Value(0)).get("exp").toNumber(), 250);
    ASSERT_EQ(answers[c].size(), 1u);
    EXPECT_EQ(answers[c][0].get("data").get(Value(0)).get("label").toString(), "挣脱");
}

TEST_F(GameClientTest, theEngineStoreKeepsAndReadsBackAValueOnTheServerUnderTheRolesId) {
    // saveObject() below is given no role, so the roleId 9 found in the sent request can only come
    // from this record.
    RoleInfo::getInstance().setDebugInfo(Value::object({{"roleId", Value(9)}}));
    // Starts at -1 so that a callback that never ran differs from any code the server side would
    // report as 0 or 1.
    int saved = -1;
    SaveLogic::getInstance().saveObject("eatCheck", Value::object({{"n", Value(3)}}), true,
                                        Value(pf::Fn::make([&](Value code) {
                                            saved = code.toInt32();
                                            return Value();
                                        })));
    passBatchDelay();
    ASSERT_TRUE(settled());
    EXPECT_EQ(saved, 1);
    const auto sent = pf::Json::parseOrNull(server.requests()[0].body).asArray();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->get(0).get("type").toString(), "saveJson");
    EXPECT_EQ(sent->get(0).get("roleId").toNumber(), 9);

    const double id = send(Value::object({{"type", Value("getJson")}, {"roleId", Value(9)}, {"name", Value("eatCheck")}}));
    // The same name under another role must come back empty, which shows that the server keeps
    // values per role and not per name alone.
    const double other = send(Value::object({{"type", Value("getJson")}, {"roleId", Value(8)}, {"name", Value("eatCheck")}}));
    passBatchDelay();
    ASSERT_TRUE(settled());
    // at() throws when no answer came, where plain indexing would read past the end.
    EXPECT_EQ(answers[id].at(0).get("data").get("n").toNumber(), 3);
    EXPECT_TRUE(answers[other].at(0).get("data").isNull());
}

TEST_F(GameClientTest, theRoleRecordKeepsItsLevelItsUsedItemsAndTheTagOfItsLastSendUntilTheServerConfirmsIt) {
    // The role record and the store are both dropped before the reference is taken. The reference
    // is then used to the end, so the store must not be reset in between.
    RoleInfo::dispose();
    SaveLogic::reset();  // opened under this test's storage
    SaveLogic& store = SaveLogic::getInstance();
    // A send to a server that refuses it leaves the tag unconfirmed.
    pf::test::ClosedPort closed;
    useURL("http://127.0.0.1:" + std::to_string(closed.port()) + "/client");
    RoleInfo::getInstance().setDebugInfo(Value::object({{"roleId", Value(9)}, {"job", Value(1)}, {"exp", Value(0)}}));
    ASSERT_EQ(RoleInfo::getInstance().saveTagKey(), "saveJson_tag_9_");
    // 300 passes the 250 experience listed for level "2" in the server's table, which is why the
    // level stored below must be above 1.
    RoleInfo::getInstance().addTotalExp(300);
    passBatchDelay();
    ASSERT_TRUE(settled());
    // The tag already holds the new experience although the send failed: the data is kept locally
    // and only its "saved" flag waits for the server.
    EXPECT_FALSE(store.getObject("saveJson_tag_9_").get("saved").toBoolean());
    EXPECT_EQ(store.getObject("saveJson_tag_9_").get("data").get("exp").toNumber(), 300);
    const Value reached = store.getObject("user_level");
    EXPECT_EQ(reached.get("lv").toNumber(), RoleInfo::getInstance().level);
    EXPECT_GT(reached.get("lv").toNumber(), 1);
    EXPECT_TRUE(RoleInfo::getInstance().useItem("xiaoxueping"));
    EXPECT_EQ(store.getObject("eatCheck").get("xiaoxueping").toNumber(), 1);

    // The next record counts the items used, and with the game server back
    // sends what it never confirmed.
    useURL(server.url(GameClientPeer::kPath));
    // Dropping the record forces the next getInstance() to build one from the store, so the count
    // of 1 below is read back and not remembered.
    RoleInfo::dispose();
    RoleInfo& next = RoleInfo::getInstance();
    EXPECT_EQ(next.eatCount("xiaoxueping"), 1);
    EXPECT_EQ(next.eatCount("other"), 0);
    RoleInfo::dispose();
    // The tag is planted while no record exists, because a new record picks it up when it is made.
    // Without debug info the record works under role 1, so the key ends in 1.
    store.saveObject("saveJson_tag_1_", Value::object({{"data", Value::object({{"exp", Value(40)}})},
                                                       {"saved", Value(false)}}));
    RoleInfo& resent = RoleInfo::getInstance();
    EXPECT_EQ(resent.totalExp(), 40);
    // The count in the store is not split by role: the item used under role 9 counts as the first
    // use and this is the second, so the server ends up with 2.
    EXPECT_TRUE(resent.useItem("xiaoxueping"));
    passBatchDelay();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(store.getObject("saveJson_tag_1_").get("saved").toBoolean()) << "the server confirmed it";
    const double role = send(Value::object({{"type", Value("getJson")}, {"roleId", Value(1)}, {"name", Value("roleInfo")}}));
    const double used = send(Value::object({{"type", Value("getJson")}, {"roleId", Value(1)}, {"name", Value("eatCheck")}}));
    passBatchDelay();
    ASSERT_TRUE(settled());
    EXPECT_EQ(answers[role].at(0).get("data").get("exp").toNumber(), 40);
    EXPECT_EQ(answers[used].at(0).get("data").get("xiaoxueping").toNumber(), 2);
    // The record and the store are dropped together so that no later test meets the state of this
    // one.
    RoleInfo::dispose();
    SaveLogic::reset();
}

TEST_F(GameClientTest, eachWayABatchFailsEndsEveryRequestWithOneFailure) {
    struct Case {
        const char* what;
        HttpTestServer::Response response;
    };
    HttpTestServer::Response notJson;
    notJson.body = "<html>oops</html>";
    // Valid JSON, and it even looks like a result with an id, but a batch is answered by an array,
    // so it must not be taken as a reply to any request.
    HttpTestServer::Response object;
    object.body = R"({"type":"result","id":1})";
    // The body would be a proper answer if it arrived whole. Cutting it after 5 makes the broken
    // transfer the only reason to fail.
    HttpTestServer::Response lost;
    lost.body = R"([{"type":"result","id":1,"data":null}])";
    lost.truncateAfter = 5;
    HttpTestServer::Response error;
    error.status = 500;
    HttpTestServer::Response hang;
    hang.hang = true;
    const Case cases[] = {{"not JSON", notJson}, {"not an array", object}, {"lost", lost}, {"500", error},
                          {"timeout", hang}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer failing;
        failing.route("/client", c.response);
        useURL(failing.url("/client"));
        // Emptied for each case so that a size of 1 below counts only the answers of this case.
        answers.clear();
        const double a = send(Value::object({{"type", Value("getJson")}}));
        const double b = send(Value::object({{"type", Value("getJson")}}));
        passBatchDelay();
        // A server that never answers is ended only by the client's own timeout, which needs the
        // clock to move. The request must have arrived first, so that the frames run against a
        // request under way; settled() would stand still here.
        if (c.response.hang) {
            ASSERT_TRUE(failing.waitForRequests(runtime, 1));
            ASSERT_TRUE(stepUntil([&] { return client->waiting() == 0; }, 400));
        } else {
            ASSERT_TRUE(settled());
        }
        // One failed batch is spread over its requests: each gets its own error that carries its
        // own id, and neither gets two.
        for (double id : {a, b}) {
            ASSERT_EQ(answers[id].size(), 1u);
            EXPECT_EQ(answers[id][0].get("type").toString(), "error");
            EXPECT_EQ(answers[id][0].get("id").toNumber(), id);
        }
    }
    // A server that refuses the connection.
    pf::test::ClosedPort closed;
    // Refusal happens before any HTTP exchange, so it cannot be written as a Response in the table
    // above and has its own run.
    useURL("http://127.0.0.1:" + std::to_string(closed.port()) + "/client");
    answers.clear();
    const double a = send(Value::object({{"type", Value("getJson")}}));
    passBatchDelay();
    ASSERT_TRUE(settled());
    ASSERT_EQ(answers[a].size(), 1u);
    EXPECT_EQ(answers[a][0].get("type").toString(), "error");
}

TEST_F(GameClientTest, strayAndRepeatedRepliesAreDroppedAndAMissingOneFails) {
    HttpTestServer odd;
    odd.handle("/client", [](const HttpTestServer::Request& r) {
        const auto sent = pf::Json::parseOrNull(r.body).asArray();
        // The id is taken from the batch itself, and element 0 is the request sent first, which is
        // `a` below.
        const Value first = sent->get(0).get("id");
        HttpTestServer::Response response;
        // A stray id, the first request answered twice, the second not at all.
        response.body = pf::Json::stringify(Value::array({
                            Value::object({{"type", Value("result")}, {"id", Value(999)}}),
                            Value::object({{"type", Value("result")}, {"id", first}, {"data", Value(1)}}),
                            Value::object({{"type", Value("result")}, {"id", first}, {"data", Value(2)}}),
                        }))
                            .value_or("");
        return response;
    });
    useURL(odd.url("/client"));
    const double a = send(Value::object({{"type", Value("getJson")}}));
    const double b = send(Value::object({{"type", Value("getJson")}}));
    passBatchDelay();
    ASSERT_TRUE(settled());
    ASSERT_EQ(answers[a].size(), 1u);
    // The first reply takes the request off the waiting list, so the second one with data 2 finds
    // nobody to go to, just like the stray id 999.
    EXPECT_EQ(answers[a][0].get("data").toNumber(), 1);
    ASSERT_EQ(answers[b].size(), 1u);
    // A request the batch reply leaves out gets an error and does not stay waiting, or settled()
    // would never succeed.
    EXPECT_EQ(answers[b][0].get("type").toString(), "error");
}

TEST_F(GameClientTest, aCallbackThatThrowsEndsNothingElse) {
    // Sent first and past the recording helper, so that its exception is thrown before the reply
    // to the second request is handed out.
    client->send(Value::object({{"type", Value("getJson")}}),
                 [](const Value&) { throw std::runtime_error("callback broke"); });
    const double b = send(Value::object({{"type", Value("getMosterData")}, {"mid", Value("daocaoren")}}));
    passBatchDelay();
    ASSERT_TRUE(settled());
    ASSERT_EQ(answers[b].size(), 1u);
    EXPECT_EQ(answers[b][0].get("type").toString(), "result");
    // The request whose callback threw has left the waiting list too.
    EXPECT_EQ(client->waiting(), 0u);
}

}  // namespace
