// The message board against the message host on a local HTTP server, by
// recorded touch scripts: the list with replies stacked under their message,
// "?" and "0" for what a record lacks, the compose panel sliding in and out
// (every button dead meanwhile), a message cut to 50 characters and sent as
// a query value that no text can rewrite, the host's refusal shown as plain
// text, the profile popup for a player without a nickname, and the rule that
// account data goes over https only (plain http to loopback alone).
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "account/AccountSettings.h"
#include "hall/HallSettings.h"
#include "account/View_HeadSelect.h"
#include "account/View_messageSend.h"
#include "core/MySceneManager.h"
#include "hall/HallScreens.h"
#include "core/tools/Utf16.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Json.h"
#include "ui/MySlideMC_defaultOne.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"

namespace {

using pf::Value;

// "spr_View": "btn_con" at (540, 560) 200 × 64, "btn_exit" at (30, 20);
// the panel at (140, 320): "btn_提交" at (420, 530), "btn_取消" at (680, 530), 180 × 64.
const char* kWriteThenExitMidSlide = "# write; the exit during the slide does nothing\n0 press 640 592\n1 release 640 592\n"
                                     "4 mark sliding\n5 press 120 52\n6 release 120 52\n30 mark open\n";
// The press is the middle of the button: 420 + 90 = 510 and 530 + 32 = 562. The button positions
// are therefore stage points already, with no panel offset to add.
const char* kSubmit = "0 press 510 562\n1 release 510 562\n";
// The mark 30 frames on gives a closing slide time to end before the callback checks the result.
// At x 770 the press also misses "btn_con", which spans x 540 to 740, so it cannot reopen a panel
// that is already closed.
const char* kCancel = "0 press 770 562\n1 release 770 562\n30 mark closed\n";
// No mark here: callers pass a tail instead, 30 frames to let the panel slide in, or 5 where an
// alert is expected in its place.
const char* kWrite = "0 press 640 592\n1 release 640 592\n";
// The profile popup's "btn_exit" at (900, 84), 120 × 56.
const char* kProfileExit = "0 press 960 112\n1 release 960 112\n";

// The id doubles as the minute, so keep it to one digit: 1 gives "10:01", while 10 would give
// "10:010". Sender, likes and replies are left out on purpose; a test adds those it needs.
Value record(int id, const std::string& text) {
    return Value::object({{"id", Value(id)}, {"time", Value("10:0" + std::to_string(id))}, {"内容", Value(text)}});
}

}  // namespace

class MessageBoardTest : public AccountFixture {
protected:
    // Makes the board the current scene and returns its script once the list has been dealt with.
    // `requests` is the number of requests the server must have seen by then; pass 0 when no host
    // is set, or the wait would fail.
    std::shared_ptr<MessageSend_Script> open(std::size_t requests = 1) {
        MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(View_messageSend::create())));
        auto host = std::dynamic_pointer_cast<View_messageSend>(MySceneManager::Scene().asHost());
        EXPECT_TRUE(host);
        auto board = host ? host->board() : nullptr;
        EXPECT_TRUE(board);
        EXPECT_TRUE(stepUntil([&] { return board && board->ready; }, 120));
        if (requests > 0) {
            EXPECT_TRUE(http.waitForRequests(runtime, requests));
        }
        // A request reaching the server does not mean its answer has been handled, so the wait
        // goes on until the board is no longer busy.
        EXPECT_TRUE(waitFor([&] { return board && !board->busy; }));
        step(2);
        return board;
    }
    // Needs at least one request made before, since back() on an empty list is undefined. The list
    // is held in a local because `target` refers into it.
    Value lastQuery() const {
        const auto all = http.requests();
        const std::string& target = all.back().target;
        return pf::test::AccountPeer::decodeQuery(target.substr(target.find('?') + 1));
    }
    // A missing field and an empty one both read as "", so expecting "" does not prove that the
    // field exists.
    static std::string text(MySlideMC_defaultOne& one, const std::string& name) {
        return one.ac->getText(name).value_or("");
    }
};

