// The SMS verification request against the local HTTP test server: what is
// sent (raw JSON, the signature over key, random, time and number), which
// replies count as success, and its settings.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../CoreTestFixture.h"
#include "core/tools/SmsSettings.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/runtime/CommandLine.h"
#include "support/ClosedPort.h"
#include "support/HttpTestServer.h"
#include "support/Pump.h"

namespace {

using pf::Value;
using pf::test::HttpTestServer;

constexpr const char* kAppId = "1400123456";
constexpr const char* kAppKey = "0123456789abcdef0123456789abcdef";
// 2026-12-26 12:00:00 UTC.
constexpr double kNowMs = 1'798'286'400'000;

std::string sha256Hex(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

class ToolFunctionSmsTest : public CoreTestFixture {
protected:
    void SetUp() override {
        CoreTestFixture::SetUp();
        Tool_Function::nowSource = [] { return kNowMs; };
        ASSERT_TRUE(SmsSettings::setHost("http://127.0.0.1:" + std::to_string(http.port())));
        ASSERT_TRUE(SmsSettings::setAppId(kAppId));
        ASSERT_TRUE(SmsSettings::setAppKey(kAppKey));
    }
    void TearDown() override {
        Tool_Function::nowSource = nullptr;
        SmsSettings::restoreDefaults();
        CoreTestFixture::TearDown();
    }

    void serve(int status, std::string body, std::string type = "application/json") {
        HttpTestServer::Response r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = std::move(type);
        http.route("/v5/tlssmssvr/sendsms", r);
    }

    // Sends and waits for the one result.
    Value send(const std::string& phone = "13800138000", const std::string& code = "4321") {
        auto results = std::make_shared<std::vector<Value>>();
        const Value callback(pf::Fn::make([results](const Value& r) { results->push_back(r); }));
        Tool_Function::sendSME_checkPhoneNumber(callback, phone, code);
        EXPECT_TRUE(results->empty());  // never from inside the call
        EXPECT_TRUE(pf::test::waitUntil(runtime, [&] { return !results->empty(); }));
        EXPECT_EQ(results->size(), 1u);
        return results->empty() ? Value() : results->front();
    }

    HttpTestServer http;
};

TEST_F(ToolFunctionSmsTest, onlyAServiceResultOfZeroUnderStatus200IsASuccess) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool success;
    };
    const Case cases[] = {
        {"success", 200, R"({"result":0,"errmsg":"OK","ext":"","fee":1,"sid":"8:x"})", true},
        {"refused by the service", 200, R"({"result":1016,"errmsg":"mobile format error"})", false},
        {"result as text", 200, R"({"result":"0","errmsg":"OK"})", false},
        {"text holding OK", 200, "OK", false},
        {"JSON holding OK elsewhere", 200, R"({"errmsg":"TOKEN expired, OK?"})", false},
        {"error status with a success body", 500, R"({"result":0,"errmsg":"OK"})", false},
        {"not JSON", 200, R"({"result":0)", false},
        {"empty", 200, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.status, c.body);
        const Value result = send();
        EXPECT_EQ(result.get("结果"), Value(c.success));
        if (c.success)
            EXPECT_FALSE(result.has("失败原因"));
        else
            EXPECT_EQ(result.get("失败原因"), Value(c.body));
    }
}

TEST_F(ToolFunctionSmsTest, theRequestIsRawJsonSignedOverKeyRandomTimeAndNumber) {
    serve(200, R"({"result":0,"errmsg":"OK"})");
    send("13800138000", "4321");
    ASSERT_EQ(http.requests().size(), 1u);
    const HttpTestServer::Request request = http.requests().front();

    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type").rfind("application/json", 0), 0u) << request.header("Content-Type");
    const std::string prefix = std::string("/v5/tlssmssvr/sendsms?sdkappid=") + kAppId + "&random=";
    ASSERT_EQ(request.target.rfind(prefix, 0), 0u) << request.target;
    const std::string random = request.target.substr(prefix.size());
    ASSERT_FALSE(random.empty());
    EXPECT_LT(std::stol(random), 100000);

    const auto body = pf::Json::parse(request.body);
    ASSERT_TRUE(body) << request.body;  // raw JSON, not percent-encoded
    const std::string time = "1798286400";
    EXPECT_TRUE(deepEquals(body->get("params"), Value::array({Value("4321")})));
    EXPECT_TRUE(deepEquals(body->get("tel"),
                           Value::object({{"mobile", Value("13800138000")}, {"nationcode", Value("86")}})));
    EXPECT_EQ(body->get("time").toString(), time);
    EXPECT_EQ(body->get("tpl_id"), Value(154405));
    const std::string sig = sha256Hex(std::string("appkey=") + kAppKey + "&random=" + random + "&time=" + time +
                                      "&mobile=13800138000");
    EXPECT_EQ(body->get("sig"), Value(sig));
    EXPECT_EQ(request.body.find(kAppKey), std::string::npos);

    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find(kAppKey), std::string::npos) << line;
        EXPECT_EQ(line.find(sig), std::string::npos) << line;
        EXPECT_EQ(line.find("4321"), std::string::npos) << line;
    }
}

