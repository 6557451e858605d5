// The binding of a sprite's "btn_" children on the real headless GPU layer:
// buttons by full name, the press sound's choice (played through the real
// sound manager on SDL's dummy driver), the busy switch, the value passed
// first, taps on other children, per-button visibility and pause, and
// teardown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SoundBytes.h"
#include "UiFixture.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Sprite.h"
#include "ui/BTN_Gpu.h"
#include "ui/MyViewBtnController.h"

namespace {

using pf::Value;

// Puts three 40 × 20 clips on one sprite, two of them with the "btn_" prefix, and lets the tests
// observe a binding through the callback log and through which sounds are playing.
class ButtonBindingTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        pf::test::BundleBuilder b("bind");
        b.picture("img_a", 40, 20, 0xFF0000FF).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_btn", UiFixture::imageClip(4));
        loadBundle(b);
        // The same four names are polled by playing(); a sound added here has to be added there to
        // be noticed.
        for (const char* sound : {"dianjianniu", "ok_sound", "close_sound", "own_sound"}) {
            const auto bytes = pf::test::SoundBytes::wav(200);
            ASSERT_TRUE(MySoundManager::instance().library().addSoundBytes(sound, bytes));
        }
        // "btn_ok" at (100, 100), "tx_title" at (200, 100), "btn_close" at (300, 100).
        screen = std::make_shared<pf::gpu::Sprite>();
        view().addChild(screen);
        for (const char* name : {"btn_ok", "tx_title", "btn_close"}) {
            auto mc = sm().getMcFromSwf("bind", "mc_btn");
            ASSERT_TRUE(mc);
            mc->setName(name);
            // The child count is read before the clip is added, so the three land at 100, 200 and
            // 300.
            mc->setX(100 + 100 * static_cast<double>(screen->numChildren()));
            mc->setY(100);
            screen->addChild(mc);
        }
    }
    void TearDown() override {
        // The shared sound map is static and would carry its entries into the next test.
        MyViewBtnController::Dic_BtnSound = Value::null();
        if (MySoundManager::exists()) MySoundManager::instance().destroyF();
        UiFixture::TearDown();
    }
    // Writes "name:first" or, when a second argument arrives, "name:first,second". This shows
    // whether the binding put its Value in front of the button's name. The function captures the
    // fixture, so it must not be called after the fixture is gone.
    Value logger(const std::string& name) {
        return Value(pf::Fn::make([this, name](const Value& a, const Value& b) {
            std::string entry = name + ":" + a.toString();
            if (!b.isUndefined()) entry += "," + b.toString();
            log.push_back(entry);
        }));
    }
    // Lists sounds in the order of this array, not in the order they started.
    std::vector<std::string> playing() {
        std::vector<std::string> out;
        for (const char* sound : {"dianjianniu", "ok_sound", "close_sound", "own_sound"}) {
            auto instance = MySoundManager::instance().library().instance(sound);
            if (instance && instance->isPlaying()) out.push_back(sound);
        }
        return out;
    }
    void silence() { MySoundManager::instance().stopAll(); }
    using Log = std::vector<std::string>;

    std::shared_ptr<pf::gpu::Sprite> screen;
    Log log;
};

