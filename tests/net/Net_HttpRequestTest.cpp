// The HTTP helper against the local HTTP test server: GET query texts, POST
// bodies by kind, addresses without a scheme, and one callback per request,
// with null for every failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "net/MyErrorSend.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/ScriptError.h"
#include "support/ClosedPort.h"
#include "support/HttpTestServer.h"

namespace {

using pf::Fn;
using pf::Value;
using pf::test::HttpTestServer;

class Net_HttpRequestTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        http.route("/game", answer(200, "answer"));
        http.route("/SendError", answer(200, "ok"));
        http.route("/missing", answer(404, "nope"));
    }

    static HttpTestServer::Response answer(int status, std::string body) {
        HttpTestServer::Response r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }

    // Sends and records every answer the callback receives.
    std::shared_ptr<Answers> send(const std::string& address, const Value& data, bool post = false,
                                  bool encode = true) {
        auto answers = std::make_shared<Answers>();
        Net_HttpRequest(address, data, Value(Fn::make([answers](const Value& text) { answers->got.push_back(text); })),
                        post, encode);
        return answers;
    }

    // The answer has come and its request has let go of itself.
    bool waitForAnswer(const std::shared_ptr<Answers>& answers) {
        return waitFor([&] { return answers->size() == 1 && Net_HttpRequest::runningCount() == 0; });
    }

    // host:port without the scheme.
    std::string bare(const std::string& path) const { return "127.0.0.1:" + std::to_string(http.port()) + path; }

    HttpTestServer http;
};

TEST_F(Net_HttpRequestTest, getSendsItsQueryTextPercentEncodedAsAWhole) {
    struct Case {
        const char* name;
        std::string address;
        Value data;
        bool encode;
        std::string target;
    };
    const Case cases[] = {
        {"object, address ending in ?", bare("/game?"), Value::object({{"a", 1}, {"b", Value::array({1, 2})}}), true,
         "/game?a%3D1%26b%3D%5B1%2C2%5D"},
        {"object, address without ?", bare("/game"), Value::object({{"操作", "x"}}), true,
         "/game?%E6%93%8D%E4%BD%9C%3Dx"},
        {"JSON text", bare("/game?"), Value(R"({"项目":1})"), true, "/game?%7B%22%E9%A1%B9%E7%9B%AE%22%3A1%7D"},
        {"unencoded", bare("/game?"), Value("a=1&b=2"), false, "/game?a=1&b=2"},
        {"no data", bare("/game"), Value::null(), true, "/game"},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answers = send(c.address, c.data, false, c.encode);
        ASSERT_TRUE(waitForAnswer(answers));
        EXPECT_EQ((*answers)[0].toString(), "answer");
        ASSERT_TRUE(http.waitForRequests(runtime, ++count));
        EXPECT_EQ(http.requests().back().method, "GET");
        EXPECT_EQ(http.requests().back().target, c.target);
    }
}

TEST_F(Net_HttpRequestTest, postSendsTextEncodedBytesAsTheyAreAndOtherDataAsJson) {
    auto bytes = std::make_shared<pf::ByteArray>();
    bytes->writeUTFBytes("a=b&c");
    struct Case {
        const char* name;
        Value data;
        bool encode;
        std::string body;
    };
    const Case cases[] = {
        {"text, encoded", Value("message=a b"), true, "message%3Da%20b"},
        {"text, unencoded", Value("message=a b"), false, "message=a b"},
        {"bytes, whatever the switch says", Value(bytes), true, "a=b&c"},
        {"object", Value::object({{"k", "v"}}), false, R"({"k":"v"})"},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answers = send(http.url("/SendError?"), c.data, true, c.encode);
        ASSERT_TRUE(waitForAnswer(answers));
        EXPECT_EQ((*answers)[0].toString(), "ok");
        ASSERT_TRUE(http.waitForRequests(runtime, ++count));
        EXPECT_EQ(http.requests().back().method, "POST");
        EXPECT_EQ(http.requests().back().body, c.body);
    }
}

