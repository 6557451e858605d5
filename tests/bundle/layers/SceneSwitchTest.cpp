// Screen switches with and without the fade, the scene's keys and the leave
// question, the key manager, and the control trail.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "core/GpuLayer.h"
#include "core/MyKeyboardManager.h"
#include "core/MySceneManager.h"
#include "core/tools/IDestroyable.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Fn;
using pf::Value;

// A screen that notes its destruction, and optionally takes its own keys
// (the member test is cached by class name, so such a screen needs a name
// of its own).
class TestScene : public pf::gpu::Sprite, public IDestroyable {
public:
    // The log is held by reference, so it must outlive the scene; the fixture owns it for that
    // reason.
    TestScene(std::string name, std::vector<std::string>& log, bool takesKeys = false)
        : name_(std::move(name)), log_(log), takesKeys_(takesKeys) {}
    // Only notes the call, so the log shows both the order of destructions and whether one
    // happened twice.
    void destroyF() override { log_.push_back("destroy " + name_); }
    std::string_view className() const override { return name_; }
    // Offers the key handler as a dynamic property when asked for by name; other names go to the
    // sprite. The handler captures a bare this and is valid just as long as the scene lives.
    pf::Value getProperty(std::string_view name) const override {
        if (takesKeys_ && name == "onKeyBoardF")
            return Value(Fn::make([this](int key) { log_.push_back(name_ + " key " + std::to_string(key)); }));
        return pf::gpu::Sprite::getProperty(name);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    bool takesKeys_;
};

// A GPU layer that reports itself started with its context intact, so a recovery check finds
// nothing to repair. It counts how often its context is disposed for a rebuild.
class CountingGpu : public GpuLayer {
public:
    bool isStarted() const override { return true; }
    void start() override {}
    void stop() override {}
    bool hasContext() const override { return true; }
    bool contextLost() const override { return false; }
    void disposeContextForRebuild() override { ++disposals; }
    void requestNewContext() override {}
    void dispose() override {}
    int disposals = 0;
};

// Creates the GPU root directly instead of through a full GPU start, and takes over the leave
// question so that the test plays the user.
class SceneSwitchTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startLoop();
        root = LayerGpuManager::create();
        // The answer callback is stored, not called: the question stays open until a test calls
        // pendingAnswer with true or false.
        CoreHooks::askAlert = [this](const std::string& text, std::function<void(bool)> answer) {
            questions.push_back(text);
            pendingAnswer = std::move(answer);
        };
    }
    std::shared_ptr<TestScene> scene(const std::string& name, bool takesKeys = false) {
        return std::make_shared<TestScene>(name, log, takesKeys);
    }
    // Gives an empty string while there is no current scene, or if it is not a TestScene.
    std::string current() const {
        auto s = MySceneManager::Scene().asHost<TestScene>();
        return s ? std::string(s->className()) : "";
    }
    // Sends press and release together, because a key that is still held does not fire a second
    // time.
    void pressBack() {
        stage->dispatchKey(true, MySceneManager::kBackKey);
        stage->dispatchKey(false, MySceneManager::kBackKey);
    }

    std::shared_ptr<LayerGpuManager> root;
    std::vector<std::string> log;
    std::vector<std::string> questions;
    std::function<void(bool)> pendingAnswer;
};

// Steps of 1/30 s first sum to 0.5 s in the 16th frame.
constexpr int kFadeFrames = 16;

// With no effect set, the whole switch happens inside setScene: no frame is run before the checks.
TEST_F(SceneSwitchTest, switchWithoutEffectDestroysOldSceneAtOnce) {
    MySceneManager::setScene(Value(scene("A")));
    MySceneManager::setScene(Value(scene("B")));
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(log, std::vector<std::string>{"destroy A"});
    ASSERT_EQ(root->LayerView->numChildren(), 1);
    EXPECT_EQ(root->LayerView->getChildAt(0)->className(), "B");
}

// During the fade both scenes are in the view layer, the old one at index 1 above the new one. The
// old scene remains the current one until the last frame.
TEST_F(SceneSwitchTest, fadedSwitchKeepsOldSceneOnTopUntilHalfASecondOfFramesPassed) {
    auto a = scene("A");
    MySceneManager::setScene(Value(a));
    MySceneManager::Effect = Value(true);
    auto b = scene("B");
    MySceneManager::setScene(Value(b));
    // The effect can be switched off right after setScene; the fade already running carries on.
    MySceneManager::Effect = Value(false);
    EXPECT_EQ(root->LayerView->getChildAt(1), a);

    // Fifteen frames leave the sum just short of 0.5 s, so A is still current, not destroyed and
    // above its final alpha of 0.1.
    runtime.step(kFadeFrames - 1);
    EXPECT_EQ(current(), "A");
    EXPECT_TRUE(log.empty());
    EXPECT_GT(a->alpha(), 0.1);
    runtime.step();
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(log, std::vector<std::string>{"destroy A"});
    // The test still holds A, so its alpha can be read after its destruction was noted.
    EXPECT_NEAR(a->alpha(), 0.1, 1e-9);
}

