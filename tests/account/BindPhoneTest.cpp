// The phone-binding popup by recorded touch scripts against the test game
// server: the agreement tick gates the code request, numbers are checked
// before anything is sent, the code request starts the 60-tick countdown
// (one tick a second of the frame loop, on the virtual clock) during which
// the button is dead, a bind is sent once however often it is tapped, the
// busy indicator another caller showed stays, and the account settings lead
// to the cancellation page, whose call button dials only with the consent.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "account/AccountParts.h"
#include "account/AccountSettings.h"
#include "account/View_BindPhone.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "hall/HallScreens.h"
#include "net/PlayerMain.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/TextField.h"
#include "ui/LoadingSmall.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// The window "spr_账号": the get-code button at (790, 250) 220 × 60, the
// bind button "确定" at (410, 420) 180 × 64, the tick "btn_勾" at (330, 330)
// 44 × 44, "btn_注销" at (690, 420), the privacy link at (580, 332).
const char* kGetCode = "0 press 900 280\n1 release 900 280\n";
// The centre of the tick: 330 + 44 / 2 = 352 on both axes.
const char* kTick = "0 press 352 352\n1 release 352 352\n";
// The centre of the bind button: 410 + 180 / 2 = 500 and 420 + 64 / 2 = 452.
const char* kBind = "0 press 500 452\n1 release 500 452\n";
// Three taps in all, pressed at script frames 0, 5 and 12.
const char* kBindTwice = "# impatient taps\n0 press 500 452\n1 release 500 452\n5 press 500 452\n6 release 500 452\n"
                         "12 press 500 452\n13 release 500 452\n";
const char* kCancel = "0 press 780 452\n1 release 780 452\n";
const char* kPrivacy = "0 press 655 352\n1 release 655 352\n";

}  // namespace

class BindPhoneTest : public AccountFixture {
protected:
    // Opens the popup over a fresh window sprite. The sprite is added to the view first, because
    // the popup takes over its place there. Tests read the closed counter to see whether the popup
    // called its opener back.
    std::shared_ptr<View_BindPhone> open() {
        auto spr = account::sprite("SWF_Default", "spr_账号");
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(spr);
        view().addChild(spr);
        auto popup = View_BindPhone::create(spr, pf::Value(pf::Fn::make([this] { ++closed; })));
        step(2);
        return popup;
    }
    // Without a text field the result is an empty string, so a comparison fails instead of
    // crashing.
    std::string buttonText(View_BindPhone& popup) const { return popup.showText ? popup.showText->text() : ""; }
    std::vector<pf::Value> phoneRequests() const { return requests(View_BindPhone::kCommand); }
    void dismissAlert() {
        // The extra frames after the answer let the alert finish before the next tap.
        answerAlert();
        step(2);
    }
    int closed = 0;
};

TEST_F(BindPhoneTest, numbersAreCheckedBeforeAnythingIsSent) {
    login();
    auto popup = open();
    EXPECT_EQ(popup->parent(), &view()) << "the popup takes the window's place";
    EXPECT_EQ(popup->sprView->parent(), popup.get());

    // A valid number is entered while the tick is still off, so the agreement alone can be the
    // reason for the refusal.
    input("txi_phone")->setText(pf::Value("13800138000"));
    play(kGetCode, {}, 5);
    EXPECT_EQ(alertText(), "请先阅读并勾选同意隐私权限和用户协议");
    dismissAlert();

    play(kTick, {}, 2);
    EXPECT_TRUE(popup->showG);
    struct Case {
        const char* number;
        const char* alert;
    };
    // The first number has 10 digits and fails on length. The other two have 11 digits, so they
    // pass the length check and fail on their leading digits, 128 and 168.
    for (const Case c : {Case{"1380013800", "手机号长度不够"}, Case{"12800138000", "请输入正确的手机号码"},
                         Case{"16800138000", "请输入正确的手机号码"}}) {
        input("txi_phone")->setText(pf::Value(c.number));
        play(kGetCode, {}, 5);
        EXPECT_EQ(alertText(), c.alert) << c.number;
        dismissAlert();
    }
    play(kBind, {}, 5);
    EXPECT_EQ(alertText(), "") << "no code was asked for: the bind does nothing";
    // Covers the whole test so far: four taps on the code button and one on the bind button
    // reached the server with nothing.
    EXPECT_TRUE(phoneRequests().empty());

    play(kPrivacy, {}, 2);
    ASSERT_EQ(opened.size(), 1u);
    // Only the end of the address is compared, which keeps the test independent of the host in
    // front of it.
    EXPECT_TRUE(opened[0].ends_with("/ziver/agreement/vtne/privacy.html")) << opened[0];
}