TEST_F(Net_HttpRequestTest, everyFailureAnswersNullExactlyOnce) {
    pf::test::ClosedPort closed;
    struct Case {
        const char* name;
        std::string address;
        Value data;
        bool post;
        bool reachesServer;
    };
    const Case cases[] = {
        {"error status", http.url("/missing"), Value::null(), false, true},
        {"refused connection", "http://127.0.0.1:" + std::to_string(closed.port()) + "/game", Value::null(), false,
         false},
        {"GET with data that is neither object nor text", http.url("/game"), Value(5), false, false},
        {"POST without data", http.url("/game"), Value::null(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = http.requestCount();
        auto answers = send(c.address, c.data, c.post);
        ASSERT_TRUE(waitForAnswer(answers));
        EXPECT_TRUE((*answers)[0].isNull());
        runtime.step(10);
        EXPECT_EQ(answers->size(), 1u);
        if (c.reachesServer) {
            EXPECT_EQ(http.requestCount(), before + 1);
        } else {
            EXPECT_EQ(http.requestCount(), before);
        }
    }
    EXPECT_TRUE(logged("GET方式的data格式错误，必须是Object或者String格式"));
    EXPECT_TRUE(logged("没有要上传的数据"));
    EXPECT_TRUE(logged("neterror[404]"));
}

TEST_F(Net_HttpRequestTest, requestLivesOnAfterItsObjectIsGoneAndIgnoresANullCallback) {
    Net_HttpRequest(http.url("/game"), Value::null(), Value::null());
    EXPECT_EQ(Net_HttpRequest::runningCount(), 1u);
    ASSERT_TRUE(http.waitForRequests(runtime, 1));
    ASSERT_TRUE(waitFor([] { return Net_HttpRequest::runningCount() == 0; }));
}

TEST_F(Net_HttpRequestTest, logLineShowsTheAddressAndDataWithSecretsMasked) {
    auto answers = send(bare("/game?"), Value::object({{"手机号", "13800138000"}, {"验证码", "123456"}, {"操作", "绑定"}}));
    auto text = send(bare("/game?"), Value(R"({"mobile":"13800138000","sig":"abcdef","a":1})"));
    ASSERT_TRUE(waitFor([&] { return text->size() == 1; }));
    ASSERT_TRUE(waitForAnswer(answers));
    EXPECT_TRUE(logged("IP=http://" + bare("/game?")));
    EXPECT_TRUE(logged("操作"));
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("13800138000"), std::string::npos) << line;
        EXPECT_EQ(line.find("123456"), std::string::npos) << line;
        EXPECT_EQ(line.find("abcdef"), std::string::npos) << line;
    }
}

TEST_F(Net_HttpRequestTest, commandOverHttpSendsItsFieldsAndDispatchesTheParsedAnswer) {
    http.route("/cmd/109", answer(200, R"({"结果":true})"));
    Net_SocketCMD::URL_Http = http.url("/cmd");
    auto command = std::make_shared<Net_SocketCMD>(109);
    command->writeValue_Dic("操作", "发送验证码");
    std::vector<Value> got;
    command->funAddListener(Value(Fn::make([&](const Value& v) { got.push_back(v); })), true);
    command->sendHttpF("109");
    EXPECT_EQ(Net_SocketCMD::URL_Http, http.url("/cmd/"));
    ASSERT_TRUE(waitFor([&] { return got.size() == 1; }));
    EXPECT_TRUE(got[0].get("结果").toBoolean());
    EXPECT_EQ(http.requests().at(0).target, "/cmd/109?%E6%93%8D%E4%BD%9C%3D%E5%8F%91%E9%80%81%E9%AA%8C%E8%AF%81%E7%A0%81");

    Net_SocketCMD::URL_Http.clear();
    EXPECT_THROW(command->sendHttpF("109"), pf::ScriptError);
    EXPECT_EQ(http.requestCount(), 1u);
}

// Error reports: the plain text form is one URL-encoded field, a report that
// fails is logged once and never sent again, and without an address nothing
// is sent.
TEST_F(Net_HttpRequestTest, errorReportsEncodeTheirTextAndAreNeverRepeated) {
    MyErrorSend::netURL = http.url("/SendError?");
    MyErrorSend::onSendF(std::string("a&b=c 错"));
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 1 && Net_HttpRequest::runningCount() == 0; }));
    EXPECT_EQ(http.requests()[0].body, "message=a%26b%3Dc%20%E9%94%99");

    const pf::test::ClosedPort closed;
    MyErrorSend::netURL = "http://127.0.0.1:" + std::to_string(closed.port()) + "/SendError?";
    MyErrorSend::onSendObject("0", 7, "dev", "Local", "Error: x");
    ASSERT_TRUE(waitFor([&] { return Net_HttpRequest::runningCount() == 0; }));
    EXPECT_TRUE(logged("报错上传结果：  null"));
    runtime.step(60);
    EXPECT_EQ(Net_HttpRequest::runningCount(), 0u) << "a failed report is not sent again";

    MyErrorSend::netURL.reset();
    MyErrorSend::onSendObject("0", 7, "dev", "Local", "Error: x");
    EXPECT_EQ(Net_HttpRequest::runningCount(), 0u);
    MyErrorSend::restoreDefaults();
}

}  // namespace
