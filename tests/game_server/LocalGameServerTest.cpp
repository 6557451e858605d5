// The local game server from a content folder against the app's own client:
// login with the player and course-data pushes, lesson start and step
// completion (command 102) with the progress push, the HTTP side (error
// report, ping, a listed download) and one log line per request with
// every secret masked; the heartbeat is never answered back. Hostile
// clients (a burst past the open-file limit, one that never reads, huge
// messages) cost only their own connection.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "LocalGameServer.h"
#include "NetTestFixture.h"
#include "net/SData.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "support/TempDir.h"

namespace {

using pf::Fn;
using pf::Value;

// A command as a client sends it over the WebSocket: sequence, number, and
// the JSON body as a UTF string.
std::vector<std::uint8_t> wsCommand(std::uint16_t number, const std::string& json) {
    std::vector<std::uint8_t> m = {0, 0, 0, 1, static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number),
                                   static_cast<std::uint8_t>(json.size() >> 8), static_cast<std::uint8_t>(json.size())};
    m.insert(m.end(), json.begin(), json.end());
    return m;
}

// A raw WebSocket client on the test's thread, with a small receive buffer
// so that what it does not read piles up at the server.
struct RawClient {
    explicit RawClient(std::uint16_t port) : ws(io) {
        namespace asio = boost::asio;
        auto& socket = ws.next_layer();
        socket.open(asio::ip::tcp::v4());
        socket.set_option(asio::socket_base::receive_buffer_size(4096));
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        ws.handshake("127.0.0.1", "/websocket");
        ws.binary(true);
    }
    // False once the server has closed the connection.
    bool send(const std::vector<std::uint8_t>& message) {
        boost::system::error_code ec;
        ws.write(boost::asio::buffer(message), ec);
        return !ec;
    }
    boost::asio::io_context io;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws;
};