TEST_F(MessageBoardTest, theListShowsMessagesWithTheirRepliesStackedUnder) {
    login();
    Value plain = record(1, "没有来源的留言");
    Value answered = record(2, "有回复的留言");
    answered.set("点赞", Value(5));
    answered.set("来源", Value::object({{"id", Value(77)}, {"nick", Value("红红")}, {"age", Value(6)}}));
    // The second reply has no sender, so stacking is also tried with an incomplete record.
    answered.set("回复", Value::array({Value::object({{"内容", Value("谢谢")}, {"来源", Value::object({{"id", Value(0)}, {"nick", Value("老师")}})}}),
                                      Value::object({{"内容", Value("加油")}})}));
    // Added as 1 then 2, but expected on screen as 2 then 1.
    peer.addMessage(plain);
    peer.addMessage(answered);
    auto board = open();
    const Value query = lastQuery();
    EXPECT_EQ(query.get("操作").toString(), "查看留言");
    EXPECT_EQ(query.get("num").toString(), "30");
    EXPECT_EQ(query.get("项目").toString(), "Ziver拼音");
    // The player travels as JSON text inside one query value, so it is parsed a second time after
    // the query is decoded.
    EXPECT_EQ(pf::Json::parseOrNull(query.get("user").toString()).get("uid"), Value(4321));

    ASSERT_EQ(board->Arr_one.size(), 2u);
    auto& first = *board->Arr_one[0];
    auto& second = *board->Arr_one[1];
    EXPECT_EQ(first.getValue("id"), Value(2)) << "in the order of the reply";
    EXPECT_EQ(text(first, "tx_message"), "有回复的留言");
    EXPECT_EQ(text(first, "tx_nick"), "红红");
    EXPECT_EQ(text(first, "tx_id"), "77");
    EXPECT_EQ(text(first, "tx_age"), "6");
    EXPECT_EQ(text(first, "tx_like"), "5");
    EXPECT_EQ(text(second, "tx_id"), "?");
    EXPECT_EQ(text(second, "tx_nick"), "?");
    EXPECT_EQ(text(second, "tx_like"), "0");
    EXPECT_EQ(second.realH, static_cast<int>(second.height()) + 10);
    // With a drawn height of h, the row without replies takes h + 10, and this one h + 10 + 260 +
    // 20 = h + 290.
    EXPECT_EQ(first.realH, second.realH + 2 * 130 + 20) << "two replies add 290 to the drawn height + 10";
    const Value replies = first.getValue("child");
    ASSERT_EQ(replies.length(), 2u);
    auto reply = replies.at(0).asHost<MySlideMC_defaultOne>();
    EXPECT_EQ(text(*reply, "tx_nick"), "老师");
    EXPECT_EQ(text(*reply, "tx_id"), "") << "an id of 0 shows nothing";
    EXPECT_DOUBLE_EQ(replies.at(1).asHost<MySlideMC_defaultOne>()->y(), reply->y() + 130);
    EXPECT_LT(first.y(), second.y());
    // realH is the distance to the next row, so a wrong value would make rows overlap or leave
    // gaps.
    EXPECT_DOUBLE_EQ(second.y() - first.y(), first.realH);
}

TEST_F(MessageBoardTest, aMessageIsCutToFiftyCharactersAndSentAsOneValue) {
    login();
    auto board = open();
    EXPECT_TRUE(board->Arr_one.empty()) << "the empty list";
    play(kWriteThenExitMidSlide, [&](const std::string& mark) {
        if (mark == "sliding") {
            EXPECT_TRUE(board->busy);
        }
        if (mark == "open") {
            EXPECT_TRUE(board->sprSend->visible());
            EXPECT_FALSE(board->sprCon->visible());
            EXPECT_DOUBLE_EQ(board->sprSend->y(), board->ySend);
        }
    }, 5);
    EXPECT_TRUE(std::dynamic_pointer_cast<View_messageSend>(MySceneManager::Scene().asHost()))
        << "the exit during the slide was ignored";
    EXPECT_EQ(board->acSend->getText("tx_nick"), "小明");

    // 80 characters, with what would rewrite a query spliced as text.
    std::string message = "我&操作=查看留言&user=x<b>";
    while (Utf16::fromUtf8(message).size() < 80) message += "好";
    input("txi_message")->setText(Value(message));
    play(kSubmit);
    // The first request was the list query of open(), the second is the message.
    ASSERT_TRUE(http.waitForRequests(runtime, 2));
    const Value query = lastQuery();
    EXPECT_EQ(query.get("操作").toString(), "发送留言");
    const std::string sent = query.get("内容").toString();
    // The limit counts UTF-16 units, not bytes: a Chinese character is one unit but three bytes in
    // UTF-8, so size() on the string itself would give a larger number.
    EXPECT_EQ(Utf16::fromUtf8(sent).size(), 50u);
    // The prefix must match byte for byte, which also shows that "&", "=" and "<b>" arrived inside
    // the value instead of starting new pairs.
    EXPECT_TRUE(message.starts_with(sent));
    EXPECT_EQ(pf::Json::parseOrNull(query.get("user").toString()).get("nick").toString(), "小明");
    ASSERT_EQ(peer.waiting().size(), 1u);
    EXPECT_EQ(peer.waiting()[0].get("内容").toString(), sent);
    ASSERT_TRUE(waitFor([] { return !alertText().empty(); }));
    EXPECT_EQ(alertText(), MessageSend_Script::kSent);
    answerAlert();
    play(kCancel, [&](const std::string&) {
        EXPECT_FALSE(board->sprSend->visible()) << "the alert's OK closed the panel";
        EXPECT_TRUE(board->sprCon->visible());
        EXPECT_FALSE(board->busy);
    });
    EXPECT_EQ(http.requestCount(), 2u) << "the list is not reloaded";
    // Only the sent copy is cut; the field keeps all 80 characters.
    EXPECT_EQ(input("txi_message")->text(), message);
}

