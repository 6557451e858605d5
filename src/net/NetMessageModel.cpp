// Connecting, the first-connect ping and the login.
#include "net/NetMessageModel.h"

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManagerOne.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_Function.h"
#include "net/LoginStore.h"
#include "net/MgsSocket.h"
#include "net/MyRandomIP.h"
#include "net/NetResult.h"
#include "net/NetTrace.h"
#include "net/Net_HttpRequest.h"
#include "net/Net_SocketCMD.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"

std::shared_ptr<__netinfos> NetMessageModel::Dic;

namespace {

std::string deviceNumber() {
    const pf::Value number = Config::DeviceInfos.get("设备号");
    return number.isNullish() ? std::string() : number.toString();
}

}  // namespace

std::shared_ptr<NetMessageModel>& NetMessageModel::instance() {
    static std::shared_ptr<NetMessageModel> model;
    return model;
}

NetMessageModel& NetMessageModel::getInstance() {
    auto& slot = instance();
    if (!slot) {
        slot.reset(new NetMessageModel());
        Dic = std::make_shared<__netinfos>();
    }
    return *slot;
}

bool NetMessageModel::hasInstance() { return instance() != nullptr; }

NetMessageModel::NetMessageModel() = default;

NetMessageModel::~NetMessageModel() {
    if (meo) meo->destroyF();
}

// ----- connecting -----

void NetMessageModel::onStaticConnectF(const pf::Value& callBack) {
    if (!callBack.isNullish()) connectWaiters_.push_back(callBack);
    // A second caller joins the attempt under way and hears its answer.
    if (isConnecting) return;
    isConnecting = true;
    startConnect();
}

void NetMessageModel::startConnect() {
    MgsSocket& channel = MgsSocket::getInstance();
    if (channel.isConnected()) return finishConnect(true);

    if (!hostFound_ && Dic->name == kProductionTable && Dic->ip.find('?') != std::string::npos) {
        if (!FunFindHost) {
            // Discovery by probing generated hosts, at most once per run.
            FunFindHost = [](const std::string& address, const std::string& request,
                             std::function<void(std::optional<std::string>)> done) {
                MyRandomIP::start(
                    address, request, [done](const std::string& ip) { done(ip); }, [done] { done(std::nullopt); });
            };
        }
        const pf::Value request =
            pf::Value::object({{"设备号", deviceNumber()}, {"code", Config::VerSecond}, {"渠道", Config::Platform}});
        std::weak_ptr<pf::Host> weak = weak_from_this();
        FunFindHost(Dic->ip + ":" + std::to_string(Dic->port_http) + "/checkServer",
                    pf::Json::stringify(request).value_or("{}"), [weak](std::optional<std::string> host) {
                        auto self = std::static_pointer_cast<NetMessageModel>(weak.lock());
                        if (!self) return;
                        if (!host) {
                            Config::Log("计算失败");
                            return self->finishConnect(false);
                        }
                        Config::Log("得到ip：" + *host);
                        Dic->ip = *host;
                        self->hostFound_ = true;
                        self->startConnect();
                    });
        return;
    }

    if (firstOpen) {
        firstOpen = false;
        sendPing();
    }
    std::weak_ptr<pf::Host> weak = weak_from_this();
    channel.Fun_connect = pf::Fn::make([weak](bool ok) {
        if (auto self = std::static_pointer_cast<NetMessageModel>(weak.lock())) self->finishConnect(ok);
    });
    channel.connectF(Dic->ip, Dic->port_ws);
}

void NetMessageModel::finishConnect(bool ok) {
    auto keep = weak_from_this().lock();
    isConnecting = false;
    const auto waiters = std::exchange(connectWaiters_, {});
    for (const auto& waiter : waiters) Tool_Function::onRunFunction(waiter, ok);
}

void NetMessageModel::sendPing() {
    const std::string device = deviceNumber();
    if (device.empty()) return;
    Net_HttpRequest("http://" + Dic->ip + ":" + std::to_string(Dic->port_http) + "/OpenApp?",
                    pf::Value::object({{"dev", device}, {"渠道", Config::Platform}}), pf::Value::null());
}

// ----- logging in -----

void NetMessageModel::onStaticLogin(const pf::Value& data, const pf::Value& f, bool isReConnect) {
    if (!f.isNullish()) loginWaiters_.push_back(f);
    // A second caller joins the login under way and hears its result.
    if (isLogining) return;
    isLogining = true;
    loginData_ = data;
    loginReconnect_ = isReConnect;
    startLogin();
}

