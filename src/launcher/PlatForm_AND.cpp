// PlatForm_AND: channel lookup, the delayed creation callback, the native
// extension's commands and status events, the login hook and the log.
#include "launcher/PlatForm_AND.h"

#include <array>
#include <string_view>

#include "launcher/MainAND.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/ScriptError.h"
#include "platform/runtime/LogOutput.h"

namespace pf {

namespace {

constexpr const char* kLogSeparator = "，";
constexpr std::string_view kPermissionCode = "权限";
constexpr const char* kPermissionError = "权限报错";
constexpr const char* kPermissionRefused = "0";

// A callback value: a function, or a host that answers `runWith`.
void run(const Value& fun, std::span<const Value> args) {
    if (fun.isFunction()) {
        fun.call(args);
    } else if (auto host = fun.asHost()) {
        const Value list[] = {Value::array(std::vector<Value>(args.begin(), args.end()))};
        host->callMethod("runWith", list);
    }
}

const Value& argAt(std::span<const Value> args, std::size_t i) {
    static const Value undefined;
    return i < args.size() ? args[i] : undefined;
}

classic::LoadedModule* loadedModule() {
    MainAND* launcher = MainAND::instance;
    return launcher && launcher->loader && launcher->loader->isLoaded() ? launcher->loader.get() : nullptr;
}

}  // namespace

std::shared_ptr<PlatForm_AND> PlatForm_AND::create(std::function<void()> funInit, io::Files& files,
                                                   Runtime& runtime) {
    std::shared_ptr<PlatForm_AND> pf(new PlatForm_AND(std::move(funInit), files, runtime));
    std::weak_ptr<PlatForm_AND> weak = pf;
    pf->MANE->FunEvent = [weak](const std::string& code, const std::string& level) {
        if (auto self = weak.lock()) self->onStatus(code, level);
    };
    pf->settleChannel();
    return pf;
}

PlatForm_AND::PlatForm_AND(std::function<void()> funInit, io::Files& files, Runtime& runtime)
    : MANE(std::make_shared<MyANE>(runtime)),
      FunInit(std::move(funInit)),
      files_(files),
      runtime_(runtime),
      webViewClass_(std::make_shared<media::WebViewClass>(runtime)) {}

void PlatForm_AND::settleChannel() {
    if (!files_.isFolder(io::Root::Application, kChannelFolder)) {
        settled();
        return;
    }
    std::weak_ptr<PlatForm_AND> weak = std::static_pointer_cast<PlatForm_AND>(shared_from_this());
    files_.listAsync(io::Root::Application, kChannelFolder, [weak](std::optional<io::Files::Listing> listing) {
        auto self = weak.lock();
        if (!self) return;
        if (listing) {
            for (const auto& entry : *listing) {
                if (entry.isFolder || entry.name.find(".ver") == std::string::npos) continue;
                // The name without its last four characters, whatever they are.
                std::string channel = entry.name.substr(0, entry.name.size() - 4);
                if (auto slash = channel.rfind('/'); slash != std::string::npos) channel.erase(0, slash + 1);
                self->Platform = channel;
                pf::LogOutput::write("Platform=" + channel);
                break;
            }
        }
        self->settled();
    });
}

void PlatForm_AND::settled() {
    std::weak_ptr<PlatForm_AND> weak = std::static_pointer_cast<PlatForm_AND>(shared_from_this());
    runtime_.setTimeout(kSettleDelayMs, [weak] {
        auto self = weak.lock();
        if (!self || !self->FunInit) return;
        auto callback = std::move(self->FunInit);
        self->FunInit = nullptr;
        callback();
    });
}

void PlatForm_AND::onStatus(const std::string& code, const std::string& level) {
    if (code == "更新失败") return;
    if (code.starts_with(kPermissionCode)) {
        const std::string value = code == kPermissionError ? kPermissionRefused : level;
        pf::LogOutput::write("收到权限结果：" + code + "，" + level);
        const Value fun = std::move(Fun权限);
        Fun权限 = Value::null();
        const Value arg(value);
        run(fun, std::span<const Value>(&arg, 1));
        return;
    }
    if (code == "log") {
        const Value line(level);
        log(std::span<const Value>(&line, 1));
        return;
    }
    if (!FunANEEvent.isNullish()) {
        const Value fun = FunANEEvent;
        const std::array<Value, 2> args{Value(code), Value(level)};
        run(fun, args);
        return;
    }
    const std::array<Value, 4> line{Value("收到未处理的ANE回调-->"), Value(code), Value(":::"), Value(level)};
    log(line);
}

void PlatForm_AND::log(std::span<const Value> values) const {
    std::string line;
    for (const Value& v : values) {
        if (!line.empty()) line += kLogSeparator;
        line += v.isString() || v.isNumber() ? v.toString() : Json::stringify(v).value_or(v.toString());
    }
    if (auto* module = loadedModule()) {
        if (const ClassRecord* config = module->findClass(MainAND::kConfigClass); config && config->hasStatic("Log")) {
            const Value arg(line);
            try {
                config->callStatic("Log", std::span<const Value>(&arg, 1));
                return;
            } catch (const ScriptError&) {
                // A Log that is not a method: print the line instead.
            }
        }
    }
    pf::LogOutput::write(line);
}

void PlatForm_AND::onLogin(const Value& fun) {
    auto* module = loadedModule();
    const ClassRecord* bridge = module ? module->findClass(kWebViewBridge) : nullptr;
    if (!bridge || !bridge->setStatic("webViewClass", Value(webViewClass_))) {
        // The login goes on; the module only shows no web page.
        const std::array<Value, 2> line{Value("没有找到"), Value(kWebViewBridge)};
        log(line);
    }
    run(fun, {});
}

void PlatForm_AND::get手机网络(const Value& fun) {
    const Value result = MANE->myFun("获得手机网络");
    Value state = result;
    if (result.isString()) {
        const auto parsed = Json::parse(result.toString());
        state = parsed ? parsed->get("网络") : Value::null();
    }
    run(fun, std::span<const Value>(&state, 1));
}

void PlatForm_AND::on获取权限(const Value& fun, const std::string& type) {
    Fun权限 = fun;
    MANE->myFun("获取权限", {Value(Json::stringify(Value::object({{"type", type}})).value_or("{}"))});
}

void PlatForm_AND::on获取设备信息(const Value& fun, const Value& query) {
    const Value request = query.isNullish() ? Value::null() : Value(Json::stringify(query).value_or("null"));
    const Value info = MANE->myFun("获得手机信息", {request});
    run(fun, std::span<const Value>(&info, 1));
}

void PlatForm_AND::on写入设备号(const std::string& deviceNumber) { MANE->myFun("写入UUID", {Value(deviceNumber)}); }

void PlatForm_AND::on登陆验证(const Value& fun) { run(fun, {}); }

void PlatForm_AND::forgetModule() {
    Fun权限 = Value::null();
    FunANEEvent = Value::null();
}

namespace {

constexpr std::array<std::string_view, 9> kMethods{"onLogin",      "get手机网络",  "on获取权限",
                                                   "on获取设备信息", "on写入设备号", "getLoginName",
                                                   "on获得登陆验证", "on登陆验证",   "onWantLeave"};

}  // namespace

bool PlatForm_AND::hasProperty(std::string_view name) const {
    if (name == "Platform" || name == "MANE" || name == "FunANEEvent") return true;
    for (std::string_view method : kMethods)
        if (name == method) return true;
    return false;
}

Value PlatForm_AND::getProperty(std::string_view name) const {
    if (name == "Platform") return Platform;
    if (name == "MANE") return Value(MANE);
    if (name == "FunANEEvent") return FunANEEvent;
    return Host::getProperty(name);
}

bool PlatForm_AND::setProperty(std::string_view name, const Value& value) {
    if (name != "FunANEEvent") return Host::setProperty(name, value);
    FunANEEvent = value.isNullish() ? Value::null() : value;
    return true;
}

Value PlatForm_AND::callMethod(std::string_view name, std::span<const Value> args) {
    const Value& a0 = argAt(args, 0);
    const Value& a1 = argAt(args, 1);
    if (name == "onLogin") {
        onLogin(a0);
    } else if (name == "get手机网络") {
        get手机网络(a0);
    } else if (name == "on获取权限") {
        on获取权限(a0, a1.toString());
    } else if (name == "on获取设备信息") {
        on获取设备信息(a0, a1);
    } else if (name == "on写入设备号") {
        on写入设备号(a0.toString());
    } else if (name == "getLoginName") {
        return getLoginName();
    } else if (name == "on获得登陆验证") {
        return on获得登陆验证();
    } else if (name == "on登陆验证") {
        on登陆验证(a0);
    } else if (name == "onWantLeave") {
        onWantLeave();
    } else {
        return Host::callMethod(name, args);
    }
    return Value();
}

}  // namespace pf