// Checks that the binding swaps the prefixed clips for buttons, then follows taps, hit lookup, a
// click made from code and a second binding without a release callback.
TEST_F(ButtonBindingTest, btnChildrenBecomeButtonsReportedByTheirFullName) {
    auto mbc = MyViewBtnController::create(screen, logger("click"), logger("down"), logger("up"));
    ASSERT_EQ(mbc->Dic_Btn.size(), 2u);
    auto ok = mbc->getBtnByName("btn_ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(screen->getChildByName("btn_ok"), ok) << "the button takes the child's place and name";
    EXPECT_EQ(mbc->getBtnByName("tx_title"), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<BTN_Gpu>(screen->getChildByName("tx_title")), nullptr);

    tap(110, 110);
    tap(310, 110);
    EXPECT_EQ(log, (Log{"down:btn_ok", "up:btn_ok", "click:btn_ok", "down:btn_close", "up:btn_close",
                        "click:btn_close"}));
    // (340, 120) is the bottom right corner of "btn_close", so this lookup counts the edge as
    // inside. (200, 110) lies on "tx_title", which is no button.
    EXPECT_EQ(mbc->checkInBtn(340, 120).value_or(""), "btn_close");
    EXPECT_FALSE(mbc->checkInBtn(200, 110));

    log.clear();
    // Once Value is set, the callback receives it as its first argument and the name moves to
    // second place.
    mbc->Value = Value(7);
    mbc->clickF("btn_ok");
    EXPECT_EQ(log, (Log{"click:7,btn_ok"}));

    log.clear();
    mbc->destroyF();
    auto again = std::make_shared<pf::gpu::Sprite>();
    view().addChild(again);
    // This clip keeps its default position, so the tap at (10, 10) lands on it. The first binding
    // was destroyed before, so what is logged comes from the new one.
    auto mc = sm().getMcFromSwf("bind", "mc_btn");
    mc->setName("btn_go");
    again->addChild(mc);
    auto noRelease = MyViewBtnController::create(again, logger("click"), logger("down"));
    tap(10, 10);
    EXPECT_EQ(log, (Log{"down:btn_go", "click:btn_go"})) << "no release callback: releases are not reported";
}

// Walks down the order of sound choice: the button's own entry, the shared entry of its name, the
// shared default, then silence. The binding stays the same while the static map is replaced under
// it, so the map is read at each press.
TEST_F(ButtonBindingTest, thePressPlaysTheButtonsOwnSoundElseTheSharedOnesAndBusySilencesAll) {
    MyViewBtnController::Dic_BtnSound =
        Value::object({{"默认", Value("dianjianniu")}, {"btn_ok", Value("ok_sound")}});
    auto mbc = MyViewBtnController::create(screen, logger("click"));
    struct Case {
        const char* label;
        double x;
        std::vector<std::string> sounds;
    };
    // Stops earlier sounds first, so the result holds what this press started, and samples before
    // the release. The release still completes a click, which is why the log below has one entry
    // per press, silent ones included.
    auto press = [&](double x) {
        silence();
        touch(pf::gpu::TouchPhase::Began, x, 110);
        auto out = playing();
        touch(pf::gpu::TouchPhase::Ended, x, 110);
        return out;
    };
    EXPECT_EQ(press(110), (std::vector<std::string>{"ok_sound"})) << "the shared entry of its name";
    EXPECT_EQ(press(310), (std::vector<std::string>{"dianjianniu"})) << "no entry: the default";
    mbc->addBtnSound("btn_ok", "own_sound");
    EXPECT_EQ(press(110), (std::vector<std::string>{"own_sound"})) << "its own entry first";
    // Replaces the whole map, so the default entry is gone and "btn_close" has nothing to fall
    // back on.
    MyViewBtnController::Dic_BtnSound = Value::object({{"btn_ok", Value("ok_sound")}});
    EXPECT_TRUE(press(310).empty()) << "no default: silent";
    mbc->needBtnSound = false;
    EXPECT_TRUE(press(110).empty());
    EXPECT_EQ(log, (Log{"click:btn_ok", "click:btn_close", "click:btn_ok", "click:btn_close", "click:btn_ok"}));

    log.clear();
    mbc->needBtnSound = true;
    mbc->Busy = true;
    auto ok = mbc->getBtnByName("btn_ok");
    auto* clip = dynamic_cast<SwfMovieClip*>(ok->MC.get());
    // Moves the clip to a frame other than its resting one, so that a frame change made by the
    // press or by clickF would show in the last check.
    mbc->changeFrame("btn_ok", BTN_Gpu::FrameSelect);
    EXPECT_TRUE(press(110).empty());
    mbc->clickF("btn_ok");
    EXPECT_TRUE(log.empty()) << "busy: no callback";
    EXPECT_EQ(clip->currentFrame(), 2) << "busy leaves frames alone";
}

// The first tap hits "tx_title" and the second "btn_ok". Busy suppresses the click of the second,
// yet it is not reported as a tap on nothing either. The handler added later stays silent because
// one was already given at creation.
TEST_F(ButtonBindingTest, tapsOnOtherChildrenGoToTheFirstNoneCallbackWithTheirPoint) {
    auto mbc = MyViewBtnController::create(screen, logger("click"), Value::null(), Value::null(), logger("none"));
    mbc->addNoneClick(logger("later"));
    mbc->Busy = true;
    tap(210, 115);
    tap(110, 110);
    EXPECT_EQ(log, (Log{"none:(x=210, y=115)"})) << "busy does not block it; buttons keep their taps";
}

// A name addresses one button and std::nullopt addresses both, for pausing, visibility and setting
// a property.
TEST_F(ButtonBindingTest, visibilityPauseAndFramesByNameOrForEveryButton) {
    auto mbc = MyViewBtnController::create(screen, logger("click"));
    auto ok = mbc->getBtnByName("btn_ok");
    auto close = mbc->getBtnByName("btn_close");
    // Relies on the button's MC being a SwfMovieClip, as it is for clips from this bundle; the
    // cast's result is not checked.
    auto frameOf = [](const std::shared_ptr<BTN_Gpu>& b) {
        return dynamic_cast<SwfMovieClip*>(b->MC.get())->currentFrame();
    };
    mbc->onPause("btn_ok", true);
    EXPECT_EQ(frameOf(ok), 3);
    EXPECT_TRUE(ok->pause());
    EXPECT_FALSE(close->pause());
    // A tap on the paused button. Its silence is proved further down, where the log holds nothing
    // but the click on "btn_close".
    tap(110, 110);
    mbc->onPause(std::nullopt, false);
    EXPECT_EQ(frameOf(ok), 0);
    mbc->onVisible(std::nullopt, false);
    EXPECT_FALSE(ok->visible());
    EXPECT_FALSE(close->visible());
    mbc->onVisible("btn_close", true);
    EXPECT_TRUE(close->visible());
    tap(310, 110);
    EXPECT_EQ(log, (Log{"click:btn_close"}));
    mbc->onChange属性(std::nullopt, "alpha", Value(0.5));
    EXPECT_DOUBLE_EQ(ok->alpha(), 0.5);

    mbc->destroyF();
    EXPECT_TRUE(mbc->Dic_Btn.empty());
    EXPECT_EQ(screen->getChildByName("btn_ok"), nullptr) << "the buttons are destroyed";
    // Of the three children "tx_title" remains, as the binding destroys just the buttons it made.
    EXPECT_EQ(screen->numChildren(), 1);
}

}  // namespace
