// Server popups: alert, toast or approved code.
#include "net/MyNetAlertWindow.h"

#include <exception>
#include <string>

#include "net/NetSettings.h"
#include "net/NetTrace.h"
#include "platform/dyn/Fn.h"
#include "script/MyAscriptClass.h"
#include "script/ScriptHost.h"
#include "ui/AlertSmall.h"
#include "ui/AlertWindow.h"

namespace {

// "Set": present and not false, 0 or empty.
bool isSet(const pf::Value& v) { return !v.isNullish() && v.toBoolean(); }

}  // namespace

std::shared_ptr<MyAscriptClass> MyNetAlertWindow::makeCode(const pf::Value& dic) {
    const pf::Value fun = dic.get("fun");
    if (fun.isNullish()) return nullptr;
    const std::string source = fun.toString();
    if (!NetSettings::isApprovedPopupScript(source)) {
        NetTrace::line("弹窗代码未获批准，不运行");
        return nullptr;
    }
    const std::string name = dic.get("funName").toString();
    if (!ScriptHost::isIdentifier(name)) {
        NetTrace::line("弹窗类名无效");
        return nullptr;
    }
    const pf::Value funVal = dic.get("funVal");
    return MyAscriptClass::create(name, fun, std::span<const pf::Value>(&funVal, 1));
}

MyNetAlertWindow::MyNetAlertWindow(const pf::Value& dic) {
    if (!dic.isObject()) {
        NetTrace::line("弹窗错误:不是对象");
        return;
    }
    try {
        if (isSet(dic.get("纯代码"))) {
            // A code-only popup lives no longer than its start.
            if (auto code = makeCode(dic)) {
                code->runFunction("startF");
            }
            return;
        }
        if (isSet(dic.get("小弹窗"))) {
            AlertSmall::showF(dic.get("小弹窗"));
            return;
        }
        const pf::Value title = dic.get("标题");
        auto code = std::make_shared<std::shared_ptr<MyAscriptClass>>(makeCode(dic));
        const pf::Value answer(pf::Fn::make([code](const pf::Value& yes) {
            if (!*code) return;
            std::shared_ptr<MyAscriptClass> ending = std::move(*code);
            code->reset();
            try {
                const pf::Value args[] = {pf::Value(yes.toBoolean())};
                ending->runFunction("onRunF", args);
                ending->destroyF();
            } catch (const std::exception& e) {
                NetTrace::line(std::string("弹窗错误:") + e.what());
            }
        }));
        AlertWindow::Request request;
        request.str = dic.get("内容").isNullish() ? std::string() : dic.get("内容").toString();
        request.viewText = pf::Value::object({{"title", isSet(title) ? title : pf::Value::null()}});
        request.fok = answer;
        request.okVal = pf::Value(true);
        request.haveno = dic.get("haveNo").isBoolean() && dic.get("haveNo").toBoolean();
        request.fno = answer;
        request.noVal = pf::Value(false);
        if (dic.get("强制ORG").isBoolean() && dic.get("强制ORG").toBoolean())
            AlertWindow::showSimpleF(request);
        else
            AlertWindow::showF(request);
    } catch (const std::exception& e) {
        NetTrace::line(std::string("弹窗错误:") + e.what());
    }
}
