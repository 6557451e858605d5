// The debug agent's commands through Util::execCommand, each read back from
// the engine state it names; the two that change code or servers refused
// with the debug setting off; the texture drop restoring every library
// texture on the headless GPU; the log viewer with the kept log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DebugLinkFixture.h"
#include "debuglink/DebugLinkSettings.h"
#include "debuglink/DebugUDP.h"
#include "engine/foundation/DebugWindow.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/LoadFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/TextureValue.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Stage.h"
#include "platform/io/LocalStore.h"

namespace {

using pf::Fn;
using pf::Value;

class DebugCommandsTest : public DebugLinkFixture {
protected:
    void TearDown() override {
        ExecKScript::setGobj(Value::null());
        Util::exit = nullptr;
        Util::udpSend = nullptr;
        Util::clientURLArr = Value::null();
        Util::testParameterArr = Value::array();
        KMovieClip::isAutoSkip(true);
        DebugLinkFixture::TearDown();
    }
    pf::Value load(const std::string& name) {
        auto got = std::make_shared<std::vector<Value>>();
        assets().addLoad(name, Value::null(), Fn::make([got](const Value& obj, const Value&) { got->push_back(obj); }));
        assets().loadStart();
        stepUntil([&] { return !got->empty(); });
        return got->empty() ? Value::null() : got->front();
    }
};

TEST_F(DebugCommandsTest, theTableHoldsEveryCommandWithItsFunction) {
    const Value commends = DebugUDP::getInstance().commends;
    for (const char* name : {"testclass", "memorydebug", "imglevel", "autoskipmovieclip", "runscript", "syncserverurl",
                             "showclientdebugwindow", "showlog", "logout", "模拟纹理丢失", "showdebugarea"}) {
        EXPECT_TRUE(commends.get(name).get("fun").isFunction()) << name;
        EXPECT_TRUE(commends.get(name).get("desc").isString()) << name;
    }
    EXPECT_TRUE(Util::execCommand("nothing").isNull());
}

TEST_F(DebugCommandsTest, settingsCommandsChangeTheEngineStateTheyName) {
    EXPECT_EQ(Util::execCommand("imglevel 3").toNumber(), 3);
    EXPECT_EQ(Util::imglevel(), 3);
    Util::resetSettings();
    EXPECT_EQ(Util::imglevel(), 3) << "kept in \"config\"";

    EXPECT_FALSE(Util::execCommand("autoskipmovieclip false").toBoolean());
    EXPECT_FALSE(KMovieClip::isAutoSkip());
    KMovieClip::isAutoSkip(true);
    Util::setStage(&gpu().stage());
    EXPECT_FALSE(KMovieClip::isAutoSkip()) << "the stored key turns skipping off at the next setStage";
    EXPECT_TRUE(Util::execCommand("autoskipmovieclip true").toBoolean());
    EXPECT_TRUE(KMovieClip::isAutoSkip());
    EXPECT_FALSE(pf::io::LocalStore::open("config")->has("isAutoSkip"));
    Util::setStage(&gpu().stage());
    EXPECT_TRUE(KMovieClip::isAutoSkip());
}

TEST_F(DebugCommandsTest, memorydebugCountsClipsTimeoutsAndTheStageTurnRegistry) {
    auto a = KMovieClip::create(Value::null());
    auto b = KMovieClip::create(Value::null());
    const std::size_t clips = KMovieClip::memoryDebugCatch().size();
    KSetTimeout::getInstance().setTimeout([] {}, 1000);
    int token = 0;
    const std::size_t turn = static_cast<std::size_t>(Util::turnStageObjLen());
    Util::addTurnStageDispose(&token, [] {});
    const std::string text = Util::execCommand("memorydebug").toString();
    EXPECT_EQ(text, "movieclip个数:" + std::to_string(clips) + "\ntimeout个数:1\nturnStage个数:" +
                        std::to_string(turn + 1) + "\n");
    EXPECT_GE(clips, 2u);
    // The kept log has the lines too.
    EXPECT_NE(Log::getDebugString().find("timeout个数:1\n"), std::string::npos);
    Util::removeTurnStageDispose(&token);
}

TEST_F(DebugCommandsTest, testclassConstructsTheNamedClassAndOffersTheSuggestions) {
    std::vector<std::string> built;
    pf::ModuleClasses classes("debug probe");
    classes.add("com.test.DebugProbe").factory([&built](std::span<const Value> args) {
        built.push_back(args.empty() ? "(none)" : args[0].toString());
        return Value::object();
    });
    Util::addEngineClass("com.test.DebugProbe");
    Util::testParameterArr = Value::array({Value("com.test.DebugProbe a")});
    DebugUDP::dispose();
    EXPECT_EQ(DebugUDP::getInstance().commends.get("testclass").get("parameterArr").get(Value(0)).toString(),
              "com.test.DebugProbe a");
    Util::execCommand("testclass com.test.DebugProbe two words");
    EXPECT_EQ(built, (std::vector<std::string>{"two words"}));
}

TEST_F(DebugCommandsTest, runscriptAndSyncserverurlRunOnlyWithTheDebugSettingAndAreLogged) {
    std::vector<std::string> calls;
    Value gobj = Value::object();
    gobj.set("greet", Value(Fn::make([&](const std::string& a, const std::string& b) {
                 calls.push_back(a + "|" + b);
                 return Value("hi");
             })));
    ExecKScript::setGobj(gobj);

    DebugLinkSettings::debugCommands = false;
    EXPECT_TRUE(Util::execCommand("runscript greet x y").isNull());
    EXPECT_TRUE(Util::execCommand("syncserverurl a.example b.example").isNull());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(SaveLogic::getInstance().getObject("clientURL").isUndefined());
    EXPECT_TRUE(logged("调试命令未开启，拒绝:  runscript  greet x y"));
    EXPECT_TRUE(logged("调试命令未开启，拒绝:  syncserverurl  a.example b.example"));

    DebugLinkSettings::debugCommands = true;
    appLog.clear();
    EXPECT_EQ(Util::execCommand("runscript greet x y").toString(), "hi");
    EXPECT_EQ(calls, (std::vector<std::string>{"x|y"}));
    EXPECT_TRUE(Util::execCommand("runscript missing").isNull());
    EXPECT_TRUE(logged("调试命令:  runscript  greet x y"));

    const Value list = Util::execCommand("syncserverurl a.example b.example;https://c.example");
    EXPECT_TRUE(logged("调试命令:  syncserverurl  a.example b.example;https://c.example"));
    EXPECT_EQ(SaveLogic::getInstance().getObject("downloadURL").toString(), "a.example");
    EXPECT_EQ(SaveLogic::getInstance().getObject("clientURL").toString(), "b.example;https://c.example");
    ASSERT_EQ(list.length(), 2u);
    EXPECT_EQ(Util::clientURLArr.get(Value(0)).toString(), "https://b.example");
    EXPECT_EQ(Util::clientURLArr.get(Value(1)).toString(), "https://c.example");
    // One address serves both.
    Util::execCommand("syncserverurl d.example");
    EXPECT_EQ(SaveLogic::getInstance().getObject("clientURL").toString(), "d.example");
}

TEST_F(DebugCommandsTest, logoutLeavesTheUserAndExitsShowlogForwardsLaterLines) {
    SaveLogic::getInstance().saveObject("userInfo", Value("someone"));
    int exits = 0;
    Util::exit = [&] { ++exits; };
    Util::execCommand("logout");
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(SaveLogic::getInstance().getObject("userInfo").isUndefined());
    Util::exit = nullptr;
    EXPECT_TRUE(Util::execCommand("logout").isNull()) << "no exit hook: nothing more happens";

    Log::debug("before");
    std::vector<std::pair<std::string, std::string>> sent;
    Util::udpSend = [&](const Value& message, const std::string& to) { sent.emplace_back(message.get("str").toString(), to); };
    const Value showlog = DebugUDP::getInstance().commends.get("showlog").get("fun");
    const Value args[] = {Value(""), Value("desk-1")};
    EXPECT_EQ(showlog.call(args).toString(), "before\n");
    showlog.call(args);  // one listener
    Log::debug("after");
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"after", "desk-1"}}));
}

