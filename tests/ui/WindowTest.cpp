// The overlays on the real headless GPU layer with "SWF_Default" built by the
// bundle builder: alerts one at a time (the queue, the waits in the
// background and during a lost context, the rebuild, the trail, answers by
// tap and key, the classic form, bounded rebuilds of a failing build), the
// counted busy indicator, the pop-in, and toasts timed on the virtual clock.
#include <SDL2/SDL.h>

#include "UiFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TextField.h"
#include "ui/AlertSmall.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicOverlayLayer.h"
#include "ui/LoadingSmall.h"
#include "ui/MyEffect_WindowAppear_Scale.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewTXController.h"

namespace {

using pf::Value;

// Drives alerts, the busy indicator, the pop-in effect and toasts through whole frames and checks
// them by their texts, by pixels and by the callbacks they make. Tests of the windows first load a
// small bundle with one full-screen backdrop colour, then show a window, step the frames and tap
// at stage points that follow from the placements in that bundle. Callbacks add to one list of
// answers, which is compared in order. The classic variants set a factory and click on a classic
// stage instead. The windows keep static state, so set-up and teardown both reset it.
constexpr std::uint32_t kBackdrop = 0xFF2040C0;

// Repeats a key when `more` names one already written, as backdrop() does with "sx": 80 after
// "sx": 1, so it relies on the parser keeping the later value. `more` must not be empty, or the
// record would end in a comma.
std::string rec(const std::string& type, const std::string& url, const std::string& more) {
    return R"({"type": ")" + type + R"(", "url": ")" + url +
           R"(", "x": 0, "y": 0, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1, )" + more + "}";
}
std::string text(const std::string& name, int x, int y, int w, int h) {
    return rec("text", "tx_sym",
               R"("name": ")" + name + R"(", "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) +
                   R"(, "w": )" + std::to_string(w) + R"(, "h": )" + std::to_string(h) + R"(, "text": "")");
}
// The 16 × 16 picture scaled by 80 and 40 covers 1280 × 640, the whole stage.
std::string backdrop() { return rec("img", "img_back", R"("name": "back", "sx": 80, "sy": 40)"); }

class WindowTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        AlertWindow::restoreDefaults();
        AlertSmall::restoreDefaults();
        MySceneManager::restoreDefaults();
    }
    // Windows and inputs go first, then the classic stage, which was made from the runtime and the
    // GPU layer, and the base fixture last.
    void TearDown() override {
        AlertWindow::restoreDefaults();
        AlertSmall::restoreDefaults();
        LoadingSmall::removeF();
        LoadingSmall::class_org = Value::null();
        MyTextInput::DestroyALL();
        classicStage = nullptr;
        UiFixture::TearDown();
    }
    // Without withAlert the bundle lacks spr_AlertWin alone: alerts then turn to the classic
    // factory, or show nothing if there is none.
    void loadDefaultBundle(bool withAlert = true) {
        pf::test::BundleBuilder b("SWF_Default");
        b.picture("img_back", 16, 16, kBackdrop).sectionJson("img", "img_back", "[0, 0]");
        b.picture("img_btn", 100, 50, 0xFF20C040).sectionJson("img", "img_btn", "[0, 0]");
        b.sectionJson("text", "tx_sym", "true");
        // The face and the label both span 100 × 50, so a button placed at (400, 400) takes taps
        // from x 400 to 500 and y 400 to 450.
        b.sectionJson("spr", "spr_btn", "[" + rec("img", "img_btn", R"("name": "face")") + ", " +
                                            text("tx_name", 0, 0, 100, 50) + "]");
        if (withAlert)
            b.sectionJson("spr", "spr_AlertWin",
                          "[" + backdrop() + ", " + text("t1", 340, 150, 600, 100) + ", " +
                              text("tx_title", 340, 100, 600, 40) + ", " +
                              rec("spr", "spr_btn", R"("name": "b1", "x": 400, "y": 400)") + ", " +
                              rec("spr", "spr_btn", R"("name": "b2", "x": 780, "y": 400)") + "]");
        b.sectionJson("spr", "spr_小提示", "[" + backdrop() + ", " + text("tx_info", 340, 300, 600, 40) + "]");
        b.sectionJson("spr", "spr_LoadSmall", "[" + backdrop() + ", " + text("tx_name_对齐中", 340, 300, 600, 40) + "]");
        loadBundle(b);
    }
    // Null when the current layer is not a GPU runtime layer; backdropShows() counts that as not
    // showing.
    std::shared_ptr<pf::gpu::BitmapData> picture() {
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        return layer ? layer->gpu().drawToBitmap() : nullptr;
    }
    bool backdropShows() {
        auto bmp = picture();
        // The point (20, 20) lies outside the unscaled 16 × 16 picture, so a match also confirms
        // the backdrop's scaling. Alpha is masked off on both sides and 0x2040C0 is compared.
        return bmp && (bmp->getPixel32(20, 20) & 0xFFFFFF) == (kBackdrop & 0xFFFFFF);
    }
    // Returns an empty string when no alert is open, its Spr is missing or it has no t1, so an
    // absent alert shows up as a failed comparison.
    std::string message() const {
        auto* alert = AlertWindow::Instance.get();
        if (!alert || !alert->Spr) return {};
        auto window = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(alert->Spr);
        auto t1 = std::dynamic_pointer_cast<pf::gpu::TextField>(window->getChildByName("t1"));
        return t1 ? t1->text() : std::string();
    }
    // Builds a callback that logs its label, with the argument after a colon when one arrives:
    // Value(false) under "ok1" gives "ok1:false", undefined gives "ok1". It captures the fixture,
    // so no window may call it once the test object is gone.
    Value note(const std::string& what) {
        return Value(pf::Fn::make([this, what](const Value& v) {
            answers.push_back(what + (v.isUndefined() ? std::string() : ":" + v.toString()));
        }));
    }
    // Eight frames are enough for the pop-in to end, as the test of the effect itself checks.
    void popIn() { step(8); }
    // OK alone is centred between the two buttons' places.
    void tapOk(bool alone = true) { tap(alone ? 640 : 450, 425); }
    // b2 starts at 780, so its centre is 830.
    void tapCancel() { tap(830, 425); }
    // Coming back takes 20 frames, which let the waiting alerts resume and the first finish its
    // pop-in before the test looks.
    void background(bool away) {
        runtime.setActive(!away);
        step(away ? 1 : 20);
    }

    // A classic stage over the GPU layer with its top and view layers.
    void classicLayers() {
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        classicStage = pf::classic::Stage::create(runtime, &layer->gpu());
        LayerManager::getInstence().viewLayer = std::make_shared<ClassicOverlayLayer>(classicStage);
        LayerManager::getInstence().topLayer = std::make_shared<ClassicOverlayLayer>(classicStage);
    }
    // A classic alert clip of `frames` frames: t1, tx_title and two buttons.
    static Value classicAlertClass(int frames) {
        return Value(pf::Fn::make([frames] {
            auto mc = std::make_shared<pf::classic::MovieClip>(frames);
            auto back = std::make_shared<pf::classic::Sprite>();
            back->graphics().beginFill(0xC04020);
            back->graphics().drawRect(0, 0, 600, 300);
            back->graphics().endFill();
            mc->addChild(back);
            for (const char* name : {"t1", "tx_title"}) {
                auto tf = std::make_shared<pf::classic::TextField>();
                tf->setName(name);
                mc->addChild(tf);
            }
            for (const char* name : {"b1", "b2"}) {
                auto button = std::make_shared<pf::classic::Sprite>();
                button->setName(name);
                button->graphics().beginFill(0x20C040);
                button->graphics().drawRect(0, 0, 100, 50);
                button->graphics().endFill();
                auto label = std::make_shared<pf::classic::TextField>();
                label->setName("tx_name");
                button->addChild(label);
                button->setX(std::string(name) == "b1" ? 50 : 400);
                button->setY(200);
                mc->addChild(button);
            }
            return Value(std::static_pointer_cast<pf::Host>(mc));
        }));
    }

    // Holds the answers of all the alerts of a test in the order they came, so comparing the whole
    // list also catches a missing, doubled or early one.
    std::vector<std::string> answers;
    std::shared_ptr<pf::classic::Stage> classicStage;
};

// ----- alerts -----

