// Restart and exit with their teardown, the restart held while in the
// background, the device tests, the runtime set-up and access by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "core/CoreClasses.h"
#include "core/GpuLayer.h"
#include "platform/dyn/ClassRegistry.h"

namespace {

using pf::Fn;
using pf::Value;

// A GPU layer reduced to two flags. It begins as started, so a test can see it being stopped in
// the background, and it reports a present, unlost context throughout.
class StubGpu : public GpuLayer {
public:
    bool isStarted() const override { return started; }
    void start() override { started = true; }
    void stop() override { started = false; }
    bool hasContext() const override { return true; }
    bool contextLost() const override { return false; }
    void disposeContextForRebuild() override {}
    void requestNewContext() override {}
    void dispose() override { disposed = true; }
    bool started = true;
    bool disposed = false;
};

// Collects in steps the order in which hooks and callbacks ran, so a test can compare the whole
// sequence at once.
class ConfigRestartTest : public CoreTestFixture {
protected:
    // Every teardown hook notes its name.
    void recordTeardown() {
        // Builds one closure per hook. Only the pointer to the name is kept, which is fine for
        // string literals because they live as long as the program.
        auto note = [this](const char* name) { return [this, name] { steps.push_back(name); }; };
        CoreHooks::removeLoadingSmall = note("loadingSmall");
        CoreHooks::destroyLayers = note("layers");
        CoreHooks::destroyGpuLayers = note("gpuLayers");
        CoreHooks::destroyTextInputs = note("textInputs");
        CoreHooks::destroySocket = note("socket");
        CoreHooks::destroySoundManager = note("sounds");
        CoreHooks::closeGpu = note("closeGpu");
        CoreHooks::resumeSounds = note("resumeSounds");
        CoreHooks::resumeClips = note("resumeClips");
    }
    // The version is copied into the hook, so the caller's string need not outlive the call.
    void useRuntime(std::string version) {
        CoreHooks::describeRuntime = [version] { return RuntimeDescription{version, "TestOS 1", "test.app"}; };
    }
    std::vector<std::string> steps;
};

// FunRestart wins over FunReloadSwf when both are set. No teardown hook runs and the frame loop
// stays, so cleaning up is left to the controller.
TEST_F(ConfigRestartTest, restartWithControllerHookCallsOnlyIt) {
    recordTeardown();
    startLoop();
    Config::FunRestart = Fn::make([&] { steps.push_back("controller"); });
    Config::FunReloadSwf = Fn::make([&] { steps.push_back("reload"); });
    // Writes the same log line as onRestart does in the tests below.
    Config::on重启();
    EXPECT_EQ(steps, std::vector<std::string>{"controller"});
    EXPECT_EQ(logLines, std::vector<std::string>{"调用重启"});
    EXPECT_NE(MainManager::_instence, nullptr);
}

TEST_F(ConfigRestartTest, restartWithReloadHookTearsDownInOrderThenReloads) {
    recordTeardown();
    startLoop();
    // The test keeps its own reference, so the disposed flag can still be read after Config has
    // let go of the layer.
    auto gpu = std::make_shared<StubGpu>();
    Config::NowGpu = gpu;
    Config::FunReloadSwf = Fn::make([&] { steps.push_back("reload"); });
    Config::onRestart();
    // The frame loop's own teardown destroys the classic layers a second time.
    EXPECT_EQ(steps, (std::vector<std::string>{"loadingSmall", "layers", "gpuLayers", "textInputs", "layers",
                                               "socket", "sounds", "closeGpu", "reload"}));
    EXPECT_EQ(MainManager::_instence, nullptr);
    EXPECT_EQ(Config::NowGpu, nullptr);
    EXPECT_TRUE(gpu->disposed);
}

// With no one to restart the program, nothing is torn down either: a running frame loop is not
// left half destroyed.
TEST_F(ConfigRestartTest, restartWithNeitherHookOnlyLogs) {
    recordTeardown();
    startLoop();
    Config::onRestart();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(logLines, std::vector<std::string>{"调用重启"});
}

// Follows a restart asked for in the background: it is held, several requests are merged into one,
// and it runs a little after activation.
TEST_F(ConfigRestartTest, requestsInTheBackgroundGiveOneRestartAfterActivationAndTheRecoveryCheck) {
    recordTeardown();
    useRuntime("AND 32,0,0,0");
    startLoop();
    Config::initF();
    auto gpu = std::make_shared<StubGpu>();
    Config::NowGpu = gpu;
    int restarts = 0;
    Config::FunRestart = Fn::make([&] {
        ++restarts;
        steps.push_back("restart");
    });

    // Going to the background clears Config::Active and stops the GPU layer; coming back reverses
    // both.
    runtime.setActive(false);
    EXPECT_FALSE(Config::Active);
    EXPECT_FALSE(gpu->started);
    Config::onRestart();
    Config::onRestart();
    Config::onRestart();
    // Thirty frames are one second at 30 frames per second, well beyond the delay after
    // activation, yet the restart stays held.
    runtime.step(30);
    EXPECT_EQ(restarts, 0);

    runtime.setActive(true);
    EXPECT_TRUE(Config::Active);
    EXPECT_TRUE(gpu->started);
    runtime.step(14);  // 467 ms: the check has not run yet
    EXPECT_EQ(restarts, 0);
    // Sixteen frames since activation are about 533 ms, so the check falls between 467 and 533 ms.
    // Sounds and clips are resumed before the restart runs.
    runtime.step(2);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"resumeSounds", "resumeClips", "restart"}));

    // The restart step took itself off the activation list.
    runtime.setActive(false);
    runtime.setActive(true);
    runtime.step(30);
    EXPECT_EQ(restarts, 1);
}

