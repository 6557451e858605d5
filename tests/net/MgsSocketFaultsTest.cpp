// Each way the game server can misbehave ends in the channel's outcome for
// it: a request answered exactly once (its reply, null for a body that does
// not parse, or the local failure result), and nothing crashes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "NetTestFixture.h"

namespace {

using pf::Fn;
using pf::Value;
using pf::test::GameServer;

enum class Outcome { Reply, NullBody, FailureAtTimeout, FailureAtClose };

struct FaultCase {
    const char* name;
    GameServer::Faults faults;
    Outcome outcome;
};

GameServer::Faults make(void (*set)(GameServer::Faults&)) {
    GameServer::Faults f;
    set(f);
    return f;
}

class MgsSocketFaultsTest : public NetTestFixture {};

TEST_F(MgsSocketFaultsTest, everyFaultOfTheServerEndsInOneAnswer) {
    const FaultCase cases[] = {
        {"frames split into small writes", make([](GameServer::Faults& f) { f.splitBytes = 3; }), Outcome::Reply},
        {"several commands in one message", make([](GameServer::Faults& f) { f.coalesce = true; }), Outcome::NullBody},
        {"truncated bodies", make([](GameServer::Faults& f) { f.truncate = true; }), Outcome::NullBody},
        {"unknown command numbers", make([](GameServer::Faults& f) { f.renumber = 4321; }), Outcome::FailureAtTimeout},
        {"duplicate replies", make([](GameServer::Faults& f) { f.duplicate = true; }), Outcome::Reply},
        {"a reply after the timeout", make([](GameServer::Faults& f) { f.hold = true; }), Outcome::FailureAtTimeout},
        {"silence", make([](GameServer::Faults& f) { f.silent = true; }), Outcome::FailureAtTimeout},
        {"closing on a request", make([](GameServer::Faults& f) { f.closeOnRequest = true; }), Outcome::FailureAtClose},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameServer server;
        // The reply comes with a push behind it, so that joining, cutting
        // and doubling have more than one message to work on.
        server.answer(102, [](const GameServer::Request&) {
            return std::vector<GameServer::Reply>{{102, R"({"结果":true,"领奖":7})"}, {3, R"({"chat":[]})"}};
        });
        server.setFaults(c.faults);
        connect(server);
        auto answers = request(102, R"({"操作":"开始课程","课程id":1,"步骤":0})");
        ASSERT_TRUE(server.waitForRequests(runtime, 1));

        switch (c.outcome) {
            case Outcome::Reply:
                ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
                EXPECT_EQ((*answers)[0].get("领奖").toInt32(), 7);
                if (!c.faults.closeOnRequest) sync(server);
                break;
            case Outcome::NullBody:
                ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
                EXPECT_TRUE((*answers)[0].isNull());
                sync(server);
                break;
            case Outcome::FailureAtTimeout:
                if (c.faults.renumber) {
                    ASSERT_TRUE(waitFor([&] { return logged("收到没有监听的指令：4321"); }));
                }
                runtime.step(kTimeoutFrames);
                ASSERT_EQ(answers->size(), 1u);
                EXPECT_TRUE(isCannotReach((*answers)[0]));
                // What the server held back now meets a closed connection.
                server.releaseHeld();
                break;
            case Outcome::FailureAtClose:
                ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
                EXPECT_TRUE(isCannotReach((*answers)[0]));
                break;
        }
        runtime.step(kTimeoutFrames * 2);
        EXPECT_EQ(answers->size(), 1u);
        EXPECT_EQ(channel().waitingCMD(), -1);
        channel().destroyF();
    }
}

}  // namespace