TEST_F(DebugCommandsTest, showdebugareaSetsTheGameSpritesSwitchWhenTheClassIsThere) {
    EXPECT_TRUE(Util::execCommand("showdebugarea").isNull()) << "no game sprite class";
    bool isDebugArea = false;
    {
        pf::ModuleClasses classes("fight probe");
        classes.add(DebugUDP::kGameSpriteClass).staticVar("isDebugArea", isDebugArea);
        EXPECT_EQ(Util::execCommand("showdebugarea").toString(), "显示成功");
        EXPECT_TRUE(isDebugArea);
    }
    EXPECT_TRUE(Util::execCommand("showdebugarea").isNull());
}

TEST_F(DebugCommandsTest, theTextureDropRestoresEveryLibraryTexture) {
    pf::test::KmcBuilder b = library("lit");
    b.picture("atlas0", "red", 8, 8, 0xFFFF0000);
    b.picture("atlas1", "blue", 8, 8, 0xFF0000FF);
    b.write(dir / "app" / "res");
    const Value lib = load("lit");
    ASSERT_TRUE(lib.isObject());
    auto red = std::make_shared<pf::gpu::Image>(TextureValue::of(assets().getLibTexture(lib, "red")));
    auto blue = std::make_shared<pf::gpu::Image>(TextureValue::of(assets().getLibTexture(lib, "blue")));
    blue->setX(20);
    gpu().stage().setColor(0x000000);
    gpu().stage().addChild(red);
    gpu().stage().addChild(blue);
    ASSERT_TRUE(pixelNear(*frame(), 2, 2, 0xFF0000));

    EXPECT_TRUE(Util::execCommand("模拟纹理丢失").toBoolean());
    step();
    EXPECT_EQ(Util::textureRestoreCount(), 2) << "both records restore at once";
    ASSERT_TRUE(stepUntil([] { return Util::textureRestoreCount() == 0; }));
    auto bmp = frame();
    EXPECT_TRUE(pixelNear(*bmp, 2, 2, 0xFF0000));
    EXPECT_TRUE(pixelNear(*bmp, 22, 2, 0x0000FF));
    EXPECT_TRUE(errors.empty());
}