// Paused frames do not count towards the fade: 5 before and 11 after the pause make the 16, while
// the 40 between add nothing. There is no old scene here, so the current name is empty until the
// end.
TEST_F(SceneSwitchTest, fadeStandsStillInBackground) {
    MySceneManager::Effect = Value(true);
    MySceneManager::setScene(Value(scene("A")));
    runtime.step(5);
    MainManager::getInstence().pause = true;
    runtime.step(40);
    EXPECT_EQ(current(), "");
    MainManager::getInstence().pause = false;
    runtime.step(kFadeFrames - 5);
    EXPECT_EQ(current(), "A");
}

// Each fade keeps its own time. The first ends at frame 16 (5 + 11) and makes B current; the
// second began 5 frames later and ends at frame 21 with C.
TEST_F(SceneSwitchTest, secondSwitchDuringFadeDestroysEachOldSceneOnce) {
    MySceneManager::setScene(Value(scene("A")));
    MySceneManager::Effect = Value(true);
    MySceneManager::setScene(Value(scene("B")));
    runtime.step(5);
    MySceneManager::setScene(Value(scene("C")));
    runtime.step(kFadeFrames - 5);
    EXPECT_EQ(current(), "B");
    // B must not be destroyed yet: it has only just become the current scene.
    EXPECT_EQ(log, std::vector<std::string>{"destroy A"});
    runtime.step(5);
    EXPECT_EQ(current(), "C");
    EXPECT_EQ(log, (std::vector<std::string>{"destroy A", "destroy B"}));
}

// The end of a switch resets the shared handler, even one set while the fade was running. A
// handler meant for the new scene has to be set after the switch has finished.
TEST_F(SceneSwitchTest, finishedSwitchClearsKeyHandlerSetDuringFade) {
    MySceneManager::Effect = Value(true);
    MySceneManager::setScene(Value(scene("A")));
    MySceneManager::Fun_keyboard = Value(Fn::make([](int) {}));
    runtime.step(kFadeFrames);
    EXPECT_TRUE(MySceneManager::Fun_keyboard.isNull());
}

TEST_F(SceneSwitchTest, sceneWithOwnKeyHandlerGetsBackKeyAndNoQuestionIsAsked) {
    MySceneManager::setScene(Value(scene("Keyed", true)));
    pressBack();
    // One entry for a press and a release: the handler hears the back key once, with its key code.
    EXPECT_EQ(log, std::vector<std::string>{"Keyed key 16777238"});
    EXPECT_TRUE(questions.empty());
}

// While the question is open, further presses add none. Answering false closes it without leaving,
// so the next press asks again; answering true requests the exit.
TEST_F(SceneSwitchTest, backKeyAsksOnceWhileOpenAndAgainAfterCancel) {
    MySceneManager::setScene(Value(scene("A")));
    EXPECT_TRUE(stage->dispatchKey(true, MySceneManager::kBackKey));  // default handling prevented
    stage->dispatchKey(false, MySceneManager::kBackKey);
    pressBack();
    EXPECT_EQ(questions, std::vector<std::string>{"确定要离开吗？"});
    pendingAnswer(false);
    EXPECT_FALSE(runtime.exitRequested());
    pressBack();
    EXPECT_EQ(questions.size(), 2u);
    pendingAnswer(true);
    EXPECT_TRUE(runtime.exitRequested());
}

// The platform's own close dialog does not report its end.
class ClosingPlatform : public pf::Host {
public:
    std::string_view className() const override { return "PlatformObject"; }
    // Announces the one method, so that a caller which looks before calling finds it.
    bool hasProperty(std::string_view name) const override { return name == "_关闭F"; }
    Value callMethod(std::string_view name, std::span<const Value>) override {
        if (name != "_关闭F") return Value();
        // Counted before the throw, so a failing call is counted as well.
        ++asked;
        if (fails) throw pf::ScriptError("broken");
        return Value(true);
    }
    int asked = 0;
    bool fails = false;
};

// Since no end is reported, the second press must not open another dialog: asked stays at 1. Going
// to the background and coming back is what allows the question again.
TEST_F(SceneSwitchTest, platformDialogQuestionOpensAgainAfterNextActivation) {
    auto platform = std::make_shared<ClosingPlatform>();
    Config::PF = Value(platform);
    Config::NowGpu = std::make_shared<CountingGpu>();  // the resumption runs after a GPU recovery check
    MySceneManager::setScene(Value(scene("A")));
    pressBack();
    pressBack();
    EXPECT_EQ(platform->asked, 1);
    EXPECT_TRUE(questions.empty());

    runtime.setActive(false);
    runtime.setActive(true);
    // The resumption waits for the recovery check, so the clock has to pass that delay and a frame
    // has to run before the key is pressed again.
    clock->advance(Config::kRecoverCheckMs);
    runtime.runFrame();
    pressBack();
    EXPECT_EQ(platform->asked, 2);
    // The configuration is shared between tests, so the test's own layer is taken out again.
    Config::NowGpu = nullptr;
}