TEST_F(ToolFunctionSmsTest, noServiceOrNoSettingsFailsWithoutAReply) {
    pf::test::ClosedPort closed;
    ASSERT_TRUE(SmsSettings::setHost("http://127.0.0.1:" + std::to_string(closed.port())));
    Value result = send();
    EXPECT_EQ(result.get("结果"), Value(false));
    EXPECT_TRUE(result.get("失败原因").isNull());

    // The defaults hold no key: nothing is sent anywhere.
    SmsSettings::restoreDefaults();
    ASSERT_TRUE(SmsSettings::setHost("http://127.0.0.1:" + std::to_string(http.port())));
    result = send();
    EXPECT_EQ(result.get("结果"), Value(false));
    EXPECT_TRUE(result.get("失败原因").isNull());
    EXPECT_EQ(http.requestCount(), 0u);
}

TEST_F(ToolFunctionSmsTest, settingsComeFromTheCommandLineOrTheEnvironmentInTheirForm) {
    SmsSettings::restoreDefaults();
    EXPECT_EQ(SmsSettings::host(), "https://yun.tim.qq.com");
    EXPECT_EQ(SmsSettings::templateId(), 154405);
    EXPECT_FALSE(SmsSettings::isConfigured());

    const std::string wrongKey = "0123456789ABCDEF0123456789ABCDEF";
    SmsSettings::configure(pf::CommandLine::withEnvironment(
        {"--sms-app-id=1400000001", "--sms-template-id=777", "--sms-host=https://sms.example.org/"},
        {{"PF_SMS_APP_ID", "1400000002"}, {"PF_SMS_APP_KEY", wrongKey}}));
    EXPECT_EQ(SmsSettings::appId(), "1400000001");
    EXPECT_EQ(SmsSettings::templateId(), 777);
    EXPECT_EQ(SmsSettings::host(), "https://sms.example.org");
    EXPECT_EQ(SmsSettings::appKey(), "");  // upper-case hex is refused
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0].find(wrongKey), std::string::npos);

    struct Case {
        bool (*set)(std::string_view);
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {SmsSettings::setAppKey, kAppKey, true},
        {SmsSettings::setAppKey, "0123456789abcdef0123456789abcde", false},
        {SmsSettings::setAppKey, "0123456789abcdef0123456789abcdeg", false},
        {SmsSettings::setAppId, "140012345", false},
        {SmsSettings::setAppId, "14001234a6", false},
        {SmsSettings::setHost, "ftp://sms.example.org", false},
        {SmsSettings::setHost, "https://sms.example.org/path", false},
        {SmsSettings::setHost, "https://", false},
        {SmsSettings::setTemplateId, "", false},
        {SmsSettings::setTemplateId, "1234567890", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.set(c.value), c.accepted);
    }
}

TEST_F(ToolFunctionSmsTest, failedResultsShowTheirReasonAndOkRunsTheFunction) {
    std::vector<std::string> shown;
    std::function<void()> ok;
    CoreHooks::showAlert = [&](const std::string& text, std::function<void()> onOk) {
        shown.push_back(text);
        ok = std::move(onOk);
    };
    int oks = 0;
    const Value onOk(pf::Fn::make([&] { ++oks; }));
    struct Case {
        const char* name;
        Value result;
        const char* text;  // null: nothing shown
    };
    const Case cases[] = {
        {"null", Value::null(), "失败！"},
        {"failed with a reason", Value::object({{"结果", false}, {"失败原因", "无法连接到服务器"}}), "无法连接到服务器"},
        {"failed with an empty reason", Value::object({{"结果", false}, {"失败原因", ""}}), "失败！"},
        {"failed without a reason", Value::object({{"结果", false}}), "失败！"},
        {"succeeded", Value::object({{"结果", true}, {"失败原因", "x"}}), nullptr},
        {"no result field", Value::object({{"失败原因", "x"}}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        ok = nullptr;
        Tool_Function::onShowNetBadWindow(c.result, onOk);
        if (!c.text) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown, std::vector<std::string>{c.text});
        const int before = oks;
        ok();
        EXPECT_EQ(oks, before + 1);
    }
}

}  // namespace