TEST_F(BindPhoneTest, theCodeStartsTheCountdownAndOneBindIsSentWithTheCode) {
    login();
    int restarts = 0;
    Config::FunRestart = pf::Fn::make([&restarts] { ++restarts; });
    auto popup = open();
    play(kTick, {}, 2);
    // The spaces are deliberate: the request checked below must carry the bare 11 digits.
    input("txi_phone")->setText(pf::Value(" 138 0013 8000 "));
    pf::test::GameServer::Faults held;
    // With replies held, the request arrives but stays unanswered, so the busy state can be
    // inspected without a race against the reply.
    held.hold = true;
    server.setFaults(held);
    play(kGetCode);
    ASSERT_TRUE(waitFor([&] { return phoneRequests().size() == 1; }));
    EXPECT_TRUE(popup->busy);
    EXPECT_EQ(LoadingSmall::countNum, 1);
    // Another caller's busy indicator, shown while the code request runs.
    LoadingSmall::showF();
    // Holding is switched off before the release, so the waiting reply goes out and later ones are
    // not held back.
    server.setFaults({});
    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return popup->countingDown() && !popup->busy; }));
    ASSERT_EQ(phoneRequests().size(), 1u);
    EXPECT_EQ(phoneRequests()[0].get("操作").toString(), "发送验证码");
    EXPECT_EQ(phoneRequests()[0].get("手机号").toString(), "13800138000");
    // Two indicators were up, the popup's and the test's; the reply takes away the popup's,
    // leaving 2 - 1 = 1.
    EXPECT_EQ(LoadingSmall::countNum, 1) << "the other caller's indicator stays";
    EXPECT_EQ(buttonText(*popup), "60秒后重新获取");
    // Removes the test's own indicator, so that the count of 0 expected after the bind is
    // meaningful.
    LoadingSmall::removeF(1);

    // One tick a second of the frame loop.
    step(Config::playSpeedTrue + 1);
    // The step above ran one frame more than a second's worth, and the text has dropped by exactly
    // one, from 60 to 59.
    EXPECT_EQ(buttonText(*popup), "59秒后重新获取");
    play(kGetCode, {}, 5);
    EXPECT_EQ(phoneRequests().size(), 1u) << "the button is dead during the countdown";

    input("txi_code")->setText(pf::Value("12345"));
    play(kBind, {}, 5);
    EXPECT_EQ(alertText(), "验证码长度不够");
    dismissAlert();
    // Six characters with a letter in them: the length check passes and the digit check has to
    // catch it.
    input("txi_code")->setText(pf::Value("12a456"));
    play(kBind, {}, 5);
    EXPECT_EQ(alertText(), "验证码应为6位纯数字");
    dismissAlert();

    // The bind waits for its reply: further taps send nothing.
    server.setFaults(held);
    input("txi_code")->setText(pf::Value(peer.code()));
    play(kBindTwice, {}, 5);
    ASSERT_TRUE(waitFor([&] { return phoneRequests().size() == 2; }))
        << phoneRequests().size() << " " << alertText() << " busy " << popup->busy;
    // Gives surplus requests time to reach the server before the second count; checking at once
    // could miss them.
    step(10);
    EXPECT_EQ(phoneRequests().size(), 2u) << "one bind, not three";
    EXPECT_TRUE(popup->busy);
    server.setFaults({});
    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return popup->isBind; }));
    // Index 0 is the code request from the start of the test, so the bind is index 1.
    const pf::Value bind = phoneRequests()[1];
    EXPECT_EQ(bind.get("操作").toString(), "绑定手机");
    EXPECT_EQ(bind.get("手机号").toString(), "13800138000");
    EXPECT_EQ(bind.get("验证码").toString(), peer.code());
    EXPECT_EQ(LoadingSmall::countNum, 0) << "the bind shows no indicator and takes none away";
    step(5);
    EXPECT_EQ(alertText(), "你已成功绑定手机13800138000");
    EXPECT_FALSE(input("txi_code")->visible());
    EXPECT_FALSE(popup->countingDown());
    EXPECT_EQ(buttonText(*popup), View_BindPhone::kBoundText);
    dismissAlert();
    // The restart is counted after the alert has been dismissed, through the FunRestart callback
    // set at the top.
    EXPECT_EQ(restarts, 1) << "the alert's OK restarts the app";
}

