// Error reports to the game server.
#include "net/MyErrorSend.h"

#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/UriEncoding.h"
#include "net/NetMessageModel.h"
#include "net/Net_HttpRequest.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/runtime/LogOutput.h"

namespace {

// Logs the answer of one report; the request is never repeated.
pf::Value resultLogger() {
    // Builds error reports, either as a JSON object or as one form field, and posts them over
    // HTTP. Both senders stop at once while netURL is null, write the report to the log, and only
    // then ask address() where it should go. If there is a target, the request is handed over with
    // a callback that logs the reply; otherwise a null result is logged under the same label.
    return pf::Value(pf::Fn::make([](const pf::Value& reply) { Config::Log("报错上传结果：", reply); }));
}

}  // namespace

std::optional<std::string> MyErrorSend::address() {
    if (!netURL) return std::nullopt;
    // An empty netURL falls through to the game server's address, which can be built only once
    // NetMessageModel::Dic is set.
    if (!netURL->empty()) return *netURL;
    const auto& dic = NetMessageModel::Dic;
    if (!dic) return std::nullopt;
    return dic->urlhttp() + "/SendError?";
}

void MyErrorSend::onSendObject(const std::string& type, int uid, const std::string& dev, const std::string& channel,
                               const std::string& message, const std::optional<std::string>& scene) {
    (void)channel;
    // Leaving before the report is built also keeps the control trail, which getControllMess would
    // empty.
    if (!netURL) return;
    pf::Value report = pf::Value::object();
    report.set("type", type);
    report.set("uid", uid);
    report.set("device", dev);
    report.set("message", message);
    report.set("channel", Config::Platform);
    report.set("scence", scene ? *scene : MySceneManager::getSceneInfo());
    report.set("controllist", MySceneManager::getControllMess());
    const std::string json = pf::Json::stringify(report).value_or("{}");
    // Logged before the address is looked up, so the report's text is on record even when it
    // cannot be posted.
    pf::LogOutput::write("上传报错：" + json);
    const std::optional<std::string> url = address();
    if (!url) {
        Config::Log("报错上传结果：", pf::Value::null());
        return;
    }
    Net_HttpRequest(*url, pf::Value(json), resultLogger(), true, false);
}

void MyErrorSend::onSendF(const std::optional<std::string>& text) {
    if (!netURL) {
        Config::Log("errorsend失败；netURL=null");
        return;
    }
    // The address setting is checked first, so when both are null only the netURL line is logged.
    if (!text) {
        Config::Log("errorsend失败；val=null");
        return;
    }
    // A text with "&" or "=" in it stays one field.
    const std::string body = "message=" + UriEncoding::component(*text);
    Config::Log("上传报错：" + body);
    const std::optional<std::string> url = address();
    if (!url) {
        Config::Log("报错上传结果：", pf::Value::null());
        return;
    }
    Net_HttpRequest(*url, pf::Value(body), resultLogger(), true, false);
}

void MyErrorSend::registerClass(pf::ModuleClasses& module) {
    module.add("com.MyClass.NetTools.MyErrorSend")
        .staticMember("netURL", pf::StaticMember{[] { return netURL ? pf::Value(*netURL) : pf::Value::null(); },
                                                 [](const pf::Value& v) {
                                                     // Null or undefined from a script turns reporting
                                                     // off, while an empty string selects the game
                                                     // server's address.
                                                     if (v.isNullish()) netURL.reset();
                                                     else netURL = v.toString();
                                                 },
                                                 pf::Fn()})
        .staticMethod("onSendObject",
                      pf::Fn::make([](const std::string& type, int uid, const std::string& dev,
                                      const std::string& channel, const std::string& message, const pf::Value& scene) {
                          // Only a null or undefined scene falls back to the scene manager; an
                          // empty string is sent as given.
                          onSendObject(type, uid, dev, channel, message,
                                       scene.isNullish() ? std::nullopt : std::optional<std::string>(scene.toString()));
                      }))
        .staticMethod("onSendF", pf::Fn::make([](const pf::Value& text) {
                          // Null must be caught before toString, so that onSendF logs the missing
                          // text instead of posting a converted one.
                          onSendF(text.isNullish() ? std::nullopt : std::optional<std::string>(text.toString()));
                      }));
}
