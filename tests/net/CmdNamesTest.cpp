// Command numbers taken from class names, the typed reply record, and the
// command object's listener rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "net/CMD101_Data.h"
#include "net/CMD102.h"
#include "net/CMD109.h"
#include "net/CmdListenerOne.h"
#include "net/CmdRand.h"
#include "net/NetClasses.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/ScriptError.h"
#include "platform/runtime/LogOutput.h"
#include "script/Log.h"
#include "ui/UiTrace.h"

namespace {

using pf::Fn;
using pf::Value;

// A command subclass that passes 0 and takes its number from its name.
class NamedCommand : public Net_SocketCMD {
public:
    explicit NamedCommand(std::string_view fullName) : Net_SocketCMD(0, nullptr, fullName) {}
};

// A command in value-list mode.
class ListCommand : public Net_SocketCMD {
public:
    ListCommand() : Net_SocketCMD(5, nullptr, "tools::ListCommand") { _dicSend = false; }
};

class CmdNamesTest : public NetTestFixture {};

TEST_F(CmdNamesTest, numbersComeFromTheLastCMDOfTheClassName) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"CMD.CMD205", 205}, {"CMD::CMD77", 77}, {"game::LoginCMD", 0}, {"CMD.CMD12x", 0}, {"Other", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NamedCommand(c.name).CMD, c.number) << c.name;
    EXPECT_EQ(CMD102().CMD, 102);
    EXPECT_EQ(CMD109().CMD, 109);
    EXPECT_EQ(Net_SocketCMD(0).CMD, 0);
    EXPECT_EQ(CMD101_Data().cmd, 101);
    EXPECT_EQ(CmdDataDefault::numberFromClassName("com.x::CMD108_Reply"), 108);
}

TEST_F(CmdNamesTest, typedRecordSkipsKeysItHasNoFieldForAndKeepsTheRest) {
    CMD101_Data record;
    record.initF(pf::Json::parseOrNull(R"({"结果":true,"nick":"小明","unknown":1,"gold":12.9,"head":3,"失败原因":"x"})"));
    EXPECT_TRUE(record.effect);
    EXPECT_EQ(record.errorMeesage, "x");
    EXPECT_EQ(record.nick, "小明");
    EXPECT_EQ(record.gold, 12);
    EXPECT_EQ(record.head, "3");
    EXPECT_EQ(record.uid, 0);
    EXPECT_FALSE(record.phone.has_value());
    EXPECT_TRUE(logged("cmd101中无法赋值的变量：unknown"));
}

// Without a trace hook every debug line leaves where the log lines do, so a
// reader of the process's lines (the desktop launcher's scripted waits) sees
// a pushed player change as it sees "收到音乐结束：…".
TEST_F(CmdNamesTest, debugLinesLeaveThroughTheLogOutputLikeLogLines) {
    CoreHooks::trace = nullptr;
    std::vector<std::string> out;
    const pf::LogOutput::Sink before = pf::LogOutput::setSink([&](std::string_view line) { out.emplace_back(line); });
    CMD101_Data record;
    record.initF(pf::Json::parseOrNull(R"({"gameProgress_change":{"101":2}})"));
    UiTrace::line("ui line");
    parser::Log::debug("script line");
    Config::Log("log line");
    pf::LogOutput::setSink(before);
    for (const char* line : {R"(收到网络修改player属性：gameProgress_change—>{"101":2})", "ui line", "script line", "log line"})
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line;
}

TEST_F(CmdNamesTest, bodyModesRefuseTheOtherModesWriter) {
    Net_SocketCMD fields(102);
    EXPECT_THROW(fields.writeValueF_Arr(Value::array({1})), pf::ScriptError);
    ListCommand list;
    EXPECT_THROW(list.writeValue_Dic("a", 1), pf::ScriptError);
}

TEST_F(CmdNamesTest, listenersRunInOrderAndOnceListenersLeaveAfterOneBody) {
    auto command = std::make_shared<Net_SocketCMD>(300);
    std::vector<std::string> calls;
    const Value first(Fn::make([&](const Value&) { calls.push_back("first"); }));
    const Value second(Fn::make([&](const Value&) { calls.push_back("second"); }));
    command->funAddListener(first, true);
    command->funAddListener(second, true);
    EXPECT_TRUE(command->haveListener);
    EXPECT_EQ(channel().handlerCount(300), 1u);

    channel().receiveCommand(300, Value::object());
    channel().receiveCommand(300, Value::object());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(command->haveListener);
    EXPECT_EQ(channel().handlerCount(300), 0u);
}

