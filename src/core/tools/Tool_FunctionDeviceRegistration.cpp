// Tool_Function's device, address, key, SMS and text members by name, for
// scripts that receive the class as a global.
#include <string>

#include "core/MyLoaderBitmap.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_Function.h"

namespace {

constexpr auto method = [](auto&&... a) { ScriptArgs::method(a...); };
constexpr auto action = [](auto&&... a) { ScriptArgs::action(a...); };

void constant(pf::ClassRecord& r, const char* name, const char* text) {
    r.staticMember(name, pf::StaticMember{[text] { return pf::Value(text); }, nullptr, pf::Fn()});
}

}  // namespace

void Tool_Function::registerDeviceMembers(pf::ClassRecord& r) {
    constant(r, "STR_Enter", STR_Enter);
    constant(r, "STR_BS", STR_BS);
    constant(r, "STR_DELETE", STR_DELETE);
    constant(r, "STR_UP", STR_UP);
    constant(r, "STR_DOWN", STR_DOWN);
    constant(r, "STR_LEFT", STR_LEFT);
    constant(r, "STR_RIGHT", STR_RIGHT);
    constant(r, "STR_ESC", STR_ESC);
    constant(r, "STR_TAB", STR_TAB);

    method(r, "isNetConnected", [](const ScriptArgs&) { return isNetConnected(); });
    method(r, "getMAC", [](const ScriptArgs&) { return getMAC(); });
    method(r, "validateIdCard", [](const ScriptArgs& a) { return validateIdCard(a.text(0)); });
    action(r, "onOpenNetURL", [](const ScriptArgs& a) { onOpenNetURL(a.text(0)); });
    action(r, "on手动触发键盘事件", [](const ScriptArgs& a) { on手动触发键盘事件(a.text(0)); });
    action(r, "sendSME_checkPhoneNumber",
           [](const ScriptArgs& a) { sendSME_checkPhoneNumber(a.value(0), a.text(1), a.text(2)); });
    action(r, "onShowNetBadWindow", [](const ScriptArgs& a) { onShowNetBadWindow(a.value(0), a.value(1)); });

    method(r, "onDecodeStringToAS", [](const ScriptArgs& a) { return onDecodeStringToAS(a.value(0)); });
    method(r, "onJSONParse", [](const ScriptArgs& a) { return onJSONParse(a.text(0)); });
    method(r, "on生成StrByBitmapData", [](const ScriptArgs& a) {
        const auto pixels = MyLoaderBitmap::pixelsOf(a.value(0));
        return pixels ? pf::Value(on生成StrByBitmapData(*pixels)) : pf::Value::null();
    });
    method(r, "on生成BitmapData_From_Str", [](const ScriptArgs& a) {
        const pf::Value text = a.value(0);
        auto pixels = text.isString() ? on生成BitmapData_From_Str(*text.asText()) : nullptr;
        return pixels ? pf::Value(std::make_shared<MyLoaderBitmap>(std::move(pixels))) : pf::Value::null();
    });
}