TEST_F(MessageBoardTest, aRefusalIsShownAsPlainTextAndThePanelStaysForAnotherTry) {
    login();
    http.handle("/game", [](const pf::test::HttpTestServer::Request& r) {
        pf::test::HttpTestServer::Response response;
        // The escaped bytes are "发送" in UTF-8, the start of the send operation's name. Only
        // sending is refused; the list query gets an empty list, so the board opens normally.
        response.body = r.target.find("%E5%8F%91%E9%80%81") != std::string::npos ? "<b>请文明留言</b>" : "[]";
        return response;
    });
    auto board = open();
    play(kWrite, {}, 30);
    input("txi_message")->setText(Value("坏话"));
    play(kSubmit);
    ASSERT_TRUE(waitFor([] { return !alertText().empty(); }));
    // The angle brackets must arrive escaped, so the host's markup is displayed as characters and
    // not applied.
    EXPECT_EQ(alertText(), "&lt;b&gt;请文明留言&lt;/b&gt;");
    EXPECT_FALSE(board->busy);
    EXPECT_TRUE(board->sprSend->visible());
    EXPECT_EQ(input("txi_message")->text(), "坏话");
}

TEST_F(MessageBoardTest, aPlayerWithoutANicknameIsAskedForOneFirst) {
    login(R"({"uid": 4321, "head": "1"})");
    auto board = open();
    play(kWrite, {}, 5);
    EXPECT_EQ(alertText(), MessageSend_Script::kNoName);
    // The board stays busy from the question until the profile popup is closed, which keeps its
    // buttons dead underneath.
    EXPECT_TRUE(board->busy);
    answerAlert();
    ASSERT_TRUE(board->profile);
    EXPECT_EQ(board->profile->parent(), board->owner().asHost<pf::gpu::DisplayObjectContainer>().get());
    // A new player record holds "" as its nickname: wait for the name itself.
    pushPlayer(R"({"nick": "新名字"})", [] { return PlayerMain::getPlayer().Nick == "新名字"; });
    play(kProfileExit, {}, 5);
    EXPECT_FALSE(board->profile);
    EXPECT_FALSE(board->busy);
    // The name was pushed while the popup was open, so the panel has to show the new record, not
    // the one from login.
    EXPECT_EQ(board->acSend->getText("tx_nick"), "新名字");
}

TEST_F(MessageBoardTest, accountDataGoesOverHttpsOnlyAndPlainHttpOnlyToLoopback) {
    struct Case {
        const char* host;
        bool taken;
        const char* address;
    };
    for (const Case c : {Case{"msg.example.cn", true, "https://msg.example.cn:43001/game?"},
                         Case{"https://msg.example.cn", true, "https://msg.example.cn:43001/game?"},
                         Case{"http://msg.example.cn", false, ""},
                         Case{"127.0.0.1", true, "http://127.0.0.1:43001/game?"},
                         Case{"http://localhost", true, "http://localhost:43001/game?"},
                         Case{"msg.example.cn/path?x", false, ""}}) {
        // Each case starts from the defaults, so a refused host must leave the address empty and
        // cannot pass on the address of the case before.
        HallSettings::restoreDefaults();
        EXPECT_EQ(HallSettings::setMessageHost(c.host), c.taken) << c.host;
        EXPECT_EQ(HallSettings::messageAddress(), c.address) << c.host;
    }
    // A private network address is not loopback, so plain http is refused there too.
    EXPECT_FALSE(HallSettings::isAccountAddress("http://10.0.0.2:43001/game?"));
    EXPECT_TRUE(HallSettings::isAccountAddress("http://127.0.0.1:43001/game?"));

    // Without a host nothing is sent and the board stays usable.
    AccountSettings::restoreDefaults();
    login();
    // The last case was refused, so there is still no message address and no request to wait for.
    auto board = open(0);
    EXPECT_EQ(http.requestCount(), 0u);
    EXPECT_FALSE(board->busy);
    play(kWrite, {}, 30);
    EXPECT_TRUE(board->sprSend->visible());
}