TEST_F(WindowTest, alertsShowOneAtATimeInTheOrderAsked) {
    loadDefaultBundle();
    // The fourth argument is handed to OK's callback and the last to Cancel's: false comes back as
    // "ok1:false" and 7 as "no3:7", while the second alert passes nothing and logs "ok2".
    AlertWindow::showF("一", Value::null(), note("ok1"), Value(false));
    AlertWindow::showF("二", Value::null(), note("ok2"));
    AlertWindow::showF("三", Value::null(), note("ok3"), Value::null(), true, note("no3"), Value(7));
    popIn();
    EXPECT_EQ(message(), "一");
    EXPECT_TRUE(backdropShows());
    tapOk();
    popIn();
    EXPECT_EQ(message(), "二");
    AlertWindow::Instance->onKeyDownF(AlertWindow::kKeyBack);  // no Cancel: nothing
    AlertWindow::Instance->onKeyDownF(AlertWindow::kKeyEnter);
    popIn();
    EXPECT_EQ(message(), "三");
    tapCancel();
    EXPECT_EQ(AlertWindow::Instance, nullptr);
    EXPECT_FALSE(backdropShows());
    EXPECT_EQ(answers, (std::vector<std::string>{"ok1:false", "ok2", "no3:7"}));

    const std::string trail = MySceneManager::getControllMess();
    for (const char* entry : {"AlertWin-showF:一", "AlertWin-showF:二", "AlertWin-showF:三", "AlertWin-initGpu"})
        EXPECT_NE(trail.find(entry), std::string::npos) << entry;
}

TEST_F(WindowTest, alertsAskedForInTheBackgroundOpenOnResumptionInOrder) {
    loadDefaultBundle();
    background(true);
    AlertWindow::showF("甲", Value::null(), note("甲"));
    AlertWindow::showF("乙", Value::null(), note("乙"));
    AlertWindow::showF("丙", Value::null(), note("丙"));
    step(5);
    EXPECT_EQ(AlertWindow::Instance, nullptr);
    // Even the first alert waits here, since nothing may open while the runtime is inactive.
    EXPECT_EQ(AlertWindow::Arr_Waite.size(), 3u);
    EXPECT_TRUE(logged("缓存Alert：甲  false  false"));

    // The 20 frames of background(false) cover the first pop-in, so no popIn() is needed before
    // looking.
    background(false);
    ASSERT_TRUE(AlertWindow::Instance);
    EXPECT_EQ(message(), "甲");
    EXPECT_TRUE(backdropShows());
    for (const char* next : {"乙", "丙"}) {
        tapOk();
        popIn();
        EXPECT_EQ(message(), next);
    }
    tapOk();
    EXPECT_EQ(answers, (std::vector<std::string>{"甲", "乙", "丙"}));
}

TEST_F(WindowTest, lostContextHoldsAlertsAndRebuildsTheOpenOne) {
    loadDefaultBundle();
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    AlertWindow::showF("旧", Value::null(), note("旧"));
    popIn();
    ASSERT_TRUE(backdropShows());
    // Keeping this reference holds the old window in memory, so the rebuilt one cannot turn up at
    // the same address and look unchanged.
    const auto before = AlertWindow::Instance;

    layer->gpu().simulateContextLoss();
    bus().dispatchF("纹理丢失");
    AlertWindow::showF("新", Value::null(), note("新"));
    step(3);
    EXPECT_EQ(AlertWindow::Arr_Waite.size(), 1u);

    bus().dispatchF("纹理恢复");
    popIn();
    ASSERT_TRUE(AlertWindow::Instance);
    EXPECT_NE(AlertWindow::Instance, before);  // built again, for the restored context
    EXPECT_EQ(message(), "旧");
    EXPECT_TRUE(backdropShows());
    EXPECT_TRUE(answers.empty());  // the rebuild answers nothing
    tapOk();
    popIn();
    EXPECT_EQ(message(), "新");
    EXPECT_TRUE(backdropShows());
}

