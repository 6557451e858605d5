// The launcher with the real main module, in temporary roots, against the
// test game server and a local HTTP server: the agreement, the module's
// start-up to the login screen, an error thrown in a frame (alert, report,
// restart with a fresh copy of the module), and the lesson commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DisplayFinds.h"
#include "LaunchModule.h"
#include "launcher/MainAND.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Sprite.h"
#include "platform/io/Files.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/BuiltFile.h"
#include "support/BundleBuilder.h"
#include "support/GameServer.h"
#include "support/HttpTestServer.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/TestSigningKey.h"

namespace pf::test {
namespace {

// Boots the launcher with the built main module against servers inside the test process and checks
// the result from outside. The fixture fills two temporary roots with small bundles, a page and
// the module, gives the game and HTTP servers their answers, then brings up the GPU layer and the
// classic stage. Each test accepts the agreement and steps frames until the login scene stands;
// only then does it look up the module's classes by name, since they are registered only while the
// module is loaded. What the module sent is read back from the servers' request records.
const std::vector<std::string>& preloadBundles() {
    static const std::vector<std::string> names = {"SWF_Default", "SWF_xuanzhetouxiang", "SWF_denglujiemian",
                                                   "SWF_Update",  "SWF_jiazai",          "SWF_Hall",
                                                   "SWF_GameMain", "SWF_HallTmp"};
    return names;
}

// The destructor body runs before the members are destroyed, so the module is ended while both
// servers and both folders still exist.
class MainModuleTest : public ::testing::Test {
protected:
    MainModuleTest() : runtime(Runtime::instance()) {
        // The runtime is one instance for the whole process, so each test resets it and gives it a
        // new clock before anything is hooked to it.
        runtime.reset(std::make_shared<VirtualClock>());
        runtime.setHeadless(true);
        // The roots come first: the page and the module below are written through Files, which
        // resolves them against these folders.
        io::Files::instance().setRoots(io::Roots(app.path(), storage.path()));
        // Each bundle holds one 8 × 8 picture named after it, for example img_SWF_Hall in
        // assets/SWF_Hall.
        for (const std::string& name : preloadBundles())
            BundleBuilder(name).picture("img_" + name, 8, 8, 0xFF3366CC).write(app / "assets" / name);
        // The statistics page, so that statistics events find their page.
        const std::string_view page = "<html></html>";
        EXPECT_TRUE(io::Files::instance().write(
            io::Root::Storage, "h5/bg/index.html",
            std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())));
        const auto module = BuiltFile::read(PF_MAIN_MODULE);
        EXPECT_TRUE(io::Files::instance().write(io::Root::Application, "assets/Main.swf", module));

        // The answers and routes are in place before any launch, so the module's first request
        // already finds them.
        game.answer(100, R"({"结果":true,"新玩家":true})");
        game.answer(102, R"({"结果":true})");
        http.route("/OpenApp", {});
        HttpTestServer::Response ok;
        ok.body = "OK";
        http.route("/SendError", ok);
        // The ports are read from the running servers and passed as command-line settings, which
        // must be configured before the launcher starts.
        runtime.configure(CommandLine({"--game-host=127.0.0.1", "--game-ws-port=" + std::to_string(game.port()),
                                       "--game-http-port=" + std::to_string(http.port())}));

        gpu::GpuRuntime::Options options;
        options.stageWidth = 1280;
        options.stageHeight = 640;
        gpu = std::make_unique<gpu::GpuRuntime>(
            runtime, [] { return std::make_shared<gpu::Sprite>(); }, options);
        // The GPU layer is started before the classic stage is created on it. The stage gets a
        // plain pointer; ownership stays with the fixture.
        gpu->start();
        stage = classic::Stage::create(runtime, gpu.get());
        stage->setStageSize(1280, 640);
    }

    ~MainModuleTest() override { endModule(runtime, launcher, stage, gpu); }

    // A failed assertion here leaves only this helper, not the calling test, so callers still have
    // to assert startedToLogin.
    void launchAndAccept() {
        launcher = launchModule(runtime, stage, accept);
        ASSERT_TRUE(accept) << "the agreement is asked on a first start";
        accept();
    }

