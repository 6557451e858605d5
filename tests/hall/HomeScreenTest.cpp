// The home screen of the content pack: every named tap reported with
// command 106 before it acts, the carousel's rotations and the taps they
// swallow, the place kept across home screens, the subject that opens its
// course map, and the hall music started once.
#include <gtest/gtest.h>

#include "HallFixture.h"
#include "bundle/swf/SwfMovieClip.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/HallScenes.h"
#include "hall/HallScreens.h"
#include "hall/HallSettings.h"
#include "hall/View_Home.h"
#include "net/MgsSocket.h"
#include "net/PlayerMain.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"
#include "ui/AlertSmall.h"

namespace {

using pf::Value;

class HomeScreenTest : public HallFixture {
protected:
    void SetUp() override {
        HallFixture::SetUp();
        std::optional<bool> opened;
        MgsSocket::getInstance().Fun_connect = pf::Fn::make([&opened](bool ok) { opened = ok; });
        MgsSocket::getInstance().connectF(server.host(), server.port());
        ASSERT_TRUE(waitFor([&] { return opened.has_value(); }));
        View_Home::isTmp = true;
    }
    void open() {
        home = View_Home::create();
        MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(home)));
        step(2);
    }
    std::shared_ptr<pf::gpu::DisplayObject> child(const std::string& name) {
        return home->sprView()->getChildByName(name);
    }
    int previewFrame(const char* name) {
        auto clip = std::dynamic_pointer_cast<SwfMovieClip>(child(name));
        return clip ? clip->currentFrame() : -1;
    }
    // Buttons reported with 106, in order.
    std::vector<std::string> reported() {
        std::vector<std::string> out;
        for (const Value& body : requests(106)) {
            EXPECT_EQ(body.get("操作").toString(), "界面统计");
            out.push_back(body.get("按钮").toString());
        }
        return out;
    }
    bool reportedCount(std::size_t n) {
        return waitFor([&] { return requests(106).size() >= n; });
    }
    std::shared_ptr<View_Home> home;
};

TEST_F(HomeScreenTest, everyNamedTapIsReportedOnceWithCommand106HandledOrNot) {
    open();
    const std::vector<std::string> names = {"我的班级", "tx_nick", "客服"};
    for (const std::string& name : names) tapChild(child(name));
    ASSERT_TRUE(reportedCount(names.size()));
    step(5);
    EXPECT_EQ(reported(), names);
    EXPECT_FALSE(home->busy());
    EXPECT_EQ(sceneName(), "View_Home");
}

// "我的班级" opens nothing yet: a toast tells the child so.
TEST_F(HomeScreenTest, myClassTellsThatClassesAreNotOpenYet) {
    open();
    tapChild(child("我的班级"));
    step(2);
    ASSERT_TRUE(AlertSmall::NowMC) << "a toast shows";
    EXPECT_EQ(AlertSmall::NowMC->INFO, View_Home::kClassSoon);
    EXPECT_FALSE(home->busy());
    AlertSmall::restoreDefaults();
}