TEST_F(WindowTest, alertAskedForDuringARestorationWithNoneOpenShowsOnRestoration) {
    loadDefaultBundle();
    // Here the bus event alone stands for the loss; the GPU context stays in place, and the alert
    // must wait all the same.
    bus().dispatchF("纹理丢失");
    AlertWindow::showF("等", Value::null(), note("等"));
    step(2);
    EXPECT_EQ(AlertWindow::Instance, nullptr);
    bus().dispatchF("纹理恢复");
    popIn();
    EXPECT_EQ(message(), "等");
}

TEST_F(WindowTest, resizeRebuildsWithTheSameTextsAndCallbacks) {
    loadDefaultBundle();
    AlertWindow::showF("问", Value::object({{"title", Value("标题")}, {"ok", Value("好")}}), note("ok"),
                       Value::null(), true, note("no"));
    popIn();
    const auto before = AlertWindow::Instance;
    AlertWindow::onRecoverF();
    popIn();
    ASSERT_NE(AlertWindow::Instance, before);
    EXPECT_EQ(message(), "问");
    auto window = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(AlertWindow::Instance->Spr);
    EXPECT_EQ(std::dynamic_pointer_cast<pf::gpu::TextField>(window->getChildByName("tx_title"))->text(), "标题");
    EXPECT_TRUE(answers.empty());
    AlertWindow::Instance->onKeyDownF(AlertWindow::kKeyEscape);
    EXPECT_EQ(answers, (std::vector<std::string>{"no"}));
}

TEST_F(WindowTest, simpleAlertStandsOutsideTheQueue) {
    loadDefaultBundle();
    AlertWindow::showF("常", Value::null(), note("常"));
    background(true);
    // An alert from showF would wait here; this one is built at once and returned to the caller,
    // who holds it.
    auto simple = AlertWindow::showSimpleF({"简", Value::null(), note("简"), Value::null(), false, Value(), Value()});
    ASSERT_TRUE(simple->isGpu());
    background(false);
    // Index 0 is OK. Answering the simple alert must leave "常" open and its callback uncalled.
    simple->clickF(0);
    EXPECT_EQ(message(), "常");
    EXPECT_EQ(answers, (std::vector<std::string>{"简"}));
    EXPECT_NE(MySceneManager::getControllMess().find("AlertWin-showSimpleF:简"), std::string::npos);
}

TEST_F(WindowTest, coreHooksOpenRealAlerts) {
    loadDefaultBundle();
    bool left = false;
    CoreHooks::askAlert("确定要离开吗？", [&](bool ok) { left = ok; });
    popIn();
    EXPECT_EQ(message(), "确定要离开吗？");
    tapOk(false);
    EXPECT_TRUE(left);
    Tool_Function::onShowNetBadWindow(Value::object({{"结果", Value(false)}, {"失败原因", Value("无法联网")}}),
                                      note("back"));
    popIn();
    EXPECT_EQ(message(), "无法联网");
    tapOk();
    EXPECT_EQ(answers, (std::vector<std::string>{"back"}));
}

// The back key asks the leave question; a second back is its Cancel (the
// question closes and nothing is left), and a third asks again.
TEST_F(WindowTest, aSecondBackKeyCancelsTheLeaveQuestion) {
    loadDefaultBundle();
    MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(std::make_shared<pf::gpu::Sprite>())));
    auto back = [&] {
        stage->dispatchKey(true, MySceneManager::kBackKey);
        stage->dispatchKey(false, MySceneManager::kBackKey);
        popIn();
    };
    back();
    EXPECT_EQ(message(), "确定要离开吗？");
    back();
    EXPECT_FALSE(AlertWindow::Instance) << "the second back answered Cancel";
    EXPECT_FALSE(backdropShows());
    back();
    EXPECT_EQ(message(), "确定要离开吗？") << "and the question can be asked again";
    tapCancel();
    EXPECT_FALSE(AlertWindow::Instance);
}