TEST_F(BindPhoneTest, aRefusedCodeRequestStillCountsDownAndTheButtonWorksAfterSixtyTicks) {
    login();
    // Replaces the server's answer to the phone command with a refusal that carries its own
    // reason, which must show up in the alert.
    server.answer(View_BindPhone::kCommand, R"({"结果": false, "失败原因": "发送太频繁"})");
    auto popup = open();
    play(kTick, {}, 2);
    input("txi_phone")->setText(pf::Value("15900000000"));
    play(kGetCode);
    ASSERT_TRUE(waitFor([&] { return popup->countingDown() && !popup->busy; }));
    step(5);
    EXPECT_EQ(alertText(), "发送太频繁");
    dismissAlert();
    // Each tick is given a second's frames plus one, the same allowance as in the single-tick
    // check, multiplied by the full countdown.
    step(View_BindPhone::kCountdown * (Config::playSpeedTrue + 1));
    EXPECT_FALSE(popup->countingDown());
    EXPECT_EQ(buttonText(*popup), "发送验证码");
    // The counter is back at its starting value, so the next request can begin a full countdown.
    EXPECT_EQ(popup->second, View_BindPhone::kCountdown);
    play(kGetCode, {}, 5);
    EXPECT_TRUE(waitFor([&] { return phoneRequests().size() == 2; })) << "the button works again";
}

TEST_F(BindPhoneTest, cancellationNeedsABoundAccountAndTheCallNeedsTheConsent) {
    login();
    ASSERT_TRUE(AccountSettings::setServicePhone("4008001234"));
    int homes = 0;
    // Stands in for the hall: it counts the calls and returns an empty sprite as the home screen.
    HallScreens::home = [&homes] {
        ++homes;
        return pf::Value(std::static_pointer_cast<pf::Host>(std::make_shared<pf::gpu::Sprite>()));
    };
    auto never = open();
    play(kCancel, {}, 5);
    EXPECT_EQ(alertText(), "\n您还没有注册，没有可注销的信息");
    dismissAlert();
    // The first popup is destroyed before another is opened, because input() returns the first
    // live field with a given name.
    never->destroyF();

    // The push turns the account into a bound one; the wait ends once the player object itself
    // shows the number.
    pushPlayer(R"({"phone": "13800138000", "customData": {"phone": "13800138000"}})",
               [] { return PlayerMain::getPlayer().Phone == "13800138000"; });
    auto bound = open();
    EXPECT_TRUE(bound->isBind);
    EXPECT_EQ(input("txi_phone")->text(), "13800138000");
    EXPECT_FALSE(input("txi_phone")->ST->editable());
    play(kCancel, {}, 2);
    EXPECT_TRUE(bound->destroyed());
    // The counter covers both popups: neither destroying the first nor cancelling from the second
    // called the opener.
    EXPECT_EQ(closed, 0) << "the cancellation does not call the opener back";
    ASSERT_TRUE(Logout::current);
    auto page = Logout::current->page().asHost<pf::classic::DisplayObjectContainer>();
    ASSERT_TRUE(page);
    auto click = [&](const char* name) {
        // The page belongs to the classic display list, so clicks are dispatched straight to the
        // named child instead of being replayed as GPU touches.
        page->getChildByName(name)->dispatchEventWith(pf::classic::MouseEvent::kClick);
    };
    auto frame = [&](const char* name) {
        return dynamic_cast<pf::classic::MovieClip*>(page->getChildByName(name))->currentFrame();
    };
    click("goPhone");
    EXPECT_TRUE(opened.empty()) << "no consent, no call";
    click("buttonConfirm");
    // Frame 2 shows the consent as given on both buttons; a further click returns the call button
    // to frame 1.
    EXPECT_EQ(frame("buttonConfirm"), 2);
    EXPECT_EQ(frame("goPhone"), 2);
    click("goPhone");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "tel:4008001234");
    click("buttonConfirm");
    EXPECT_EQ(frame("goPhone"), 1);
    click("goPhone");
    EXPECT_EQ(opened.size(), 1u) << "the second click took the consent back";
    click("buttonExit");
    EXPECT_EQ(homes, 1);
    EXPECT_FALSE(Logout::current);
    EXPECT_FALSE(page->parent());
}

TEST_F(BindPhoneTest, aBoundAccountClosesOnTheBindButton) {
    // The phone is already in the login record, so the popup opens in its bound state without a
    // later push.
    login(R"({"uid": 4321, "nick": "小明", "phone": "13900000000", "customData": {"phone": "13900000000"}})");
    auto popup = open();
    EXPECT_EQ(buttonText(*popup), View_BindPhone::kBoundText);
    EXPECT_FALSE(input("txi_code")->visible());
    play(kBind, {}, 2);
    // Here the bind button acts as a close button: the opener is called back once, in contrast to
    // the cancellation path, and no phone request is sent.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(popup->destroyed());
    EXPECT_TRUE(phoneRequests().empty());
}