// Functions may change the activation list while it is being run, without another one being
// skipped or run twice.
TEST_F(ConfigRestartTest, activationListRunsEachListedFunctionOnceWhileOthersTakeThemselvesOut) {
    useRuntime("AND 32,0,0,0");
    startLoop();
    Config::initF();
    Config::NowGpu = std::make_shared<StubGpu>();
    std::vector<std::string> ran;
    Fn late = Fn::make([&] { ran.push_back("late"); });
    // Declared before it is assigned because the lambda captures it by reference, to name itself
    // when it asks to be removed.
    Fn selfRemoving;
    selfRemoving = Fn::make([&] {
        ran.push_back("self");
        Config::removeActiveFun(selfRemoving);
        // Added while the list is running, so it waits for the next activation.
        Config::addActiveFun(late);
    });
    Fn steady = Fn::make([&] { ran.push_back("steady"); });
    Config::addActiveFun(selfRemoving);
    Config::addActiveFun(steady);
    // The second add of the same function has no effect: "steady" appears once per activation.
    Config::addActiveFun(steady);

    runtime.setActive(false);
    runtime.setActive(true);
    // Sixteen frames take the clock past the recovery check, which is when the list runs.
    runtime.step(16);
    EXPECT_EQ(ran, (std::vector<std::string>{"self", "steady"}));

    runtime.setActive(false);
    runtime.setActive(true);
    runtime.step(16);
    // The second activation no longer has "self", and "late" comes after "steady" because it was
    // added later.
    EXPECT_EQ(ran, (std::vector<std::string>{"self", "steady", "steady", "late"}));
}

// Without FunClose the runtime is asked to exit directly and no teardown hook is called.
TEST_F(ConfigRestartTest, exitWithoutCloseHookEndsTheRuntimeAtOnce) {
    recordTeardown();
    startLoop();
    Config::onCloseProgram();
    EXPECT_TRUE(runtime.exitRequested());
    EXPECT_TRUE(steps.empty());
}

// The teardown order is the same as for a restart with reload, with FunClose last. The runtime is
// not asked to exit, so ending the program is up to that hook.
TEST_F(ConfigRestartTest, exitWithCloseHookTearsDownThenCallsIt) {
    recordTeardown();
    startLoop();
    Config::FunClose = Fn::make([&] { steps.push_back("close"); });
    Config::onCloseProgram();
    EXPECT_FALSE(runtime.exitRequested());
    EXPECT_EQ(steps, (std::vector<std::string>{"loadingSmall", "layers", "gpuLayers", "textInputs", "layers",
                                               "socket", "sounds", "closeGpu", "close"}));
}

TEST_F(ConfigRestartTest, padIsAVisibleAreaOfAtMostFourPointOneToThree) {
    struct Case {
        int w, h;
        bool pad;
    };
    // The limit is 4.1 / 3 = 1.3667: 1366 x 1000 gives 1.366 and passes, 1367 x 1000 gives 1.367
    // and does not. Portrait counts like landscape. A square area and an empty one are no pad.
    const Case cases[] = {{1024, 768, true}, {768, 1024, true}, {1366, 1000, true}, {1367, 1000, false},
                          {1280, 720, false}, {800, 800, false}, {0, 0, false}};
    for (const Case& c : cases) {
        Config::stageRealW = c.w;
        Config::stageRealH = c.h;
        EXPECT_EQ(Config::isPad(), c.pad) << c.w << " x " << c.h;
    }
    EXPECT_EQ(logLines.front(), "判定为pad，分辨率=  1024  x  768");
}

