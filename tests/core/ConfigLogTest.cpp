// The log line and the text form of values, the masking of secrets in them,
// and the pending error note.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "core/LogRedaction.h"
#include "core/tools/ClassValue.h"
#include "core/tools/Point.h"
#include "core/tools/Rectangle.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/ScriptError.h"
#include "platform/runtime/LogOutput.h"

namespace {

using pf::Fn;
using pf::Value;

// The shared fixture is enough here: no test starts the frame loop, and each line that Config::Log
// writes through CoreHooks::trace ends up in logLines.
class ConfigLogTest : public CoreTestFixture {};

// Has its own toString, so its text form is the class name, "->" and that text.
class Described : public pf::Host {
public:
    std::string_view className() const override { return "Described"; }
    std::string toString() const override { return "my text"; }
};
// Leaves toString to pf::Host, which gives the longer instance form ending in "[object Plain]".
class Plain : public pf::Host {
public:
    std::string_view className() const override { return "Plain"; }
};

// Each pair holds a value and its exact text, so a change of separator or number format shows up
// here.
TEST_F(ConfigLogTest, textFormsOfValues) {
    Value dict = Value::dictionary();
    dict.asDictionary()->set(Value(1), Value("one"));
    dict.asDictionary()->set(Value(true), Value::array({}));
    // The class must be registered before the table is built, since the result of find is
    // dereferenced there without a null check.
    pf::ModuleClasses module("ConfigLogTest");
    module.add("com.test.Sample");

    // Whole numbers print without a decimal point and fractions keep theirs, so a width of 3.5
    // stays "3.5" beside x=1. Record and dictionary entries are joined with "::", and only the
    // last dot of a class name turns into "::", as in "com.test::Sample".
    const std::pair<Value, std::string> cases[] = {
        {Value("a"), "a"},
        {Value(3), "3"},
        {Value(1.5), "1.5"},
        {Value(true), "true"},
        {Value::null(), "null"},
        {Value(), "null"},
        {Value::array({Value(1), Value(2)}), "[1, 2]"},
        {Value::array({Value::array({Value(1)}), Value::object()}), "[[1], {}]"},
        {Value::object({{"k", Value(3)}, {"n", Value::null()}}), "{k::3, n::null}"},
        {dict, "{1::one, true::[]}"},
        {Rectangle::make(0, 0, 1280, 640), "RECT::{x=0,y=0,w=1280,h=640}"},
        {Value::array({Rectangle::make(1, 2, 3.5, 4)}), "[RECT::{x=1,y=2,w=3.5,h=4}]"},
        {Point::make(5, -6), "POINT::{x=5,y=-6}"},
        {ClassValue::of(*pf::ClassRegistry::instance().find("com.test.Sample")), "-CLASS::com.test::Sample-"},
        {Value(std::make_shared<Described>()), "Described->my text"},
        {Value(std::make_shared<Plain>()), "实例::Plain-->[object Plain]"},
        {Value(Fn::make([] {})), "实例::Function-->function Function() {}"},
        {Value::byteArray(), "实例::ByteArray-->[object ByteArray]"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Config::toStringF(value), text);
}

// Without a guard against cycles the text form would recurse without end. The inner reference to
// the same list becomes "...".
TEST_F(ConfigLogTest, containerInsideItselfPrintsOnceAndEnds) {
    Value list = Value::array({Value(1)});
    list.asArray()->push(list);
    EXPECT_EQ(Config::toStringF(list), "[1, ...]");
    list.asArray()->items().clear();  // the owner breaks the cycle
}

// Three outputs are compared: the trace hook of the fixture, FunLog and the debug overlay.
TEST_F(ConfigLogTest, logLineJoinsTextFormsWithTwoBlanksAndReachesEveryOutput) {
    std::vector<std::string> forwarded, overlay;
    Config::FunLog = Fn::make([&](const std::string& line) { forwarded.push_back(line); });
    CoreHooks::debugTrace = [&](const std::string& text) { overlay.push_back(text); };

    Config::Log("a", Value::array({Value(1), Value(2)}), Value::object({{"k", Value(3)}}));
    // Debug is switched on only after the first line, so the overlay gets the second line alone,
    // with a line break added.
    Config::Debug = true;
    Config::Log(Value());
    // A call without arguments writes nothing: two lines are expected from three calls.
    Config::Log();

    EXPECT_EQ(logLines, (std::vector<std::string>{"a  [1, 2]  {k::3}", "null"}));
    EXPECT_EQ(forwarded, logLines);
    EXPECT_EQ(overlay, std::vector<std::string>{"null\n"});
}

// Masking goes by the key, never by the text of a value.
TEST_F(ConfigLogTest, secretsAreMaskedInRecordsAndInJsonTexts) {
    const std::string mask(LogRedaction::kMask);
    Value login = Value::object({{"账号", Value("dev-1")}, {"密码", Value("hunter2")}, {"设备信息", Value::object()}});
    // A matching key hides its whole value, be it a number, an array or a nested object. "账号密码" is
    // masked while "账号" is not, and "sig" is masked while "signal" is not. In JSON text the mask
    // is always written as a quoted string, so 1234 turns into a string and the text stays valid
    // JSON; the rest keeps its spacing. "密码" as a value, or in plain text, is left alone.
    const std::pair<Value, std::string> cases[] = {
        {login, "{账号::dev-1, 密码::" + mask + ", 设备信息::{}}"},
        {Value::object({{"cmd", Value(100)}, {"body", login}}), "{cmd::100, body::{账号::dev-1, 密码::" + mask +
                                                                     ", 设备信息::{}}}"},
        {Value::object({{"账号密码", Value::array({Value("a"), Value("b")})}}), "{账号密码::" + mask + "}"},
        {Value::object({{"Password", Value(1234)}, {"sig", Value("abc")}, {"signal", Value(1)}}),
         "{Password::" + mask + ", sig::" + mask + ", signal::1}"},
        {Value(R"({"账号":"dev-1","密码":"hunter2","n":1})"), R"({"账号":"dev-1","密码":")" + mask + R"(","n":1})"},
        {Value(R"({"pwd": 1234, "x": "密码"})"), R"({"pwd": ")" + mask + R"(", "x": "密码"})"},
        {Value(R"({"验证码":{"a":[1,2]},"y":2})"), R"({"验证码":")" + mask + R"(","y":2})"},
        {Value("密码错误"), "密码错误"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Config::toStringF(value), text);

    // The same record goes through the log itself, to show that masking also holds on the way to
    // the outputs.
    Config::Log("登录", login);
    // Stops the test here if no line came, because the next check indexes the first one.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0].find("hunter2"), std::string::npos);
}

// The note is joined like a log line, with two blanks between the parts, but is not written to the
// log.
TEST_F(ConfigLogTest, errorNoteIsSetClearedAndKeptWhenSwitchedOff) {
    Config::addErrorMessage("步骤", 1);
    EXPECT_EQ(Config::nowErrorMessage, std::optional<std::string>("步骤  1"));
    EXPECT_TRUE(logLines.empty());

    // Without arguments the call clears the note, leaving an empty optional and not an empty
    // string.
    Config::addErrorMessage();
    EXPECT_FALSE(Config::nowErrorMessage.has_value());

    Config::addErrorMessage("旧");
    // While switched off, addErrorMessage neither replaces nor clears the note, so "旧" survives
    // both calls below. clearErrorMessage ignores the switch.
    Config::canErrorMessage = false;
    Config::addErrorMessage("新");
    Config::addErrorMessage();
    EXPECT_EQ(Config::nowErrorMessage, std::optional<std::string>("旧"));
    Config::clearErrorMessage();
    EXPECT_FALSE(Config::nowErrorMessage.has_value());
}

// With FunThrowError unset the message is raised as a ScriptError. With it set, the handler gets
// the message and nothing is thrown.
TEST_F(ConfigLogTest, throwErrorRaisesUnlessAHandlerTakesIt) {
    try {
        Config::onThrowError("参数错误");
        FAIL() << "no error";
    } catch (const pf::ScriptError& e) {
        EXPECT_STREQ(e.what(), "参数错误");
    }
    std::string taken;
    Config::FunThrowError = Fn::make([&](const std::string& m) { taken = m; });
    EXPECT_NO_THROW(Config::onThrowError("参数错误"));
    EXPECT_EQ(taken, "参数错误");
}

}  // namespace

// The fixture class is in the unnamed namespace above, which is still visible throughout this
// source file.
TEST_F(ConfigLogTest, withoutATraceHookLinesGoToTheProcessLogOutput) {
    std::vector<std::string> lines;
    // setSink hands back the sink it replaces. It is put back before the test ends, because the
    // new one refers to the local vector.
    pf::LogOutput::Sink before = pf::LogOutput::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    // The fixture installs a trace hook for every test; it has to go for the line to reach the
    // process output.
    CoreHooks::trace = nullptr;
    Config::Log("a", 1);
    pf::LogOutput::setSink(std::move(before));
    EXPECT_EQ(lines, std::vector<std::string>{"a  1"});
    EXPECT_TRUE(logLines.empty());
}
