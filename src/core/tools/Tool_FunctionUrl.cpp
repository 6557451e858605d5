// Tool_Function's address helper: the browser, or the app market of the
// distribution channel through the platform object's native extension.
#include <string>
#include <string_view>

#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/ScriptError.h"
#include "platform/media/UrlOpener.h"

namespace {

constexpr std::string_view kMarketScheme = "market://";
constexpr std::string_view kAppIdMark = "?id=";
// This channel's devices have no market app of their own that the extension
// could open; their browser handles "market://" itself.
constexpr std::string_view kBrowserMarketChannel = "bubugao";

// The market app's package for a channel; null where the extension is to
// choose.
pf::Value marketPackage(std::string_view channel) {
    if (channel == "Huawei") return pf::Value("com.huawei.appmarket");
    if (channel == "Xiaomi") return pf::Value("com.xiaomi.market");
    if (channel == "Oppo" || channel == "oppo") return pf::Value("com.oppo.market");
    return pf::Value::null();
}

pf::media::UrlOpener& opener() {
    auto& opener = Tool_Function::urlOpener;
    if (!opener) opener = pf::media::UrlOpener::create(Tool_Function::deviceRuntime());
    return *opener;
}

void openInBrowser(const std::string& url) {
    if (!opener().open(url)) Config::Log("无法打开网址：" + url);
}

}  // namespace

void Tool_Function::onOpenNetURL(const std::string& url) {
    const pf::Value mane = Config::PF.isNullish() ? pf::Value() : Config::PF.get("MANE");
    if (!url.starts_with(kMarketScheme) || mane.isNullish() || Config::Platform == kBrowserMarketChannel)
        return openInBrowser(url);

    // Without "?id=" no app is named: the market opens on its own start page.
    const auto mark = url.find(kAppIdMark);
    const std::string appId = mark == std::string::npos ? std::string() : url.substr(mark + kAppIdMark.size());
    const auto context = mane.get("EC").asHost();
    if (!context) {
        Config::Log("没有ANE，无法打开应用市场");
        return;
    }
    const pf::Value args[] = {pf::Value("MyFun"), pf::Value("打开应用市场"), pf::Value(appId),
                              marketPackage(Config::Platform)};
    try {
        context->callMethod("call", args);
    } catch (const pf::ScriptError& e) {
        Config::Log("打开应用市场失败：", std::string(e.what()));
    }
}
