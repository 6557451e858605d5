#include "script/MyAscriptClass.h"

#include <gtest/gtest.h>

#include "core/CoreHooks.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/ScriptError.h"
#include "platform/io/Files.h"
#include "script/DY.h"
#include "script/MyVBScript.h"
#include "script/Script.h"
#include "script/ScriptHost.h"
#include "support/TempDir.h"

namespace {

using pf::Value;

const char* kPopup =
    "class Pop{ var got = \"\"; var initMac; var Dic_returnType = {startF:\"void\"};"
    " function init(a){ initMac = MAC != null; got += \"init\" + a.length; }"
    " function runFunction(name, args){ got += \",\" + name + args.length; if (name == \"onRunF\") { got += args[0]; } }"
    " function destroyF(){ got += \",destroy\"; } }";

class StoredClasses : public ScriptCodeStore {
public:
    double getVertion(const std::string& name) override { return name == "Pop" ? 2 : 0; }
    std::optional<std::string> get代码资源(const std::string&) override { return std::string(kPopup); }
};

class MyAscriptClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreHooks::trace = [this](const std::string& line) { log.push_back(line); };
        parser::Script::resetCaches();
        parser::Script::init(Value());
    }
    void TearDown() override {
        CoreHooks::trace = nullptr;
        MyAscriptClass::codeStore = nullptr;
        ScriptHost::instance().clearAllowList();
    }
    std::vector<std::string> log;
};

TEST_F(MyAscriptClassTest, alertPopupRunsItsAnswerThenEnds) {
    const Value funVal[] = {Value(7)};
    auto runner = MyAscriptClass::create("Pop", Value(kPopup), funVal);
    const Value yes[] = {Value(true)};
    runner->runFunction("onRunF", yes);
    auto ins = runner->ascriptIns;
    EXPECT_TRUE(runner->hasFunction("startF"));
    EXPECT_FALSE(runner->hasFunction("other"));
    runner->destroyF();
    EXPECT_EQ(ins->getProperty("got").toString(), "init1,onRunF1true,destroy");
    EXPECT_TRUE(ins->getProperty("initMac").toBoolean());
}

TEST_F(MyAscriptClassTest, storedClassWinsAndGetsMacAfterInit) {
    MyAscriptClass::codeStore = std::make_shared<StoredClasses>();
    auto runner = MyAscriptClass::create("Pop", Value("class Pop{ this is not parsed"), {});
    EXPECT_FALSE(runner->ascriptIns->getProperty("initMac").toBoolean());
    runner->runFunction("startF");
    EXPECT_EQ(runner->ascriptIns->getProperty("got").toString(), "init29,startF0");
}

TEST_F(MyAscriptClassTest, namesAndReflectionStayInsideTheAllowList) {
    EXPECT_THROW(MyAscriptClass::create("../x", Value(kPopup)), pf::ScriptError);
    EXPECT_THROW(MyAscriptClass::create("Pop", Value("class Pop{")), pf::ScriptError);
    pf::ClassRegistry::instance().add("test.popup.Box").factory([](std::span<const Value> a) {
        return Value(static_cast<double>(a.size()));
    }).staticMethod("sum", pf::Fn::make([](double a, double b) { return a + b; }));
    auto runner = MyAscriptClass::create("Pop", Value(kPopup));
    EXPECT_THROW(runner->runStaticFun("test.popup.Box", "sum", std::vector<Value>{Value(1), Value(2)}),
                 pf::ScriptError);
    ScriptHost::instance().allow("test.popup.Box");
    EXPECT_EQ(runner->runStaticFun("test.popup.Box", "sum", std::vector<Value>{Value(1), Value(2)}).toNumber(), 3);
    EXPECT_EQ(runner->getObjByClass("test.popup.Box", std::vector<Value>(5, Value(0))).toNumber(), 5);
    EXPECT_TRUE(runner->getObjByClass("test.popup.Box", std::vector<Value>(6, Value(0))).isUndefined());
    // The script reaches the same operations through MAC.
    parser::Script::LoadFromString("class Q{ function go(m){ return m.runStaticFun(\"test.popup.Box\", \"sum\", 4, 5); } }");
    const Value mac[] = {Value(std::static_pointer_cast<pf::Host>(runner))};
    EXPECT_EQ(parser::Script::New("Q")->callMethod("go", mac).toNumber(), 9);
    pf::ClassRegistry::instance().remove("test.popup.Box");
}

TEST_F(MyAscriptClassTest, systemScriptIsWrittenInTheChineseCodePageAndNotOpenedOnTheDesktop) {
    pf::test::TempDir dir;
    const pf::io::Roots saved = pf::io::Files::instance().roots();
    pf::io::Files::instance().setRoots(pf::io::Roots(dir / "app", dir / "storage"));
    dir.write("storage/temp.vbs", "an earlier script, longer than the next one");
    MyVBScript::exec("a;b");
    EXPECT_EQ(dir.read("storage/temp.vbs"), "a\r\nb");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("temp.vbs"), std::string::npos);
    // "按键" in GB2312.
    MyVBScript::exec("\xE6\x8C\x89;\xE9\x94\xAE");
    EXPECT_EQ(dir.read("storage/temp.vbs"), "\xB0\xB4\r\n\xBC\xFC");
    pf::io::Files::instance().setRoots(saved);
}

}  // namespace