// The lowest descriptor number the process may open next: with the open-file
// limit lowered to it, no file can be opened.
rlim_t lowestFreeDescriptor() {
    const int free = ::dup(0);
    ::close(free);
    return static_cast<rlim_t>(free);
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LocalGameServerTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        const std::filesystem::path source = PF_CONTENT_SOURCE;
        content.write("course.json", readFile(source / "course.json"));
        content.write("player.json", readFile(source / "player.json"));
        content.write("news.json", R"({"登录公告": "今天学习单韵母"})");
        content.write("resources.json", R"([{"id":"tips","type":"txt","version":2,"group":0,"file":"tips.txt"}])");
        content.write("files/tips.txt", "多喝水");
        for (const char* table : {"guaiwuNPCbiao", "renwushujubiao", "jinengbiao"})
            content.write(std::string("tables/") + table + ".json",
                          readFile(source / "fight" / "tables" / (std::string(table) + ".json")));
        ASSERT_NO_FATAL_FAILURE(openServer());
        NetMessageModel::getInstance();
        NetMessageModel::Dic->name = "正式";
        NetMessageModel::Dic->ip = "127.0.0.1";
        NetMessageModel::Dic->port_ws = server->wsPort();
        NetMessageModel::Dic->port_http = server->httpPort();
    }
    void TearDown() override {
        SData::onRestart();
        NetTestFixture::TearDown();
        server.reset();
    }

    // A server of the content folder whose log lines the test keeps (its
    // saved JSON in `keepFile` when given).
    void openServer(const std::filesystem::path& keepFile = {}) {
        std::string error;
        server = LocalGameServer::open(
            content.path(),
            [this](const std::string& line) {
                std::lock_guard lock(logMutex);
                log.push_back(line);
            },
            error, false, keepFile);
        ASSERT_TRUE(server) << error;
    }

    std::vector<std::string> logLines() {
        std::lock_guard lock(logMutex);
        return log;
    }
    bool serverLogged(std::string_view part) {
        for (const auto& line : logLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Logs in with a password and waits for the result and both pushes.
    void login() {
        channel().addCmdListener(101, Fn::make([this](const Value& v) { players.push_back(v); }));
        channel().addCmdListener(4, Fn::make([this](const Value& v) { news.push_back(v); }));
        channel().addCmdListener(3, Fn::make([](const Value& v) { SData::onPush(v); }));
        std::vector<Value> results;
        NetMessageModel::getInstance().onStaticLogin(
            Value::object({{"账号", "7:8"}, {"密码", "pw-4711"}, {"设备信息", Value::object({{"设备号", "7:8"}})}}),
            Value(Fn::make([&results](const Value& r) { results.push_back(r); })));
        ASSERT_TRUE(waitFor([&] { return results.size() == 1 && players.size() == 1 && SData_Mission::instance; }));
        ASSERT_TRUE(results[0].get("结果").toBoolean());
    }

    pf::test::TempDir content;
    std::unique_ptr<LocalGameServer> server;
    std::mutex logMutex;
    std::vector<std::string> log;
    std::vector<Value> players;
    std::vector<Value> news;
};

TEST_F(LocalGameServerTest, loginPushesThePlayerAndTheCourseDataAndLogsNoPassword) {
    login();
    EXPECT_EQ(players[0].get("uid").toNumber(), 10001);
    const Value steps = SData_Class::getInstance().Dic.get("拼音").get("101").get("步骤");
    ASSERT_TRUE(steps.isArray());
    EXPECT_EQ(steps.asArray()->get(1).toNumber(), 1011);
    EXPECT_EQ(SData_Mission::getInstance().Dic.get("1011").get("类型").toString(), "单选");
    ASSERT_TRUE(waitFor([this] { return news.size() == 1; }));
    EXPECT_EQ(news[0].get("内容").toString(), "今天学习单韵母");

    ASSERT_TRUE(serverLogged("ws 100 "));
    EXPECT_TRUE(serverLogged(R"("密码":"******")"));
    EXPECT_FALSE(serverLogged("pw-4711"));
}

TEST_F(LocalGameServerTest, lessonStartAndStepCompletionAnswerByTheCourseData) {
    login();
    struct Case {
        const char* body;
        bool ok;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"操作":"开始课程","课程id":101,"步骤":0})", true, ""},
        {R"({"操作":"完成步骤","课程id":101,"步骤":2})", true, ""},
        {R"({"操作":"开始课程","课程id":999,"步骤":0})", false, "没有这个课程"},
        {R"({"操作":"开始课程","课程id":101,"步骤":8})", false, "没有这个步骤"},
        {R"({"操作":"开始课程","课程id":"101"})", false, "课程数据不对"},
    };
    for (const Case& c : cases) {
        auto answers = request(102, c.body);
        ASSERT_TRUE(waitFor([&] { return answers->size() == 1; })) << c.body;
        EXPECT_EQ((*answers)[0].get("结果").toBoolean(), c.ok) << c.body;
        EXPECT_EQ((*answers)[0].get("失败原因").toString(), c.ok ? "undefined" : c.reason) << c.body;
    }
    // The finished step's progress came as a player push: three steps done.
    ASSERT_TRUE(waitFor([&] { return players.size() == 2; }));
    EXPECT_EQ(players[1].get("gameProgress_change").get("101").toNumber(), 3);
    EXPECT_TRUE(serverLogged(R"(ws 102 {"操作":"完成步骤","课程id":101,"步骤":2})"));
}

TEST_F(LocalGameServerTest, profileChangesAndPhoneBindingAreAnsweredAndTheAgeIsSetOnce) {
    login();
    struct Case {
        int cmd;
        const char* body;
        bool ok;
        const char* reason;
    };
    for (const Case c : {Case{107, R"({"操作":"修改年龄","年龄":5})", true, ""},
                         Case{107, R"({"操作":"修改年龄","年龄":6})", false, "年龄已经设置过了"},
                         Case{107, R"({"操作":"修改昵称","昵称":"小红"})", true, ""},
                         Case{109, R"({"操作":"绑定手机","手机号":"13800138000","验证码":"123456"})", false, "验证码不正确"},
                         Case{109, R"({"操作":"发送验证码","手机号":"13800138000"})", true, ""},
                         Case{109, R"({"操作":"绑定手机","手机号":"13800138000","验证码":"123456"})", true, ""}}) {
        auto answers = request(c.cmd, c.body);
        ASSERT_TRUE(waitFor([&] { return answers->got.size() == 1; })) << c.body;
        EXPECT_EQ(answers->got[0].get("结果").toBoolean(), c.ok) << c.body;
        if (!c.ok) {
            EXPECT_EQ(answers->got[0].get("失败原因").toString(), c.reason) << c.body;
        }
    }
    // Each change came as a player push before its result.
    ASSERT_EQ(players.size(), 4u);
    EXPECT_EQ(players[1].get("age"), Value(5));
    EXPECT_EQ(players[2].get("nick").toString(), "小红");
    EXPECT_EQ(players[3].get("phone").toString(), "13800138000");
}