void NetMessageModel::startLogin() {
    if (!MgsSocket::getInstance().isConnected()) {
        std::weak_ptr<pf::Host> weak = weak_from_this();
        onStaticConnectF(pf::Value(pf::Fn::make([weak](bool ok) {
            auto self = std::static_pointer_cast<NetMessageModel>(weak.lock());
            if (!self) return;
            Config::Log("登陆前连接", ok);
            if (ok && MgsSocket::getInstance().isConnected())
                self->startLogin();
            else
                self->finishLogin(NetResult::failure(NetResult::kNoNetwork));
        })));
        return;
    }

    isLogin = false;
    const pf::Value account = loginData_.get("账号");
    if (account.isNullish() || account.toString().empty())
        return finishLogin(NetResult::failure(NetResult::kNoAccount));

    auto command = std::make_shared<Net_SocketCMD>(CMD);
    std::weak_ptr<pf::Host> weak = weak_from_this();
    command->funAddListener(pf::Value(pf::Fn::make([weak](const pf::Value& reply) {
                                if (auto self = std::static_pointer_cast<NetMessageModel>(weak.lock()))
                                    self->finishLogin(reply);
                            })),
                            true);
    command->writeValue_Dic("账号", account);
    command->writeValue_Dic("密码", loginData_.get("密码"));
    if (const pf::Value former = loginData_.get("老账号"); !former.isNullish()) command->writeValue_Dic("账号2", former);
    command->writeValue_Dic("渠道", Config::Platform);
    command->writeValue_Dic("快速", true);
    command->writeValue_Dic("第三方", kThirdParty);
    if (loginReconnect_) command->writeValue_Dic("重连", true);
    const pf::Value device = loginData_.has("设备信息") ? loginData_.get("设备信息") : Config::DeviceInfos;
    if (device.isObject()) {
        device.set("ver1", Config::VerMain);
        device.set("ver2", Config::VerSecond);
        command->writeValue_Dic("设备信息", device);
    }
    command->sendF(true);
}

void NetMessageModel::finishLogin(const pf::Value& result) {
    auto keep = weak_from_this().lock();
    isLogining = false;
    // A reply without "结果" counts as success; one that is not an object at
    // all (a body that did not parse) does not.
    const bool failed = !result.isObject() || (result.has("结果") && !result.get("结果").toBoolean());
    if (failed) {
        NetTrace::line("登录失败：", result.get("失败原因"));
    } else {
        if (!meo && MainManager::_instence) {
            meo = std::make_unique<MyEventManagerOne>();
            std::weak_ptr<pf::Host> weak = weak_from_this();
            meo->addListenerF(std::string(MgsSocket::Event_Close), pf::Value(pf::Fn::make([weak] {
                                  if (auto self = std::static_pointer_cast<NetMessageModel>(weak.lock()))
                                      self->isLogin = false;
                              })));
        }
        isLogin = true;
        if (LoginStore::current)
            LoginStore::current->put(kLastAccountKey, pf::Value::object({{"账号", loginData_.get("账号")}}));
    }
    const auto waiters = std::exchange(loginWaiters_, {});
    for (const auto& waiter : waiters) Tool_Function::onRunFunction(waiter, result);
}

void NetMessageModel::destroyF() {
    auto keep = weak_from_this().lock();
    if (meo) meo->destroyF();
    meo.reset();
    connectWaiters_.clear();
    loginWaiters_.clear();
    if (instance().get() == this) instance().reset();
}

// ----- by name -----

bool NetMessageModel::hasProperty(std::string_view name) const {
    return name == "isLogin" || name == "firstOpen" || name == "isConnecting" || name == "isLogining";
}

pf::Value NetMessageModel::getProperty(std::string_view name) const {
    if (name == "isLogin") return isLogin;
    if (name == "firstOpen") return firstOpen;
    if (name == "isConnecting") return isConnecting;
    if (name == "isLogining") return isLogining;
    return pf::Value();
}

pf::Value NetMessageModel::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const ScriptArgs a(args);
    if (name == "onStaticConnectF") {
        onStaticConnectF(a.value(0));
    } else if (name == "onStaticLogin") {
        onStaticLogin(a.value(0), a.value(1), a.flag(2));
    } else if (name == "destroyF") {
        destroyF();
    } else {
        return pf::Host::callMethod(name, args);
    }
    return pf::Value();
}

void NetMessageModel::registerClass(pf::ModuleClasses& module) {
    module.add("com.MyClass.NetTools.NetMessageModel")
        .staticMethod("getInstance", pf::Fn::make([] {
            getInstance();
            return pf::Value(instance());
        }))
        .staticMember("CMD", pf::StaticMember{[] { return pf::Value(CMD); }, nullptr, pf::Fn()});
}