TEST_F(WindowTest, withoutTheGpuSymbolAlertsAreClassicAndIgnoreTapsWhileOpening) {
    loadDefaultBundle(false);
    classicLayers();
    // The clip has four frames so that the opening takes time: Busy holds until it has played, and
    // step(5) goes past its end.
    AlertWindow::classOrg = classicAlertClass(4);
    AlertWindow::showF("经典", Value::null(), note("ok"));
    ASSERT_TRUE(AlertWindow::Instance);
    EXPECT_FALSE(AlertWindow::Instance->isGpu());
    EXPECT_TRUE(AlertWindow::Instance->Busy);
    classicStage->injectMouseDown(300, 220);  // b1 is centred: x 250
    classicStage->injectMouseUp(300, 220);
    EXPECT_TRUE(answers.empty());
    step(5);
    EXPECT_FALSE(AlertWindow::Instance->Busy);
    // The clip's backdrop is drawn over the GPU layer.
    const std::uint32_t p = picture()->getPixel32(10, 10);
    // The clip's 0xC04020 has red 192 and green 64, and 192 is more than 128. Testing the
    // proportion rather than the exact colour leaves room for blending.
    EXPECT_GT((p >> 16) & 0xFF, 2 * ((p >> 8) & 0xFF)) << std::hex << p;
    classicStage->injectMouseDown(300, 220);
    classicStage->injectMouseUp(300, 220);
    EXPECT_EQ(answers, (std::vector<std::string>{"ok"}));
    EXPECT_NE(MySceneManager::getControllMess().find("AlertWin-initOri"), std::string::npos);
}

TEST_F(WindowTest, failingBuildIsRetriedABoundedNumberOfTimesThenTheQueueMovesOn) {
    loadDefaultBundle();
    int builds = 0;
    // The hook throws for "坏" alone and returns for "好", so the second alert shows that the queue
    // recovers. Builds are counted after the check, for the failing alert only.
    AlertWindow::FunInitWin = Value(pf::Fn::make([&](const Value& alert) {
        if (alert.asHost<AlertWindow>()->nowArr().str != "坏") return;
        ++builds;
        throw std::runtime_error("broken window");
    }));
    AlertWindow::showF("坏", Value::null(), note("坏"));
    AlertWindow::showF("好", Value::null(), note("好"));
    // Retries are spaced kRebuildDelayFrames apart; the three extra delays leave time to see that
    // no further build follows the last one.
    step(AlertWindow::kRebuildDelayFrames * (AlertWindow::kMaxRebuilds + 3));
    // The first attempt is not a retry, hence one more than kMaxRebuilds.
    EXPECT_EQ(builds, AlertWindow::kMaxRebuilds + 1);
    popIn();
    EXPECT_EQ(message(), "好");
    EXPECT_TRUE(answers.empty());
    EXPECT_NE(MySceneManager::getControllMess().find("alertWin.gpu报错：broken window"), std::string::npos);
}

TEST_F(WindowTest, alertWithNothingToShowItReleasesItsPlace) {
    loadDefaultBundle(false);
    // Neither the GPU symbol nor a classic factory is there, so an alert that kept its place would
    // leave the second waiting for good. Both must drop out within showF, with no frame run and no
    // answer given.
    AlertWindow::showF("无", Value::null(), note("无"));
    AlertWindow::showF("有", Value::null(), note("有"));
    EXPECT_EQ(AlertWindow::Instance, nullptr);
    EXPECT_TRUE(AlertWindow::Arr_Waite.empty());
    EXPECT_TRUE(answers.empty());
}

// ----- busy indicator -----

TEST_F(WindowTest, busyIndicatorIsRemovedByTheCountItsCallersShowed) {
    loadDefaultBundle();
    LoadingSmall::showF(Value("加载中"));
    // The second call raises the count to 2 and, having no text, empties the label that the first
    // had set.
    LoadingSmall::showF();
    ASSERT_TRUE(LoadingSmall::One);
    EXPECT_EQ(LoadingSmall::One->mt->getText("tx_name_对齐中"), std::optional<std::string>(""));
    EXPECT_TRUE(backdropShows());
    LoadingSmall::removeF(1);
    EXPECT_TRUE(LoadingSmall::One);
    LoadingSmall::removeF(1);
    EXPECT_FALSE(LoadingSmall::One);
    EXPECT_FALSE(backdropShows());

    LoadingSmall::showF();
    LoadingSmall::showF();
    LoadingSmall::removeF();  // at once, whatever the count
    EXPECT_FALSE(LoadingSmall::One);
    EXPECT_EQ(LoadingSmall::countNum, 0);
}