TEST_F(CmdNamesTest, listenerThatDestroysItsCommandEndsTheDispatch) {
    auto command = std::make_shared<Net_SocketCMD>(301);
    int later = 0;
    command->funAddListener(Value(Fn::make([&](const Value&) { command->destroyF(); })), false);
    command->funAddListener(Value(Fn::make([&](const Value&) { ++later; })), false);
    channel().receiveCommand(301, Value::object());
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(command->destroyed());
    EXPECT_EQ(channel().handlerCount(301), 0u);
}

TEST_F(CmdNamesTest, listenerAddedDuringADispatchHearsItToo) {
    auto command = std::make_shared<Net_SocketCMD>(302);
    int added = 0;
    const Value late(Fn::make([&](const Value&) { ++added; }));
    command->funAddListener(Value(Fn::make([&](const Value&) { command->funAddListener(late, false); })), true);
    channel().receiveCommand(302, Value::object());
    EXPECT_EQ(added, 1);
    command->destroyF();
}

TEST_F(CmdNamesTest, listenerForcesTheCommandToWaitForItsReply) {
    auto command = std::make_shared<Net_SocketCMD>(303);
    command->funAddListener(Value(Fn::make([](const Value&) {})), true);
    pf::test::GameServer server;
    connect(server);
    command->sendF(false, false);
    EXPECT_EQ(channel().waitingCMD(), 303);
}

TEST_F(CmdNamesTest, ownerKeepsOneListenerPerNumber) {
    CmdListenerOne owner;
    std::vector<int> calls;
    owner.listenF(101, Value(Fn::make([&](const Value&) { calls.push_back(1); })));
    owner.listenF(101, Value(Fn::make([&](const Value&) { calls.push_back(2); })));
    channel().receiveCommand(101, Value::object());
    EXPECT_EQ(calls, std::vector<int>{2});
    owner.destroyF();
    EXPECT_EQ(channel().handlerCount(101), 0u);
}

TEST_F(CmdNamesTest, sequenceValuesAreZeroUntilSeededThenRunThroughNonZeroStates) {
    CmdRand& rand = CmdRand::getInstance();
    EXPECT_EQ(rand.next(), 0);
    rand.setSeed(12345);
    const std::int32_t a = rand.next();
    const std::int32_t b = rand.next();
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(rand.lastSeed, a);
    EXPECT_EQ(rand.seed, b);
    CmdRand::randomType = 1;
    EXPECT_NE(rand.next(), 0);
    CmdRand::randomType = 0;
    rand.setSeed(0);
    EXPECT_EQ(rand.next(), 0);
}

TEST_F(CmdNamesTest, scriptsMakeAndSendCommandsByName) {
    pf::ModuleClasses module("net-test");
    registerNetClasses(module);
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find("com.MyClass.NetTools.Net_SocketCMD");
    ASSERT_NE(record, nullptr);
    const Value made[] = {Value(102)};
    const Value command = record->construct(made);
    auto host = command.asHost();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->getProperty("CMD").toInt32(), 102);
    const Value field[] = {Value("操作"), Value("开始课程")};
    host->callMethod("writeValue_Dic", field);
    EXPECT_EQ(pf::Json::stringify(host->getProperty("dic_SendValues")), R"({"操作":"开始课程"})");

    // Sent by name while disconnected, with a listener: the local failure.
    std::vector<Value> got;
    const Value listener[] = {Value(Fn::make([&](const Value& v) { got.push_back(v); })), Value(true)};
    host->callMethod("funAddListener", listener);
    host->callMethod("sendF", {});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(isCannotReach(got[0]));

    const pf::ClassRecord* channelClass = pf::ClassRegistry::instance().find("com.MyClass.NetTools.MgsSocket");
    ASSERT_NE(channelClass, nullptr);
    EXPECT_EQ(channelClass->callStatic("getInstance").asHost().get(), &channel());
    EXPECT_NE(pf::ClassRegistry::instance().find("com.MyClass.NetTools.Net_HttpRequest"), nullptr);
    EXPECT_NE(pf::ClassRegistry::instance().find("com.MyClass.NetTools.NetMessageModel"), nullptr);
}

}  // namespace
