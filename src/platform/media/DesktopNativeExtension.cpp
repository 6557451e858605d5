// The desktop's answers to the native extension's commands.
#include "platform/media/DesktopNativeExtension.h"

#include "platform/dyn/Json.h"
#include "platform/media/Device.h"

namespace pf::media {

// Answers the extension's commands on the desktop, partly by return value and partly by status
// events. call() lets through only the one known function on a live context, and myFun() picks the
// answer by the command text. Events go through the base class's queue, so the caller has its
// return value before the listener hears of them.
std::shared_ptr<NativeExtension> NativeExtension::open(std::string_view id, std::string_view type, Runtime& runtime) {
    if (id != DesktopNativeExtension::kExtensionId || !type.empty()) return nullptr;
    return std::make_shared<DesktopNativeExtension>(runtime, UrlOpener::create(runtime));
}

DesktopNativeExtension::DesktopNativeExtension(Runtime& runtime, std::shared_ptr<UrlOpener> urls)
    : NativeExtension(runtime), urls_(std::move(urls)) {}

Value DesktopNativeExtension::call(std::string_view function, std::span<const Value> args) {
    if (isDisposed() || function != kFunction) return {};
    return myFun(args);
}

Value DesktopNativeExtension::myFun(std::span<const Value> args) {
    const std::string command = args.empty() ? std::string() : args[0].toString();
    // An argument the caller left out reads as a default Value, so the branches below can ask for
    // index 1 without checking the count.
    const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value(); };
    commands_.push_back(command);
    // Looked up after the command is recorded but before the built-in branches, so a set answer
    // replaces both their result and their events.
    if (auto it = answers_.find(command); it != answers_.end()) return it->second;

    if (command == "获得手机网络") return Value(R"({"网络":"WIFI"})");

    if (command == "获取权限") {
        const Value request = arg(1).isString() ? Json::parseOrNull(arg(1).toString()) : Value();
        // Only the presence of the key counts; its value is not looked at.
        if (request.has("type"))
            raise("权限结果", "1");
        else
            raise("权限报错", "the request is not {\"type\": ...}");
        return {};
    }

    if (command == "获得手机信息") {
        const Value info = Value::object({{"品牌", Value("PC")},
                                          {"型号", Value("desktop")},
                                          {"系统", Value(Device::create(runtime())->osText())},
                                          {"设备号", Value(deviceNumber_)}});
        return Value(Json::stringify(info).value_or("{}"));
    }

    if (command == "写入UUID") {
        // A null or missing argument clears the number, and later device information then carries
        // an empty text.
        deviceNumber_ = arg(1).isNullish() ? std::string() : arg(1).toString();
        raise("log", "写入UUID：" + deviceNumber_);
        return {};
    }

    if (command == "打开应用市场") {
        urls_->open("market://details?id=" + arg(1).toString());
        return {};
    }

    raise("log", "未知命令：" + command);
    return {};
}

}  // namespace pf::media