// An error thrown by the platform's dialog must not swallow the key press: the app's own question
// is asked instead.
TEST_F(SceneSwitchTest, failingPlatformDialogFallsBackToOwnQuestion) {
    auto platform = std::make_shared<ClosingPlatform>();
    platform->fails = true;
    Config::PF = Value(platform);
    MySceneManager::setScene(Value(scene("A")));
    pressBack();
    EXPECT_EQ(questions.size(), 1u);
}

// The expected count depends on how the test itself is compiled: 0 with NDEBUG defined, 1 without
// it.
TEST_F(SceneSwitchTest, homeKeyDisposesContextOnlyInDebugBuilds) {
    auto gpu = std::make_shared<CountingGpu>();
    Config::NowGpu = gpu;
    MySceneManager::setScene(Value(scene("A")));
    stage->dispatchKey(true, MySceneManager::kHomeKey);
#ifdef NDEBUG
    EXPECT_EQ(gpu->disposals, 0);
#else
    EXPECT_EQ(gpu->disposals, 1);
#endif
    Config::NowGpu = nullptr;
}

// On this channel nothing handles the key: dispatchKey returns false, so the default handling is
// not prevented and no question appears.
TEST_F(SceneSwitchTest, tvChannelGetsNoKeyManager) {
    Config::Platform = "Huawei_TV";
    MySceneManager::setScene(Value(scene("A")));
    EXPECT_FALSE(stage->dispatchKey(true, MySceneManager::kBackKey));
    EXPECT_TRUE(questions.empty());
}

// The text reads from the top down: Toast from the top layer, then Popup above the scene, then the
// scene itself in brackets.
TEST_F(SceneSwitchTest, sceneInfoListsTopLayerThenLayersAboveScene) {
    MySceneManager::setScene(Value(scene("Hall")));
    root->LayerView->addChild(scene("Popup"));
    root->LayerTop->addChild(scene("Toast"));
    EXPECT_EQ(MySceneManager::getSceneInfo(), "Toast>Popup>[Hall]");
}

TEST(ControlTrailTest, keepsLast30JoinedAndEmptiesOnRead) {
    // This test runs without the fixture, so it clears the shared trail and settings itself;
    // leftovers would end up in the joined text.
    MySceneManager::restoreDefaults();
    Config::restoreDefaults();
    for (int i = 1; i <= 35; ++i) MySceneManager::addControllMess("m" + std::to_string(i));
    std::string expected;
    // 35 messages with room for 30 drop the oldest five, so the text runs from m6 to m35. The
    // first has no separator before it.
    for (int i = 6; i <= 35; ++i) expected += (i > 6 ? ">m" : "m") + std::to_string(i);
    EXPECT_EQ(MySceneManager::getControllMess(), expected);
    EXPECT_EQ(MySceneManager::getControllMess(), "");

    MySceneManager::addControllMess("进入Scene：Hall");
    // The error message is not a trail entry of its own: it is put in brackets after the joined
    // text, and reading the trail clears it too.
    Config::addErrorMessage("步骤1");
    EXPECT_EQ(MySceneManager::getControllMess(), "进入Scene：Hall[步骤1]");
    EXPECT_FALSE(Config::nowErrorMessage.has_value());
}

// The name "space" and the code 32 mean the same key. Three presses without a release count as
// one, and a second release without a press counts as none. A null key listens to every key.
TEST(KeyboardManagerTest, heldKeyFiresOnceAndReleaseOnce) {
    // Declared first and so destroyed last, because the stage is built on it.
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    auto stage = std::make_shared<AppStage>(runtime);
    MyKeyboardManager keys(stage);
    int downs = 0, ups = 0;
    std::vector<int> every;
    keys.addFunctionListener(Value("space"), Fn::make([&] { ++downs; }));
    keys.addFunctionListener(Value(32), Fn::make([&] { ++ups; }), "up");
    keys.addFunctionListener(Value::null(), Fn::make([&](int key) { every.push_back(key); }));
    for (int i = 0; i < 3; ++i) stage->dispatchKey(true, 32);
    stage->dispatchKey(false, 32);
    stage->dispatchKey(false, 32);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(every, std::vector<int>{32});
    // An empty function and an unknown event type are both refused with an error.
    EXPECT_THROW(keys.addFunctionListener(Value(32), Fn()), pf::ScriptError);
    EXPECT_THROW(keys.addFunctionListener(Value(32), Fn::make([] {}), "press"), pf::ScriptError);
}

// Key 83 alone does nothing. With control, code 17, held down first, the same key completes the
// combination.
TEST(KeyboardManagerTest, controlCombinationFiresOnlyWithControlDown) {
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    auto stage = std::make_shared<AppStage>(runtime);
    MyKeyboardManager keys(stage);
    int fired = 0;
    keys.add组合按键监听({Value("ctrl"), Value(83)}, Fn::make([&] { ++fired; }));
    stage->dispatchKey(true, 83);
    // Released so that the next press counts as a new one and not as a held key.
    stage->dispatchKey(false, 83);
    EXPECT_EQ(fired, 0);
    stage->dispatchKey(true, 17);
    stage->dispatchKey(true, 83);
    EXPECT_EQ(fired, 1);
}

}  // namespace