TEST_F(WindowTest, alertHidesTheBusyIndicatorWhileItShows) {
    loadDefaultBundle();
    LoadingSmall::showF();
    AlertWindow::showF("提示");
    EXPECT_FALSE(LoadingSmall::One->visible());
    popIn();
    tapOk();
    EXPECT_TRUE(LoadingSmall::One->visible());
}

// ----- pop-in -----

TEST_F(WindowTest, popInEndsAtFullSizeInItsOwnPlaceAndCallsBackOnce) {
    auto a = std::make_shared<pf::gpu::Sprite>();
    auto window = std::make_shared<pf::gpu::Sprite>();
    auto b = std::make_shared<pf::gpu::Sprite>();
    // The window goes between two siblings so that a wrong index on its return would show.
    for (auto& s : {a, window, b}) view().addChild(s);
    int ended = 0;
    auto effect = std::make_shared<MyEffect_WindowAppear_Scale>(window, Value(pf::Fn::make([&] { ++ended; })));
    // While it runs, the effect puts a layer of its own between the window and its parent; scale
    // and alpha are animated on that layer, not on the window.
    EXPECT_EQ(window->parent()->parent(), &view());
    EXPECT_DOUBLE_EQ(effect->layer->scaleX(), 0.2);
    EXPECT_DOUBLE_EQ(effect->layer->alpha(), 0.1);
    background(true);
    step(30);
    EXPECT_EQ(ended, 0);  // stands still in the background
    background(false);
    step(8);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(window->parent(), &view());
    EXPECT_EQ(view().getChildIndex(window.get()), 1);
    EXPECT_DOUBLE_EQ(window->scaleX(), 1);
    EXPECT_DOUBLE_EQ(window->x(), 0);
    EXPECT_EQ(view().numChildren(), 3);

    auto self = std::make_shared<pf::gpu::Sprite>();
    self->setScale(0.5);
    self->setX(40);
    view().addChild(self);
    ended = 0;
    // With "self" the sprite itself is scaled, relative to its own size: 0.5 × 0.2 = 0.1 at the
    // start.
    auto again = std::make_shared<MyEffect_WindowAppear_Scale>(self, Value(pf::Fn::make([&] { ++ended; })), Value("self"));
    EXPECT_DOUBLE_EQ(self->scaleX(), 0.1);
    // Ending the effect early restores the size of 0.5, and the callback must not come later.
    again->destroyF();
    EXPECT_DOUBLE_EQ(self->scaleX(), 0.5);
    step(10);
    EXPECT_EQ(ended, 0);
}

// ----- toasts -----

TEST_F(WindowTest, toastsWaitTheirTurnAndStayTheirTimeOnTheVirtualClock) {
    loadDefaultBundle();
    // Passing false makes a toast wait behind the current one; without it the current one is
    // closed and replaced, as "四" does below.
    AlertSmall::showF(Value("一"), false);
    AlertSmall::showF(Value("二"), false);
    ASSERT_TRUE(AlertSmall::NowMC);
    EXPECT_EQ(AlertSmall::NowMC->INFO, "一");
    // The stay is counted from the end of the opening, so the frames are run up to that moment
    // before counting.
    ASSERT_TRUE(stepUntil([] { return AlertSmall::NowMC->isOpen(); }));
    // 1500 ms after its opening ended: 45 frames.
    step(44);
    EXPECT_EQ(AlertSmall::NowMC->INFO, "一");
    // At 45 frames for 1500 ms a frame is a thirtieth of a second: 44 frames are about 1467 ms,
    // too few, and the next one completes the time.
    step(1);
    ASSERT_TRUE(AlertSmall::NowMC);
    EXPECT_EQ(AlertSmall::NowMC->INFO, "二");
    popIn();
    tap(10, 10);  // a tap anywhere closes a GPU toast
    EXPECT_FALSE(AlertSmall::NowMC);
    EXPECT_FALSE(AlertSmall::Arr_waite);

    AlertSmall::showF(Value("三"), false);
    AlertSmall::showF(Value("四"));  // closes the current one at once
    EXPECT_EQ(AlertSmall::NowMC->INFO, "四");
    AlertSmall::showF(Value::null());
    EXPECT_FALSE(AlertSmall::NowMC);
}

