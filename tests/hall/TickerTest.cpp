// The message ticker on the virtual clock: two lines stand for five ticks
// (every 31 frames), a third comes in and all scroll one line height in one
// second; the place in the list carries on; and the list is asked of the
// message host when the app has none, without the player's account.
#include <gtest/gtest.h>

#include "HallFixture.h"
#include "bundle/source/MySourceManager.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "hall/HallSettings.h"
#include "hall/Hall_chart.h"
#include "hall/chart_one.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "platform/dyn/Json.h"
#include "support/HttpTestServer.h"

namespace {

using pf::Value;

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

class TickerTest : public HallFixture {
protected:
    void open() {
        panel = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
            MySourceManager::getInstance().getSprFromSwf("SWF_HallTmp", "spr_聊天"));
        ASSERT_TRUE(panel);
        view().addChild(panel);
        chart = Hall_chart::create(panel);
    }
    void TearDown() override {
        if (chart) chart->destroyF();
        chart = nullptr;
        HallFixture::TearDown();
    }
    static void messages(const std::string& json) { SData_Chat::getInstance().Arr = pf::Json::parseOrNull(json); }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& line : chart->lines()) out.push_back(line->nameText() + line->infoText());
        return out;
    }
    std::shared_ptr<pf::gpu::DisplayObjectContainer> panel;
    std::shared_ptr<Hall_chart> chart;
};

constexpr const char* kThree =
    R"([{"来源": {"nick": "A"}, "内容": "a"}, {"来源": {"nick": "B"}, "内容": "b"}, {"来源": {"nick": "C"}, "内容": "c"}])";

TEST_F(TickerTest, twoLinesStandFiveTicksThenThreeScrollOneLineInOneSecond) {
    messages(kThree);
    open();
    const double y0 = chart->firstY(), mid = chart->lineHeight();
    ASSERT_GT(mid, 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A:a", "B:b"}));
    EXPECT_TRUE(chart->isCounting());
    // The fifth tick comes on the 5 * 31st frame.
    step(5 * 31 - 1);
    EXPECT_FALSE(chart->isMoving());
    step(1);
    ASSERT_TRUE(chart->isMoving());
    EXPECT_EQ(shown(), (std::vector<std::string>{"A:a", "B:b", "C:c"}));
    step(29);
    EXPECT_EQ(chart->lines().size(), 3u);
    step(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"B:b", "C:c"}));
    EXPECT_DOUBLE_EQ(chart->lines()[0]->y(), y0);
    EXPECT_DOUBLE_EQ(chart->lines()[1]->y(), y0 + mid);
    EXPECT_EQ(Hall_chart::index, 1);
    EXPECT_TRUE(chart->isCounting());

    // A new message while the lines stand changes nothing at once.
    MainManager::getInstence().MEM->dispatchF(Hall_chart::kNewMessageEvent);
    step(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"B:b", "C:c"}));

    // The next ticker goes on where this one stopped.
    chart->destroyF();
    open();
    EXPECT_EQ(shown(), (std::vector<std::string>{"B:b", "C:c"}));
}

TEST_F(TickerTest, aListOfOneShowsItOnBothLinesEveryCycle) {
    messages(R"([{"来源": {"nick": "A"}, "内容": "a"}])");
    open();
    EXPECT_EQ(shown(), (std::vector<std::string>{"A:a", "A:a"}));
    step(5 * 31 + 30);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A:a", "A:a"}));
    EXPECT_EQ(Hall_chart::index, 0);
}

TEST_F(TickerTest, withoutAListItAsksTheMessageHostAndShowsWhatComes) {
    pf::test::HttpTestServer host;
    pf::test::HttpTestServer::Response list;
    list.body = kThree;
    host.route("/game", list);
    HallSettings::setMessageHost("127.0.0.1");
    HallSettings::messagePort = host.port();
    PlayerMain::getPlayer().ID = 77;
    PlayerMain::getPlayer().LoginName = "5150:4242";
    open();
    EXPECT_TRUE(chart->lines().empty());
    ASSERT_TRUE(runUntil([&] { return chart->lines().size() == 2; }, 300));
    EXPECT_EQ(shown(), (std::vector<std::string>{"A:a", "B:b"}));
    EXPECT_EQ(SData_Chat::getInstance().Arr.length(), 3u);

    ASSERT_EQ(host.requests().size(), 1u);
    const std::string target = host.requests()[0].target;
    ASSERT_EQ(target.rfind("/game?", 0), 0u);
    const Value query = pf::Json::parseOrNull(percentDecoded(target.substr(6)));
    EXPECT_EQ(query.get("操作").toString(), "查看留言");
    EXPECT_EQ(query.get("num").toInt32(), 30);
    EXPECT_EQ(query.get("user").get("uid").toInt32(), 77);
    EXPECT_FALSE(query.get("user").has("账号"));
    EXPECT_EQ(target.find("5150"), std::string::npos) << "the account went to the message host";
}

TEST_F(TickerTest, aReplyThatIsNoListLeavesItWaitingUntilANewMessage) {
    pf::test::HttpTestServer host;
    pf::test::HttpTestServer::Response notice;
    notice.body = "维护中";
    host.route("/game", notice);
    HallSettings::setMessageHost("127.0.0.1");
    HallSettings::messagePort = host.port();
    open();
    ASSERT_TRUE(host.waitForRequests(runtime, 1));
    runUntil([] { return false; }, 20);
    EXPECT_TRUE(chart->lines().empty());
    EXPECT_FALSE(chart->isCounting());

    messages(kThree);
    MainManager::getInstence().MEM->dispatchF(Hall_chart::kNewMessageEvent);
    step(2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A:a", "B:b"}));
}

}  // namespace