// The popups over the home screen: the service and report windows leave the
// screen taking taps, the exit confirmation and the account popups keep it
// busy until they close; with any of them open the screen does not stand
// bare (an announcement gives way).
TEST_F(HomeScreenTest, thePopupsOpenOverTheScreenAndGiveItBackWhenTheyClose) {
    HallSettings::filingNumber = "京ICP备12345678号";
    Value profileClose;
    classes->add("View_HeadSelect").factory([&profileClose](std::span<const Value> args) {
        profileClose = args.empty() ? Value() : args[0];
        return Value(std::static_pointer_cast<pf::Host>(std::make_shared<pf::gpu::Sprite>()));
    });
    std::shared_ptr<pf::gpu::DisplayObjectContainer> bound;
    Value bindEnd;
    HallScreens::bindPhone = [&](const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr, const Value& onEnd) {
        bound = spr;
        bindEnd = onEnd;
    };
    open();
    // The window on top of the screen (a window may wrap its sprite).
    auto top = [this] {
        auto* view = home->sprView().get();
        auto window = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(view->getChildAt(view->numChildren() - 1));
        while (window && window->numChildren() == 1)
            window = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(window->getChildAt(0));
        return window;
    };
    struct Case {
        const char* tap;
        const char* closeWith;
        bool busy;
    } cases[] = {{"客服", "btn_exit", false}, {"举报", "btn_exit", false}, {"退出", "btn_取消", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        const int children = home->sprView()->numChildren();
        tapChild(child(c.tap));
        step(2);
        ASSERT_EQ(home->sprView()->numChildren(), children + 1);
        auto window = top();
        ASSERT_TRUE(window && window->getChildByName(c.closeWith));
        EXPECT_EQ(home->busy(), c.busy);
        EXPECT_FALSE(home->standsBare()) << "a window stands over it, busy or not";
        if (std::string(c.tap) == "客服") {
            auto number = std::dynamic_pointer_cast<pf::gpu::TextField>(window->getChildByName("tx_备案号"));
            ASSERT_TRUE(number);
            EXPECT_EQ(number->text(), "备案号：京ICP备12345678号");
        }
        tapChild(window->getChildByName(c.closeWith));
        step(2);
        EXPECT_EQ(home->sprView()->numChildren(), children);
        EXPECT_FALSE(home->busy());
        EXPECT_TRUE(HallScenes::standsBare(MySceneManager::Scene()));
    }
    // Account settings: the phone-binding popup on "spr_账号" over the screen.
    tapChild(child("账号设置"));
    step(2);
    ASSERT_TRUE(bound && bound->getChildByName("txi_phone"));
    EXPECT_EQ(bound->parent(), home->sprView().get());
    EXPECT_TRUE(home->busy());
    EXPECT_FALSE(home->standsBare());
    bindEnd.call({});
    EXPECT_FALSE(home->busy());
    bound->removeFromParent();
    // The profile popup, a child of the screen; closing it gives the screen back.
    // The avatar itself (the group's bounds reach under the texts beside it).
    const pf::gpu::Rectangle head = child("combo_head")->getBounds(nullptr);
    tap(static_cast<int>(head.x + 30), static_cast<int>(head.y + 30));
    step(4);
    ASSERT_TRUE(profileClose.isFunction());
    EXPECT_TRUE(home->busy());
    EXPECT_FALSE(home->standsBare());
    profileClose.call({});
    EXPECT_FALSE(home->busy());
    EXPECT_TRUE(home->standsBare());
    HallScreens::bindPhone = nullptr;
}

TEST_F(HomeScreenTest, rotatingWrapsThePlacesAndPreviewsBothWays) {
    struct Case {
        int from;
        const char* tap;
        int to;
        const char* centre;
        int preFrame, nextFrame;  // frame = place - 1
    };
    for (const Case c : {Case{1, "nextMap", 3, "拼音", 1, 0}, Case{3, "preMap", 1, "国学", 2, 1},
                         Case{2, "nextMap", 1, "国学", 2, 1}}) {
        SCOPED_TRACE(c.tap + std::to_string(c.from));
        View_Home::nowIndex = c.from;
        open();
        const std::size_t before = requests(106).size();
        tapChild(child(c.tap));
        EXPECT_TRUE(home->busy());
        // A second tap during the rotation is swallowed, unreported.
        tapChild(child("我的班级"));
        ASSERT_TRUE(reportedCount(before + 1));
        ASSERT_TRUE(runUntil([this] { return !home->busy(); }, 40));
        EXPECT_EQ(View_Home::nowIndex, c.to);
        EXPECT_EQ(home->nowMap()->name(), c.centre);
        EXPECT_EQ(previewFrame("Pre"), c.preFrame);
        EXPECT_EQ(previewFrame("Next"), c.nextFrame);
        EXPECT_TRUE(child("Pre")->visible());
        EXPECT_EQ(child("bg"), home->sprView()->getChildByName("bg"));
        EXPECT_FALSE(home->sprView()->getChildByName("oldBg"));
        // Reports keep their order: the next one is the tap after the rotation.
        tapChild(child("客服"));
        ASSERT_TRUE(reportedCount(before + 2));
        EXPECT_EQ(reported().back(), "客服") << "the swallowed tap was reported";
    }
}

TEST_F(HomeScreenTest, theCentreSubjectSurvivesLeavingAndOpensItsMapWithTheFade) {
    View_Home::nowIndex = 2;
    open();
    tapChild(child("preMap"));
    ASSERT_TRUE(runUntil([this] { return !home->busy(); }, 40));
    ASSERT_EQ(home->nowMap()->name(), "拼音");

    home.reset();
    open();
    ASSERT_EQ(home->nowMap()->name(), "拼音");
    tapChild(home->nowMap());
    EXPECT_TRUE(home->busy());
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_Map"; }, 40));
    EXPECT_EQ(sceneArgument(), "拼音");
    ASSERT_TRUE(reportedCount(2));
    EXPECT_EQ(reported().back(), "拼音");
}

TEST_F(HomeScreenTest, thePlayerShowsAndTheHallMusicStartsOnce) {
    PlayerMain::getPlayer().Nick = "小明";
    PlayerMain::getPlayer().ID = 1234;
    PlayerMain::getPlayer().head = "2";
    open();
    auto nick = std::dynamic_pointer_cast<pf::gpu::TextField>(child("tx_nick"));
    auto id = std::dynamic_pointer_cast<pf::gpu::TextField>(child("tx_id"));
    ASSERT_TRUE(nick && id);
    EXPECT_EQ(nick->text(), "小明");
    EXPECT_EQ(id->text(), "ID:1234");
    EXPECT_TRUE(View_Home::hasBGM());
    // The ticker's panel and the message-board entry stay hidden.
    EXPECT_FALSE(child("留言")->visible());
    View_Home::stopBGM();
    EXPECT_FALSE(View_Home::hasBGM());
}

}  // namespace
