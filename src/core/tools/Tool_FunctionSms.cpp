// Tool_Function's SMS verification request to the cloud SMS service, and the
// alert for a failed result object.
//
// The reply counts as a success only when it is the service's JSON answer
// with a result of 0 under an HTTP status of 200: an error page or a refusal
// may well contain "OK" somewhere, and a failure must never be reported as a
// sent code. The body goes as raw JSON, the form the service reads.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "platform/dyn/Sha256.h"
#include "core/tools/MathRandom.h"
#include "core/tools/SmsSettings.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/net/HttpClient.h"

namespace {

constexpr std::string_view kSendPath = "/v5/tlssmssvr/sendsms";
constexpr std::string_view kNationCode = "86";
constexpr double kRandomRange = 100000;
constexpr int kHttpOk = 200;

pf::Value succeeded() { return pf::Value::object({{"结果", pf::Value(true)}}); }

pf::Value failed(const pf::Value& reason) {
    return pf::Value::object({{"结果", pf::Value(false)}, {"失败原因", reason}});
}

bool serviceAccepted(int status, const std::string& text) {
    if (status != kHttpOk) return false;
    const pf::Value reply = pf::Json::parseOrNull(text);
    const pf::Value result = reply.isObject() ? reply.get("result") : pf::Value();
    return result.isNumber() && result.toNumber() == 0;
}

// One request in flight; it keeps itself in the live list until answered.
struct SmsRequest : std::enable_shared_from_this<SmsRequest> {
    pf::Value callback;
    std::unique_ptr<pf::net::HttpClient> client;

    void answer(const pf::Value& result);
};

std::vector<std::shared_ptr<SmsRequest>>& live() {
    static std::vector<std::shared_ptr<SmsRequest>> requests;
    return requests;
}

void SmsRequest::answer(const pf::Value& result) {
    // Held while it leaves the live list: the callback may start another
    // request, or throw.
    const std::shared_ptr<SmsRequest> keep = shared_from_this();
    std::erase(live(), keep);
    Tool_Function::onRunFunction(std::exchange(callback, pf::Value::null()), result);
}

}  // namespace

void Tool_Function::sendSME_checkPhoneNumber(const pf::Value& callback, const std::string& phone,
                                             const std::string& code) {
    pf::Runtime& runtime = Tool_Function::deviceRuntime();
    if (!SmsSettings::isConfigured()) {
        Config::Log("短信服务未设置，无法发送验证码");
        runtime.setTimeout(0, [callback] { Tool_Function::onRunFunction(callback, failed(pf::Value::null())); });
        return;
    }

    const auto random = static_cast<long long>(MathRandom::next() * kRandomRange);
    const auto time = static_cast<long long>(std::floor(nowMs() / 1000));
    const std::string url = SmsSettings::host() + std::string(kSendPath) + "?sdkappid=" + SmsSettings::appId() +
                            "&random=" + std::to_string(random);
    const std::string signature = pf::sha256Hex("appkey=" + SmsSettings::appKey() + "&random=" + std::to_string(random) +
                                            "&time=" + std::to_string(time) + "&mobile=" + phone);
    const pf::Value body = pf::Value::object({
        {"params", pf::Value::array({pf::Value(code)})},
        {"tel", pf::Value::object({{"mobile", pf::Value(phone)}, {"nationcode", pf::Value(kNationCode)}})},
        {"time", pf::Value(static_cast<double>(time))},
        {"tpl_id", pf::Value(SmsSettings::templateId())},
        {"sig", pf::Value(signature)},
    });
    // The address holds neither the key nor the signature; the body is not
    // logged at all (phone number, code and signature).
    Config::Log("短信验证码请求：" + url);

    pf::net::HttpRequest request = pf::net::HttpRequest::post(url);
    request.setJson(body);
    // The service's own answer decides; error statuses are judged below.
    request.errorStatusFails = false;

    auto state = std::make_shared<SmsRequest>();
    state->callback = callback;
    state->client = std::make_unique<pf::net::HttpClient>(runtime);
    SmsRequest* self = state.get();
    pf::net::HttpClient::Events events;
    events.complete = [self](const pf::net::HttpResponse& response) {
        const std::string text = pf::TextEncoding::utf8FromBytes(response.body);
        if (serviceAccepted(response.status, text)) return self->answer(succeeded());
        Config::Log("短信验证码发送失败，状态" + std::to_string(response.status));
        self->answer(failed(pf::Value(text)));
    };
    events.failed = [self](const std::string& error, int) {
        Config::Log("短信验证码请求失败：" + error);
        self->answer(failed(pf::Value::null()));
    };
    state->client->setEvents(std::move(events));
    live().push_back(state);
    state->client->send(std::move(request));
}

void Tool_Function::onShowNetBadWindow(const pf::Value& result, const pf::Value& onOk) {
    if (!result.isNullish() && !looseEquals(result.get("结果"), pf::Value(false))) return;
    const pf::Value reason = result.isNullish() ? pf::Value() : result.get("失败原因");
    const std::string text = reason.isNullish() || reason.toString().empty() ? "失败！" : reason.toString();
    if (!CoreHooks::showAlert) {
        Config::Log("AlertWindow:", text);
        return;
    }
    CoreHooks::showAlert(text, [onOk] { Tool_Function::onRunFunction(onOk); });
}
