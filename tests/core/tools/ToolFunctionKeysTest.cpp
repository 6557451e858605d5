// Simulated key presses: which send-keys texts are taken, the script an OS
// script host would run, and the presses reaching the stage's key events on
// the desktop build.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../CoreTestFixture.h"
#include "core/tools/Tool_Function.h"
#include "platform/media/DesktopKeySimulator.h"

namespace {

using Key = pf::media::KeySimulator::Key;

class ToolFunctionKeysTest : public CoreTestFixture {
protected:
    void SetUp() override {
        CoreTestFixture::SetUp();
        Config::MainDevice = "WIN";
        for (bool down : {true, false})
            stage->addKeyListener(down, [this, down](AppStage::KeyEvent& e) { seen.emplace_back(down, e.keyCode); });
    }
    void TearDown() override {
        Tool_Function::keySimulator = nullptr;
        CoreTestFixture::TearDown();
    }

    std::vector<std::pair<bool, int>> seen;
};

TEST_F(ToolFunctionKeysTest, keyNamesAndPlainCharactersBecomePressesAndOneSendKeysStatement) {
    struct Case {
        const char* text;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"a", {{65, 'a'}}},
        {"Z9 ", {{90, 'Z'}, {57, '9'}, {32, ' '}}},
        {"{ENTER}", {{13, 0}}},
        {"x{TAB}{BS}{DELETE}", {{88, 'x'}, {9, 0}, {8, 0}, {46, 0}}},
        {"{UP}{DOWN}{LEFT}{RIGHT}{ESC}", {{38, 0}, {40, 0}, {37, 0}, {39, 0}, {27, 0}}},
        {"a,b.c:d!", {{65, 'a'}, {0, ','}, {66, 'b'}, {0, '.'}, {67, 'c'}, {0, ':'}, {68, 'd'}, {0, '!'}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto request = Tool_Function::simulatedKeys(c.text);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->keys, c.keys);
        EXPECT_EQ(request->script, std::string("set s=createobject(\"wscript.shell\");s.sendKeys \"") + c.text + "\"");
    }
}

TEST_F(ToolFunctionKeysTest, textsThatCouldAddStatementsOrUnknownKeysAreRefused) {
    const char* refused[] = {
        "a\";CreateObject(\"WScript.Shell\").Run \"calc",  // closes the string, then a statement
        "a;b",                                             // becomes a line break in the script
        "a\"b",
        "a\r\nb",
        "a\tb",
        "{F1}",
        "{ENTER",
        "{enter}",
        "}",
        "+a",
        "^c",
        "%{F4}",
        "~",
        "(ab)",
        "[x]",
        "中",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Tool_Function::simulatedKeys(text));
    }
}

TEST_F(ToolFunctionKeysTest, theDesktopPressesReachTheStageKeyEventsDownThenUp) {
    Tool_Function::on手动触发键盘事件("a{ENTER}");
    const std::vector<std::pair<bool, int>> expected = {{true, 65}, {false, 65}, {true, 13}, {false, 13}};
    EXPECT_EQ(seen, expected);
    auto* desktop = dynamic_cast<pf::media::DesktopKeySimulator*>(Tool_Function::keySimulator.get());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->scripts(),
              std::vector<std::string>{"set s=createobject(\"wscript.shell\");s.sendKeys \"a{ENTER}\""});
}

TEST_F(ToolFunctionKeysTest, refusedTextsAndOtherDevicesPressNothingAndSaySo) {
    auto simulator = std::make_shared<pf::media::DesktopKeySimulator>();
    Tool_Function::keySimulator = simulator;

    Tool_Function::on手动触发键盘事件("a\";x=1;\"");
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("模拟键盘事件的按键无效"), std::string::npos);

    Config::MainDevice = "AND";
    Tool_Function::on手动触发键盘事件("a");
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[1].find("非windows平台无法模拟键盘事件"), std::string::npos);

    EXPECT_TRUE(simulator->pressed().empty());
    EXPECT_TRUE(simulator->scripts().empty());
    EXPECT_TRUE(seen.empty());
}

}  // namespace