TEST_F(WindowTest, toastWithoutItsSymbolIsSkippedAfterAShortWhile) {
    pf::test::BundleBuilder b("SWF_Default");
    b.picture("img_back", 16, 16, kBackdrop).sectionJson("img", "img_back", "[0, 0]");
    loadBundle(b);
    AlertSmall::showF(Value("一"), false);
    // With no symbol the first toast still takes its turn, then gives way after a few frames
    // instead of staying the full 1500 ms.
    AlertSmall::showF(Value("二"), false);
    EXPECT_EQ(AlertSmall::NowMC->INFO, "一");
    step(4);
    EXPECT_EQ(AlertSmall::NowMC->INFO, "二");
}

TEST_F(WindowTest, classicBusyClipStandsInWhenTheSymbolIsMissing) {
    pf::test::BundleBuilder b("SWF_Default");
    b.picture("img_back", 16, 16, kBackdrop).sectionJson("img", "img_back", "[0, 0]");
    loadBundle(b);
    classicLayers();
    LoadingSmall::class_org = Value(pf::Fn::make([] {
        auto clip = std::make_shared<pf::classic::Sprite>();
        auto tx = std::make_shared<pf::classic::TextField>();
        tx->setName("tx");
        clip->addChild(tx);
        return Value(std::static_pointer_cast<pf::Host>(clip));
    }));
    LoadingSmall::showF(Value("上传中"));
    ASSERT_TRUE(LoadingSmall::One && LoadingSmall::One->orgOne);
    EXPECT_FALSE(LoadingSmall::One->sprBack);
    auto* clip = dynamic_cast<pf::classic::DisplayObjectContainer*>(LoadingSmall::One->orgOne->getChildAt(0));
    EXPECT_EQ(dynamic_cast<pf::classic::TextField*>(clip->getChildByName("tx"))->text(), "上传中");
    auto top = ClassicOverlayLayer::spriteOf(LayerManager::getInstence().topLayer);
    EXPECT_EQ(top->numChildren(), 1);
    LoadingSmall::removeF(1);
    EXPECT_EQ(top->numChildren(), 0);
}

TEST_F(WindowTest, classicToastClosesOnItsOwnTapOnlyAndFitsItsBackdropToTheText) {
    loadDefaultBundle();
    classicLayers();
    // The bundle does contain the GPU toast; setting this factory is what makes the toast classic.
    AlertSmall::Class_AlertMc = Value(pf::Fn::make([] {
        auto clip = std::make_shared<pf::classic::MovieClip>(1);
        auto back = std::make_shared<pf::classic::Sprite>();
        back->setName("_b");
        back->graphics().beginFill(0x404040);
        back->graphics().drawRect(0, 0, 300, 20);
        back->graphics().endFill();
        clip->addChild(back);
        auto t1 = std::make_shared<pf::classic::TextField>();
        t1->setName("t1");
        t1->setY(10);
        clip->addChild(t1);
        return Value(std::static_pointer_cast<pf::Host>(clip));
    }));
    AlertSmall::showF(Value("已复制到剪切板"));
    // A one-frame clip has no opening to play, so the toast is open without a step.
    ASSERT_TRUE(AlertSmall::NowMC && AlertSmall::NowMC->isOpen());
    ASSERT_TRUE(AlertSmall::NowMC->tf);
    EXPECT_EQ(AlertSmall::NowMC->tf->text(), "已复制到剪切板");
    auto* back = AlertSmall::NowMC->mcBack->getChildByName("_b");
    // The 20 is 10 above the text, where t1 is placed, and 10 below it.
    EXPECT_DOUBLE_EQ(back->height(), AlertSmall::NowMC->tf->textHeight() + 20);
    // (600, 500) lies off the 300-wide backdrop, while (50, 15) lies on it: unlike a GPU toast, a
    // classic one ignores taps elsewhere.
    classicStage->injectMouseDown(600, 500);
    classicStage->injectMouseUp(600, 500);
    EXPECT_TRUE(AlertSmall::NowMC);
    classicStage->injectMouseDown(50, 15);
    classicStage->injectMouseUp(50, 15);
    EXPECT_FALSE(AlertSmall::NowMC);
}

}  // namespace
