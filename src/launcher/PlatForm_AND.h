#pragma once
// PlatForm_AND: the platform object the launcher makes once per run and hands
// to every main module it loads. It settles the distribution channel from the
// packaged "VerType" folder and calls its creator back 100 ms later; it wraps
// the app's native extension (`MANE`), turns the extension's status events
// into callbacks and log lines, hands the embedded web view's class to the
// main module at login, and offers device queries.
//
// The main module reaches it as a dynamic value (`Config.PF`): every member
// below is also a property or method of that name.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "launcher/MyANE.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/io/Files.h"
#include "platform/media/WebViewClass.h"
#include "platform/runtime/Runtime.h"

namespace pf {

class PlatForm_AND final : public Host {
public:
    static constexpr double kSettleDelayMs = 100;
    static constexpr const char* kChannelFolder = "VerType";
    static constexpr const char* kWebViewBridge = "com.MyClass.NetTools.MyH5View";

    // Starts the channel lookup at once; `funInit` comes once, 100 ms after
    // the lookup has finished.
    static std::shared_ptr<PlatForm_AND> create(std::function<void()> funInit,
                                                io::Files& files = io::Files::instance(),
                                                Runtime& runtime = Runtime::instance());

    const std::string& platform() const { return Platform; }

    // Hands the embedded web view's class to the loaded main module's web-view
    // bridge, then calls `fun` at once.
    void onLogin(const Value& fun);
    // `fun` receives the network state ("网络" of the extension's JSON answer).
    void get手机网络(const Value& fun);
    // `fun` is answered by the next permission status event.
    void on获取权限(const Value& fun, const std::string& type);
    void on获取设备信息(const Value& fun, const Value& query = Value::null());
    void on写入设备号(const std::string& deviceNumber);
    // The rest of the login-provider shape the main module expects.
    Value getLoginName() const { return Value::null(); }
    Value on获得登陆验证() const { return Value::object(); }
    void on登陆验证(const Value& fun);
    void onWantLeave() {}

    // The values joined with "，" to the loaded main module's `Config.Log`,
    // or printed when no module with one is loaded.
    void log(std::span<const Value> values) const;

    // Drops every callback the main module left here; the launcher calls it
    // before unloading the module, whose code they are.
    void forgetModule();

    std::string_view className() const override { return "PlatForm_AND"; }
    bool hasProperty(std::string_view name) const override;
    Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const Value& value) override;
    Value callMethod(std::string_view name, std::span<const Value> args) override;

    std::string Platform = "Local";
    std::shared_ptr<MyANE> MANE;
    // Status events the object does not handle itself: (code, level).
    Value FunANEEvent = Value::null();

private:
    PlatForm_AND(std::function<void()> funInit, io::Files& files, Runtime& runtime);
    void settleChannel();
    void settled();
    void onStatus(const std::string& code, const std::string& level);

    std::function<void()> FunInit;
    Value Fun权限 = Value::null();
    io::Files& files_;
    Runtime& runtime_;
    std::shared_ptr<media::WebViewClass> webViewClass_;
};

}  // namespace pf