TEST_F(LocalGameServerTest, aSentMessageIsListedAtOnceToTheBoardAndToTheTicker) {
    std::vector<Value> got;
    auto keep = [&got](const Value& v) { got.push_back(v); };
    const std::string board = "http://127.0.0.1:" + std::to_string(server->httpPort()) + "/game?";
    Net_HttpRequest(board, Value("%E6%93%8D%E4%BD%9C=%E5%8F%91%E9%80%81%E7%95%99%E8%A8%80&%E5%86%85%E5%AE%B9=a%26b"),
                    Value(Fn::make(keep)), false, false);
    ASSERT_TRUE(waitFor([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], Value("ok"));
    // The board asks with key=value pairs, the ticker with the JSON text of
    // its request as one component: both list the message, no review waits.
    Net_HttpRequest(board, Value("%E6%93%8D%E4%BD%9C=%E6%9F%A5%E7%9C%8B%E7%95%99%E8%A8%80&num=30"), Value(Fn::make(keep)),
                    false, false);
    Net_HttpRequest(board, Value(R"({"操作":"查看留言","num":30,"项目":"Ziver拼音","user":{"uid":10001}})"),
                    Value(Fn::make(keep)), false, false);
    ASSERT_TRUE(waitFor([&] { return got.size() == 3; }));
    for (int i : {1, 2}) {
        const Value list = pf::Json::parseOrNull(got[i].toString());
        ASSERT_EQ(list.length(), 1u) << got[i].toString();
        EXPECT_EQ(list.asArray()->get(0).get("内容").toString(), "a&b");
    }
}

TEST_F(LocalGameServerTest, recordsSentWithoutAReplyAreLoggedAndNotAnswered) {
    login();
    std::vector<Value> answered;
    for (int cmd : {106, 108}) {
        channel().addCmdListener(cmd, Fn::make([&answered](const Value& v) { answered.push_back(v); }));
        Net_SocketCMD record(cmd);
        record.writeValue_Dic("操作", Value("界面统计"));
        record.sendF(false, false);
    }
    // A round trip after them: an answer to either would have come first.
    auto answers = request(102, R"({"操作":"开始课程","课程id":101,"步骤":0})");
    ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    EXPECT_TRUE(answered.empty());
    EXPECT_TRUE(serverLogged(R"(ws 106 {"操作":"界面统计"})"));
    EXPECT_TRUE(serverLogged("ws 108 "));
}

TEST_F(LocalGameServerTest, theHeartbeatTheClientAnswersIsNotAnsweredBack) {
    login();
    // The client answers a server's 2 with a 2 of its own.
    channel().receiveCommand(2, Value::null());
    // Two round trips on the same connection: an answer to that 2 would
    // have come back, and the client's next 2 reached the server, before
    // the second one ends.
    for (int i = 0; i < 2; ++i) {
        auto answers = request(102, R"({"操作":"开始课程","课程id":101,"步骤":0})");
        ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
    }
    int heartbeats = 0;
    for (const auto& line : logLines()) heartbeats += line == "ws 2" ? 1 : 0;
    EXPECT_EQ(heartbeats, 1);
}

TEST_F(LocalGameServerTest, httpSideAnswersReportsPingAndListedDownloadsAndMasksSecrets) {
    std::vector<Value> got;
    auto keep = [&got](const Value& v) { got.push_back(v); };
    const std::string base = "http://127.0.0.1:" + std::to_string(server->httpPort());
    Net_HttpRequest(base + "/SendError?", Value("message=" R"({"uid":1,"password":"pw-4711"})"), Value(Fn::make(keep)),
                    true);
    Net_HttpRequest(base + "/OpenApp?", Value("dev=7:8"), Value(Fn::make(keep)));
    Net_HttpRequest(base + "/files/tips.txt", Value(), Value(Fn::make(keep)));
    ASSERT_TRUE(waitFor([&] { return got.size() == 3 && Net_HttpRequest::runningCount() == 0; }));
    for (const Value& v : got) EXPECT_TRUE(v.isString());

    EXPECT_TRUE(serverLogged(R"(http POST /SendError 200 message={"uid":1,"password":"******"})"));
    EXPECT_FALSE(serverLogged("pw-4711"));
    EXPECT_TRUE(serverLogged("http GET /OpenApp?dev=7:8 200"));
    EXPECT_TRUE(serverLogged("http GET /files/tips.txt 200"));
}

TEST_F(LocalGameServerTest, theFightsBatchedClientIsAnsweredFromTheTablesAndTheRolesStore) {
    std::vector<Value> got;
    auto keep = [&got](const Value& v) { got.push_back(v); };
    const std::string client = "http://127.0.0.1:" + std::to_string(server->httpPort()) + "/client";
    Net_HttpRequest(client,
                    pf::Json::parseOrNull(R"([{"type":"saveJson","roleId":3,"name":"equipArr","data":[1,2],"id":1},)"
                          R"({"type":"getMosterData","mid":"daocaoren","id":2},{"type":"nothing","id":3}])"),
                    Value(Fn::make(keep)), true);
    ASSERT_TRUE(waitFor([&] { return got.size() == 1 && Net_HttpRequest::runningCount() == 0; }));
    const Value first = pf::Json::parseOrNull(got[0].toString());
    ASSERT_TRUE(first.asArray() && first.asArray()->length() == 3);
    EXPECT_EQ(first.get(Value(0)).get("type").toString(), "result");
    EXPECT_EQ(first.get(Value(1)).get("data").get("name").toString(), "稻草人");
    EXPECT_EQ(first.get(Value(2)).get("type").toString(), "error");
    EXPECT_EQ(first.get(Value(2)).get("id").toNumber(), 3);

    Net_HttpRequest(client, pf::Json::parseOrNull(R"([{"type":"getJson","roleId":3,"name":"equipArr","id":4}])"),
                    Value(Fn::make(keep)), true);
    ASSERT_TRUE(waitFor([&] { return got.size() == 2 && Net_HttpRequest::runningCount() == 0; }));
    EXPECT_EQ(pf::Json::parseOrNull(got[1].toString()).get(Value(0)).get("data").get(Value(1)).toNumber(), 2);
    EXPECT_TRUE(serverLogged("http POST /client 200"));
}

TEST_F(LocalGameServerTest, theFightsSavedJsonIsKeptFromOneRunToTheNextAndABrokenKeepFileIsSetAside) {
    pf::test::TempDir data;
    const std::filesystem::path keepFile = data.path() / "vmserver_map.json";
    // A server of the content folder with that keep file, and one batch to it.
    auto run = [&](const std::filesystem::path& keep) {
        server.reset();
        ASSERT_NO_FATAL_FAILURE(openServer(keep));
    };
    auto batch = [&](const char* json) {
        std::vector<Value> got;
        Net_HttpRequest("http://127.0.0.1:" + std::to_string(server->httpPort()) + "/client", pf::Json::parseOrNull(json),
                        Value(Fn::make([&got](const Value& v) { got.push_back(v); })), true);
        EXPECT_TRUE(waitFor([&] { return got.size() == 1 && Net_HttpRequest::runningCount() == 0; }));
        return got.empty() ? Value::null() : pf::Json::parseOrNull(got[0].toString()).get(Value(0));
    };
    const char* save = R"([{"type":"saveJson","roleId":3,"name":"eatCheck","data":{"xiaoxueping":2},"id":1}])";
    const char* read = R"([{"type":"getJson","roleId":3,"name":"eatCheck","id":2}])";
    ASSERT_NO_FATAL_FAILURE(run(keepFile));
    EXPECT_EQ(batch(save).get("type").toString(), "result");
    ASSERT_NO_FATAL_FAILURE(run(keepFile));
    EXPECT_EQ(batch(read).get("data").get("xiaoxueping").toNumber(), 2) << "kept across the restart";

    // A keep file that is not a saved map is set aside, never overwritten.
    std::ofstream(keepFile) << "{\"3\": [";
    ASSERT_NO_FATAL_FAILURE(run(keepFile));
    EXPECT_TRUE(batch(read).get("data").isNull());
    EXPECT_EQ(readFile(data.path() / "vmserver_map.json.broken"), "{\"3\": [");
    EXPECT_TRUE(serverLogged("set aside as"));

    // A save that cannot be written is answered with an error and not kept.
    std::ofstream(data.path() / "plain") << "x";
    ASSERT_NO_FATAL_FAILURE(run(data.path() / "plain" / "vmserver_map.json"));
    const Value refused = batch(save);
    EXPECT_EQ(refused.get("type").toString(), "error");
    EXPECT_NE(refused.get("data").toString().find("not kept"), std::string::npos);
    EXPECT_TRUE(batch(read).get("data").isNull());
}

TEST_F(LocalGameServerTest, formsAreLoggedWithSecretValuesMasked) {
    const std::pair<const char*, const char*> cases[] = {
        {"a=1&sig=abc&手机号=138", "a=1&sig=******&手机号=******"},
        {"message%3D%7B%22%E5%AF%86%E7%A0%81%22%3A%22x%22%7D", R"(message={"密码":"******"})"},
        {R"({"token":"t"})", R"({"token":"******"})"},
        {"plain", "plain"},
    };
    for (const auto& [form, logged] : cases) EXPECT_EQ(LocalGameServer::redactForm(form), logged) << form;
}

TEST_F(LocalGameServerTest, aContentFolderWithoutItsFilesIsRefusedWithTheReason) {
    pf::test::TempDir empty;
    std::string error;
    EXPECT_FALSE(LocalGameServer::open(empty.path(), [](const std::string&) {}, error));
    EXPECT_NE(error.find("course.json"), std::string::npos);
    // The news is optional, but a broken one is named.
    content.write("news.json", "{");
    EXPECT_FALSE(LocalGameServer::open(content.path(), [](const std::string&) {}, error));
    EXPECT_NE(error.find("news.json"), std::string::npos);
}

TEST_F(LocalGameServerTest, aFailedAcceptIsLoggedAndBothPortsAcceptAgainAfterTheBurst) {
    // Both ports have served a client before. (Under the sanitizers this
    // matters too: the type check of a virtual call, made the first time a
    // type is seen there, reads the vtable through a pipe, and with no
    // descriptor left it would report a sound object as a bad one.)
    login();
    std::vector<Value> got;
    const std::string tips = "http://127.0.0.1:" + std::to_string(server->httpPort()) + "/files/tips.txt";
    Net_HttpRequest(tips, Value(), Value(Fn::make([&got](const Value& v) { got.push_back(v); })));
    ASSERT_TRUE(waitFor([&] { return got.size() == 1 && Net_HttpRequest::runningCount() == 0; }));
    // A burst of connections while the process may open no more files: the
    // servers' accepts fail while it lasts.
    std::vector<std::pair<int, std::uint16_t>> burst;
    for (std::uint16_t port : {server->wsPort(), server->httpPort()})
        for (int i = 0; i < 4; ++i) burst.emplace_back(::socket(AF_INET, SOCK_STREAM, 0), port);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = lowestFreeDescriptor();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    for (const auto& [fd, port] : burst) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    const bool failed = waitFor([&] { return serverLogged("ws: accept failed") && serverLogged("http: accept failed"); });
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const auto& entry : burst) ::close(entry.first);
    ASSERT_TRUE(failed);
    // Both ports serve again: a new WebSocket client's handshake is
    // answered (the client throws otherwise), and so is a new download.
    RawClient again(server->wsPort());
    Net_HttpRequest(tips, Value(), Value(Fn::make([&got](const Value& v) { got.push_back(v); })));
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1].toString(), "多喝水");
    EXPECT_TRUE(serverLogged("ws: accepting again after"));
}