    // A press and release in the next frame's input, as the window gives them.
    void click(gpu::Point at) {
        // The hook's id is known only after addHook returns, yet the hook needs it to remove
        // itself. The shared holder bridges that and outlives this call. Removing the hook on its
        // first run makes this one click, not one per frame.
        auto hook = std::make_shared<HookId>();
        *hook = runtime.addHook(Phase::Input, [this, at, hook] {
            runtime.removeHook(*hook);
            stage->injectMouseDown(at.x, at.y);
            stage->injectMouseUp(at.x, at.y);
        });
    }

    // Gives null for a class that is not registered, as before the module loads or after it is
    // unloaded. Look the record up again after a restart instead of keeping it, because the fresh
    // copy brings its own classes.
    static const ClassRecord* cls(std::string_view name) { return ClassRegistry::instance().find(name); }

    // Returns an empty name while the class is not registered or no scene is set, so it can be
    // polled from the first frame on.
    std::string sceneName() const {
        const ClassRecord* scenes = cls("com.MyClass.MySceneManager");
        if (!scenes) return {};
        const std::shared_ptr<Host> scene = scenes->getStatic("Scene").asHost();
        return scene ? std::string(scene->className()) : std::string();
    }

    bool startedToLogin() {
        return pumpUntil(runtime, [this] { return sceneName() == "View_Login_Plus"; }, 900);
    }

    // Throws in the next frame of the module's frame loop.
    void throwInFrame(const std::string& message) {
        // The lookup is not checked for null, so call this only once startedToLogin has succeeded.
        const Value loop = cls("com.MyClass.MainManager")->getStatic("_instence");
        ASSERT_TRUE(loop.asHost());
        // The message is captured by value because the function runs in a later frame, after this
        // helper has returned.
        const Value args[] = {Value(Fn::make([message] { throw std::runtime_error(message); })), Value(1)};
        loop.asHost()->callMethod("add_delayFunction", args);
    }

    Runtime& runtime;
    TempDir app;
    TempDir storage;
    GameServer game;
    HttpTestServer http;
    std::unique_ptr<gpu::GpuRuntime> gpu;
    std::shared_ptr<classic::Stage> stage;
    std::shared_ptr<MainAND> launcher;
    // Handed to launchModule empty; a callable in it afterwards shows that the agreement is being
    // asked, and calling it accepts.
    std::function<void()> accept;
};

TEST_F(MainModuleTest, StartsThroughLogoAndPreloadToTheLoginScreen) {
    launchAndAccept();
    ASSERT_TRUE(startedToLogin());
    ASSERT_TRUE(launcher->loader);
    // The constructor wrote Main.swf under the application root only, so the module has to come
    // from the package.
    EXPECT_EQ(launcher->loader->origin(), classic::ModuleOrigin::Packaged);
    // The launcher's settings reached the module's configuration.
    EXPECT_EQ(cls("com.MyClass.Config")->getStatic("VerMain").toNumber(), MainAND::mainVer);
    EXPECT_EQ(cls("com.MyClass.Config")->getStatic("NameProgram").toString(), "Ziver拼音");
    // The screens the course map reaches by name are the module's own classes.
    for (const char* screen : {"View_PinYinCard", "View_Practice", "CustomerGame_Answer"})
        EXPECT_TRUE(cls(screen) && cls(screen)->constructible()) << screen;
}

TEST_F(MainModuleTest, AnErrorInAFrameAlertsReportsAndRestartsWithAFreshModule) {
    launchAndAccept();
    ASSERT_TRUE(startedToLogin());
    // Holding the first module keeps its object alive after the launcher drops it. It can then be
    // asked whether it was unmapped, and the later pointer comparison cannot be fooled by a reused
    // address.
    const std::shared_ptr<classic::LoadedModule> first = launcher->loader;

    throwInFrame("测试错误");
    throwInFrame("第二个错误");  // the same frame: one alert, one report
    runtime.step(2);
    classic::TextField* text = findText(*stage, "t1");
    ASSERT_NE(text, nullptr);
    // The first error wins: the second one, thrown in the same frame, must not replace its text.
    EXPECT_EQ(text->text(), "游戏出现意外错误\nError: 测试错误");

    // The login screen asks the update side too; the error report is one.
    auto errorReports = [this] {
        std::vector<HttpTestServer::Request> out;
        for (const auto& r : http.requests())
            if (r.path() == "/SendError") out.push_back(r);
        return out;
    };
    // The report travels over a real HTTP connection, so its arrival is waited for and not tied to
    // a number of frames.
    ASSERT_TRUE(pf::test::waitUntil(runtime, [&] { return !errorReports().empty(); }));
    const auto reports = errorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].method, "POST");
    // The target keeps the bare question mark of an empty query, while path() above compares equal
    // to /SendError without it. The data is in the body.
    EXPECT_EQ(reports[0].target, "/SendError?");
    const Value report = Json::parseOrNull(reports[0].body);
    EXPECT_EQ(report.get("type").toString(), "0");
    EXPECT_EQ(report.get("uid").toNumber(), 0);
    // The login screen has made the device number by then.
    EXPECT_NE(report.get("device").toString().find(':'), std::string::npos);
    EXPECT_EQ(report.get("message").toString(), "Error: 测试错误");
    EXPECT_EQ(report.get("channel").toString(), "Local");
    EXPECT_TRUE(report.get("scence").isString());
    EXPECT_NE(report.get("controllist").toString().find("AlertWin-initOri"), std::string::npos);

    // OK restarts: the first copy is unloaded, a fresh one starts again.
    classic::DisplayObject* ok = findTopNamed(*stage, "b1");
    ASSERT_NE(ok, nullptr);
    // The click is injected in stage coordinates, so a point 10 pixels inside the button is
    // converted from the button's own space first.
    click(ok->localToGlobal({10, 10}));
    // The click only takes effect in the input phase of a coming frame, so frames must run before
    // the restart can be seen.
    runtime.step(2);
    EXPECT_TRUE(first->isUnmapped());
    ASSERT_TRUE(launcher->loader);
    EXPECT_NE(launcher->loader, first);
    ASSERT_TRUE(startedToLogin());
    EXPECT_FALSE(showsText(*stage, "游戏出现意外错误"));
}

