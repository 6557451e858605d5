#pragma once
// DesktopNativeExtension: the desktop's stand-in for the app's own native
// extension "ff.corvi.myane" and its one function "MyFun", whose first
// argument names a command. It answers as a phone would, with plausible
// desktop values:
//
//   "获得手机网络"   a JSON text {"网络": "WIFI"}
//   "获取权限"       nothing at once; the next frame a status event
//                    "权限结果" with the level "1" (granted; the desktop has no
//                    permissions to ask for), or "权限报错" when the
//                    argument is not the JSON text of {"type": ...}
//   "获得手机信息"   a JSON text of the device: brand, model, system, the
//                    device number written last
//   "写入UUID"       keeps the device number; a "log" status event says so
//   "打开应用市场"   opens "market://details?id=" and the app id through the
//                    URL opener
//
// Any other command answers nothing and raises a "log" event. Tests and the
// desktop app raise further status events (such as "更新失败") with
// raiseStatus, and make a command answer something else with answer.
#include <map>
#include <string>
#include <vector>

#include "platform/media/NativeExtension.h"
#include "platform/media/UrlOpener.h"

namespace pf::media {

class DesktopNativeExtension final : public NativeExtension {
public:
    static constexpr const char* kExtensionId = "ff.corvi.myane";
    static constexpr const char* kFunction = "MyFun";

    DesktopNativeExtension(Runtime& runtime, std::shared_ptr<UrlOpener> urls);

    Value call(std::string_view function, std::span<const Value> args) override;

    void raiseStatus(std::string code, std::string level) { raise(std::move(code), std::move(level)); }
    // Later calls of `command` answer `result` (as a device that answers
    // otherwise would), with no other effect.
    void answer(std::string command, Value result) { answers_[std::move(command)] = std::move(result); }
    const std::string& deviceNumber() const { return deviceNumber_; }
    // The commands received, in order.
    const std::vector<std::string>& commands() const { return commands_; }

private:
    Value myFun(std::span<const Value> args);

    std::shared_ptr<UrlOpener> urls_;
    std::string deviceNumber_;
    std::vector<std::string> commands_;
    std::map<std::string, Value> answers_;
};

}  // namespace pf::media
