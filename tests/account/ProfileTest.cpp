// The profile popup by recorded touch scripts against the test game server:
// an avatar change is one command 107 and closes the popup, the current
// avatar sends nothing, a nickname change keeps the popup open and a refused
// one restores the field, the age is set once from the age list, and a
// player whose age is set never sees the age button.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "account/View_HeadSelect.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Fn.h"
#include "ui/LoadingSmall.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// Avatar k stands at (300 + 140 (k - 1), 180), 88 × 88.
const char* kTapAvatar2 = R"(# the second avatar
0 press 484 224
1 release 484 224
)";
const char* kTapAvatar1 = R"(# the player's own avatar
0 press 344 224
1 release 344 224
)";
// "btn_确认" at (740, 302), 140 × 64.
const char* kConfirmNick = R"(0 press 810 334
1 release 810 334
)";
// "btn_年龄" at (740, 392); the list's entries from (520, 160), 70 apart; age 3 is the third.
const char* kChooseAge3 = R"(# open the age list, pick 3
0 press 810 424
1 release 810 424
4 mark list
10 press 640 330
11 release 640 330
)";

}  // namespace

class ProfileTest : public AccountFixture {
protected:
    std::shared_ptr<View_HeadSelect> open() {
        auto popup = View_HeadSelect::create(pf::Value(pf::Fn::make([this] { ++closed; })));
        view().addChild(popup);
        step(2);
        return popup;
    }
    std::vector<pf::Value> profileRequests() const { return requests(View_HeadSelect::kCommand); }
    int closed = 0;
};

TEST_F(ProfileTest, anAvatarChangeIsOneCommandAndClosesThePopupOnce) {
    login();
    auto popup = open();
    ASSERT_TRUE(popup->mcOn && popup->mcOn->visible()) << "the marker stands on the player's avatar";
    EXPECT_EQ(popup->mcOn->x(), popup->sprView->getChildByName("head1")->x());

    play(kTapAvatar1, {}, 10);
    EXPECT_TRUE(profileRequests().empty()) << "the avatar the player has sends nothing";

    play(kTapAvatar2);
    ASSERT_TRUE(waitFor([&] { return closed > 0; }));
    const auto sent = profileRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get("操作").toString(), "修改头像");
    EXPECT_EQ(sent[0].get("头像"), pf::Value("2"));
    EXPECT_EQ(PlayerMain::getPlayer().head.value_or(""), "2") << "the server's push changed the record";
    EXPECT_TRUE(popup->destroyed());
    EXPECT_EQ(LoadingSmall::countNum, 0);
    step(20);
    EXPECT_EQ(closed, 1);
}

TEST_F(ProfileTest, aNicknameChangeKeepsThePopupAndARefusalRestoresTheField) {
    login();
    auto popup = open();
    auto nick = input("txi_nick");
    ASSERT_TRUE(nick);
    EXPECT_EQ(nick->text(), "小明");
    EXPECT_EQ(nick->ST->maxChars(), View_HeadSelect::kMaxNickLength);

    play(kConfirmNick, {}, 10);
    EXPECT_TRUE(profileRequests().empty()) << "the unchanged nickname sends nothing";

    nick->setText(pf::Value("大明"));
    play(kConfirmNick);
    ASSERT_TRUE(waitFor([&] { return PlayerMain::getPlayer().Nick.value_or("") == "大明" && !popup->busy; }));
    EXPECT_EQ(profileRequests().back().get("昵称").toString(), "大明");
    EXPECT_FALSE(popup->destroyed()) << "a nickname change leaves the popup open";

    nick->setText(pf::Value("这个名字实在太长"));
    play(kConfirmNick);
    ASSERT_TRUE(waitFor([&] { return !alertText().empty(); }));
    EXPECT_EQ(alertText(), "昵称不合适");
    EXPECT_EQ(nick->text(), "大明") << "the field shows the nickname the player has";
    EXPECT_EQ(closed, 0);
}

TEST_F(ProfileTest, theAgeIsSetOnceFromTheList) {
    login();
    auto popup = open();
    EXPECT_TRUE(popup->canChangeAge);
    play(kChooseAge3, [&](const std::string& mark) {
        if (mark != "list") return;
        EXPECT_TRUE(popup->ageListOpen());
        EXPECT_TRUE(input("txi_nick")->hideCount() > 0 || !input("txi_nick")->ST->visible())
            << "the native input hides under the list";
    });
    ASSERT_TRUE(waitFor([&] { return PlayerMain::getPlayer().age == 3 && !popup->busy; }));
    const auto sent = profileRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].get("年龄"), pf::Value(3));
    EXPECT_FALSE(popup->ageListOpen());
    EXPECT_FALSE(popup->canChangeAge);
    EXPECT_EQ(popup->ac->getText("tx_age"), "3");
    EXPECT_FALSE(popup->sprView->getChildByName("btn_年龄")->visible());

    // A later opening: the age stands and cannot be chosen again.
    popup->destroyF();
    auto again = open();
    EXPECT_FALSE(again->canChangeAge);
    EXPECT_FALSE(again->sprView->getChildByName("btn_年龄")->visible());
    EXPECT_EQ(again->ac->getText("tx_age"), "3");
    play(kChooseAge3, {}, 10);
    EXPECT_FALSE(again->ageListOpen());
    EXPECT_EQ(profileRequests().size(), 1u);
}

TEST_F(ProfileTest, aHeadIdThatIsNoBuiltInAvatarShowsNoMarker) {
    login(R"({"uid": 4321, "nick": "小明", "head": "http://x/y.png"})");
    auto popup = open();
    EXPECT_FALSE(popup->mcOn->visible());
}