TEST_F(MainModuleTest, UnloadingLeavesNothingOfTheModuleRunning) {
    launchAndAccept();
    ASSERT_TRUE(startedToLogin());
    const std::shared_ptr<classic::LoadedModule> module = launcher->loader;
    launcher->shutdown();
    runtime.step(1);
    EXPECT_TRUE(module->isUnmapped());
    // The lookup finding nothing shows that unloading also took the module's classes out of the
    // registry, so no record points into unmapped code.
    EXPECT_EQ(cls("com.MyClass.Config"), nullptr);
    EXPECT_EQ(cls("View_PinYinCard"), nullptr);
    // Frames go on without the module's code.
    runtime.step(40);
}

TEST_F(MainModuleTest, LessonStartAndStepCompletionSendTheExactCommandBodies) {
    launchAndAccept();
    ASSERT_TRUE(startedToLogin());
    const ClassRecord* controller = cls("MainClass");
    ASSERT_NE(controller, nullptr);
    const Value start[] = {Value(103), Value::null(), Value(Fn::make([] {})), Value(true)};
    controller->callStatic("onStartClass", start);
    // The start command must have reached the server before the step is completed; this fixes the
    // order of the two bodies compared below.
    ASSERT_TRUE(waitUntil(runtime, [this] {
        for (const auto& r : game.requests())
            if (r.number == 102) return true;
        return false;
    }));
    bool rewarded = false;
    ASSERT_TRUE(pumpUntil(runtime, [controller] { return controller->getStatic("nowClass").toInt32() == 103; }));
    // Lesson 103 of 拼音, whose lessons count from 100, at step 0.
    EXPECT_EQ(controller->getStatic("missionStatisticName").toString(), "拼音-03-0");
    // The callback writes to a local variable by reference, so the test waits for it before going
    // on.
    const Value complete[] = {Value(Fn::make([&rewarded] { rewarded = true; }))};
    controller->callStatic("onCompleteStep", complete);
    ASSERT_TRUE(waitUntil(runtime, [&rewarded] { return rewarded; }));

    std::vector<std::string> bodies;
    // Other commands, such as number 100, are recorded as well, so only number 102 is kept, in
    // order of arrival.
    for (const auto& r : game.requests())
        if (r.number == 102) bodies.push_back(r.body);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], R"({"操作":"开始课程","课程id":103,"步骤":0})");
    // Bodies are compared as whole strings, so key order and spacing count too. The step is still
    // 0 here: completing sends the step just finished, not the next one.
    EXPECT_EQ(bodies[1], R"({"操作":"完成步骤","课程id":103,"步骤":0})");
}

}  // namespace
}  // namespace pf::test
