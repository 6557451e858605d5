// The home screen of the content pack: every named tap reported with
// command 106 before it acts, the carousel's rotations and the taps they
// swallow, the place kept across home screens, the subject that opens its
// course map, and the hall music started once.
#include <gtest/gtest.h>

#include "HallFixture.h"
#include "bundle/swf/SwfMovieClip.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/View_Home.h"
#include "net/MgsSocket.h"
#include "net/PlayerMain.h"
#include "platform/gpu/TextField.h"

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
    const std::vector<std::string> names = {"客服", "我的班级", "举报", "tx_nick"};
    for (const std::string& name : names) tapChild(child(name));
    ASSERT_TRUE(reportedCount(names.size()));
    step(5);
    EXPECT_EQ(reported(), names);
    EXPECT_FALSE(home->busy());
    EXPECT_EQ(sceneName(), "View_Home");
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