TEST_F(LocalGameServerTest, aClientOverItsLimitsIsClosedAndTheOthersAreServed) {
    struct Case {
        const char* name;
        std::function<void(RawClient&)> abuse;
        const char* logged;
    } cases[] = {
        {"asks for logins and never reads the answers",
         [](RawClient& c) {
             // Far more answers than the server keeps for one client.
             const auto login = wsCommand(100, R"({"账号":"7:8","密码":"x"})");
             for (int i = 0; i < 20'000 && c.send(login); ++i) {
             }
         },
         "bytes it does not read"},
        {"sends a message past the size limit",
         [](RawClient& c) {
             c.send(std::vector<std::uint8_t>(LocalGameServer::kMaxMessageBytes + 1, 'x'));
             // Reading, it answers the server's close at once.
             boost::beast::flat_buffer in;
             boost::system::error_code ec;
             while (!ec) c.ws.read(in, ec);
         },
         "sent a message over"},
    };
    // The app's own channel is logged in throughout.
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server->openConnections();
        {
            RawClient hostile(server->wsPort());
            ASSERT_TRUE(waitFor([&] { return server->openConnections() == before + 1; }));
            c.abuse(hostile);
            // The server closes it.
            ASSERT_TRUE(waitFor([&] { return server->openConnections() == before; }));
        }
        EXPECT_TRUE(serverLogged(c.logged));
        // The channel that behaves is still answered.
        auto answers = request(102, R"({"操作":"开始课程","课程id":101,"步骤":0})");
        ASSERT_TRUE(waitFor([&] { return answers->size() == 1; }));
        EXPECT_TRUE((*answers)[0].get("结果").toBoolean()) << (*answers)[0].toString();
    }
}

}  // namespace
