#pragma once
// NetMessageModel: brings the app online. It holds the server table, opens
// the command channel, pings the server once per run over HTTP, and logs in
// with command 100; `isLogin` tells whether a login succeeded and the
// connection has not closed since. Callers: the login screen, the course
// map and the mini-game host (log in again when not logged in), and the
// channel's reconnect hook (log in again before a command sent while
// disconnected).
//
// Connecting and logging in are single-flight: a call made while an attempt
// runs starts nothing new but is answered with that attempt's result, so
// every caller hears exactly once (a reconnect hook's continuation is never
// left hanging).
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/__netinfos.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}
class MyEventManagerOne;

class NetMessageModel : public pf::Host {
public:
    // The login command number.
    static constexpr int CMD = 100;
    static constexpr std::string_view kProductionTable = "正式";
    static constexpr std::string_view kThirdParty = "zoduzuz";
    static constexpr std::string_view kLastAccountKey = "上次账号";

    // The server table, made new together with the singleton.
    static std::shared_ptr<__netinfos> Dic;

    // Host discovery (finds a host for a table whose ip holds "?"): given the
    // probe address template and the request text, it answers the found host
    // or none. Not wired in this system, whose hosts hold no "?"; without it
    // such a table cannot connect.
    static inline std::function<void(const std::string& address, const std::string& request,
                                     std::function<void(std::optional<std::string> host)> done)>
        FunFindHost;

    static NetMessageModel& getInstance();
    static bool hasInstance();

    ~NetMessageModel() override;

    // No connection attempt yet in this run (the HTTP ping is still due).
    bool firstOpen = true;
    bool isLogin = false;
    bool isConnecting = false;
    bool isLogining = false;

    // Makes sure the channel is open; `callBack` (a function or an object
    // run through onRunFunction) gets true when it is, false otherwise.
    void onStaticConnectF(const pf::Value& callBack);
    // Connects when needed and logs in with `data` ({账号, 密码, 设备信息},
    // optionally 老账号); `f` gets the reply of command 100 or a local
    // failure result ("无法联网", "没有账号").
    void onStaticLogin(const pf::Value& data, const pf::Value& f, bool isReConnect = false);
    // Drops the singleton and its bus listener.
    void destroyF();

    std::string_view className() const override { return "NetMessageModel"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static void registerClass(pf::ModuleClasses& module);

private:
    NetMessageModel();
    static std::shared_ptr<NetMessageModel>& instance();

    void startConnect();
    void finishConnect(bool ok);
    void startLogin();
    void finishLogin(const pf::Value& result);
    void sendPing();

    std::vector<pf::Value> connectWaiters_;
    std::vector<pf::Value> loginWaiters_;
    pf::Value loginData_;
    bool loginReconnect_ = false;
    bool hostFound_ = false;
    std::unique_ptr<MyEventManagerOne> meo;
};