TEST_F(DebugCommandsTest, theLogViewerShowsTheKeptLines) {
    Log::debug("第一行: the engine log keeps its lines", Log::TIP);
    Log::debug("second line", Log::ERROR);
    gpu().stage().setColor(0x3060C0);
    EXPECT_TRUE(Util::execCommand("showclientdebugwindow").toBoolean());
    DebugWindow& window = DebugWindow::getInstance();
    EXPECT_EQ(window.debugTf()->text(), "第一行: the engine log keeps its lines\nsecond line\n");

    // A failed read under isAutoShowDebug brings it back with the new lines.
    window.parent()->removeChild(&window);
    Util::isAutoShowDebug = true;
    Log::debug("third line");
    LoadFile loader;
    loader.loadApplicationPath("/res/none.kmc", [](const LoadFile::Result&, const Value&) {});
    step(3);
    Util::isAutoShowDebug = false;
    ASSERT_TRUE(window.isShown());
    EXPECT_NE(window.debugTf()->text().find("third line\n"), std::string::npos);

    auto bmp = frame();
    {
        const std::vector<std::uint8_t> png = bmp->encodePng();
        std::ofstream out(std::filesystem::path(PF_TEST_OUTPUT) / "debug_window.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // The stage's blue under the 80 % black cover; white text at the top left.
    EXPECT_TRUE(pixelNear(*bmp, 400, 200, 0x0A1326, 6));
    int white = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 240; ++x) {
            const std::uint32_t c = bmp->getPixel32(x, y);
            if (((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0) ++white;
        }
    EXPECT_GT(white, 100);
}

}  // namespace