TEST_F(ConfigRestartTest, initFReadsTheRuntimeAndSetsUpTheStage) {
    struct Case {
        std::string version;
        std::string device;
        bool asyncUpload;
    };
    // The device is the leading word of the version, and an empty version gives "WIN". Only "AND"
    // turns on asynchronous texture upload.
    const Case cases[] = {{"IOS 23,0,0,0", "IOS", false}, {"AND 32,0,0,0", "AND", true}, {"", "WIN", false}};
    for (const Case& c : cases) {
        logLines.clear();
        // Starts at false in every round, so a value left by the round before cannot pass for this
        // one's. The hook is set again because it refers to this local.
        bool upload = false;
        CoreHooks::setAsyncTextureUpload = [&](bool on) { upload = on; };
        useRuntime(c.version);
        Config::initF();
        EXPECT_EQ(Config::MainDevice, c.device);
        EXPECT_EQ(Config::AIRVer, c.version);
        EXPECT_EQ(upload, c.asyncUpload) << c.version;
        EXPECT_EQ(stage->audioPlaybackMode, c.device == "IOS" ? "ambient" : "media");
        ASSERT_EQ(logLines.size(), 2u);
        EXPECT_EQ(logLines[0], "os==  TestOS 1  ,ver==" + c.version + "  ,pac==test.app");
        EXPECT_EQ(logLines[1], "当前平台：  " + c.device);
        // The IOS round leaves "ambient" behind; the next round must start from "media" again.
        stage->audioPlaybackMode = "media";
    }
    EXPECT_DOUBLE_EQ(Config::frameMS, 1000.0 / 30);
    EXPECT_EQ(stage->frameRate, 30u);
    EXPECT_EQ(stage->systemIdleMode, "keepAwake");
    EXPECT_EQ(stage->scaleMode, "noScale");
    EXPECT_EQ(stage->orientation, "landscape");
    // The last round ended with the device "WIN", yet this is false: isPC goes by the OS text, as
    // the change to "Windows 10" shows.
    EXPECT_FALSE(Config::isPC());
    Config::OS = "Windows 10";
    EXPECT_TRUE(Config::isPC());
}

// Reads, writes and calls go through the class registry and must act on the same statics the C++
// code uses.
TEST_F(ConfigRestartTest, scriptsReachEveryStaticByName) {
    pf::ModuleClasses module("ConfigRestartTest");
    registerCoreClasses(module);
    // Looked up with "::" before the class name, while the frame loop's class below is found with
    // a dot.
    const pf::ClassRecord* config = pf::ClassRegistry::instance().find("com.MyClass::Config");
    ASSERT_NE(config, nullptr);

    EXPECT_EQ(config->getStatic("stageW"), Value(1136));
    EXPECT_TRUE(config->setStatic("stageW", Value(1280)));
    EXPECT_EQ(Config::stageW, 1280u);
    EXPECT_EQ(config->getStatic("Event_StageSizeChange"), Value("Stage尺寸改变"));
    // Writing to a constant is refused by returning false, where the writable stageW returns true.
    EXPECT_FALSE(config->setStatic("Event_StageSizeChange", Value("x")));
    // An empty optional is seen by scripts as null.
    EXPECT_TRUE(config->getStatic("nowErrorMessage").isNull());

    const Value logArgs[] = {Value("x"), Value::array({Value(1)})};
    config->callStatic("Log", logArgs);
    EXPECT_EQ(logLines, std::vector<std::string>{"x  [1]"});
    const Value rect[] = {Value::object({{"a", Value(1)}})};
    EXPECT_EQ(config->callStatic("toStringF", rect), Value("{a::1}"));

    int restarts = 0;
    EXPECT_TRUE(config->setStatic("FunRestart", Value(Fn::make([&] { ++restarts; }))));
    config->callStatic("onRestart");
    EXPECT_EQ(restarts, 1);

    startLoop();
    const pf::ClassRecord* loop = pf::ClassRegistry::instance().find("com.MyClass.MainManager");
    ASSERT_NE(loop, nullptr);
    Value instance = loop->callStatic("getInstence");
    // No frame has been stepped since the loop was started, so its time is still 0.
    EXPECT_EQ(instance.get("Time"), Value(0));
    const Value delayArgs[] = {Value(Fn::make([&] { ++restarts; })), Value(0)};
    // On the frame loop itself a delay of 0 runs during the call: the count reaches 2 without a
    // step. A MainManagerOne waits for the next frame instead.
    instance.asHost()->callMethod("add_delayFunction", delayArgs);
    EXPECT_EQ(restarts, 2);
}

}  // namespace
