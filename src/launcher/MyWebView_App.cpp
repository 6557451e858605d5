// MyWebView_App: opening, the address rules and closing of the web window.
#include "launcher/MyWebView_App.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "platform/classic/DisplayObjectContainer.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/media/Device.h"
#include "platform/runtime/LogOutput.h"

namespace pf {

namespace {

constexpr std::string_view kExitAddress = "http://exit/";
constexpr std::string_view kTraceAddress = "http://trace/";
constexpr std::string_view kLogAddress = "http://log/";
constexpr std::string_view kErrorAddress = "ERROR";
constexpr std::string_view kEventScheme = "http://";
constexpr std::string_view kIosDevice = "IOS";
// The black-list value that sends the page back to the first page.
constexpr double kReloadFirstPage = 0;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX sequences to their bytes; a malformed address stays as it came.
std::string percentDecoded(const std::string& url) {
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            out += url[i];
            continue;
        }
        const int high = i + 2 < url.size() ? hexDigit(url[i + 1]) : -1;
        const int low = i + 2 < url.size() ? hexDigit(url[i + 2]) : -1;
        if (high < 0 || low < 0) return url;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "scheme://authority" of an address, lower-cased; none when it has no
// authority or carries user information, which could dress one host up as
// another ("https://trusted@elsewhere/").
std::optional<std::string> originOf(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
    const std::string_view rest = url.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    return lower(url.substr(0, schemeEnd)) + "://" + lower(authority);
}

double numberOr(const Value& options, const char* key, double fallback) {
    const Value v = options.get(key);
    return v.isNumber() ? v.toNumber() : fallback;
}

}  // namespace

std::shared_ptr<MyWebView_App> MyWebView_App::create(const std::string& url, Value data, std::function<void()> endFun,
                                                     const classic::Stage& stage, Value options, Hosts hosts,
                                                     Runtime& runtime) {
    std::shared_ptr<MyWebView_App> window(new MyWebView_App(std::move(endFun), std::move(hosts), runtime));
    window->options = options.isObject() ? options : Value::object();
    window->open(url, std::move(data), stage);
    return window;
}

MyWebView_App::MyWebView_App(std::function<void()> endFun, Hosts hosts, Runtime& runtime)
    : endFun_(std::move(endFun)), hosts_(std::move(hosts)), runtime_(runtime) {
    decodeAddresses = startsWith(media::Device::create(runtime_)->versionText(), kIosDevice);
}

MyWebView_App::~MyWebView_App() {
    if (webAir) webAir->dispose();
}

void MyWebView_App::open(const std::string& url, Value data, const classic::Stage& stage) {
    if (data.isNullish()) {
        urlIndex = url;
    } else {
        data.set("airweb", true);
        // The JSON text goes in as it is; a view that needs a strict address
        // encodes it at its own boundary.
        urlIndex = url + "?" + Json::stringify(data).value_or("{}");
    }
    addToBlackList(hosts_.website + kBlackListedPage, kReloadFirstPage);

    double width = numberOr(options, "width", 0);
    double height = numberOr(options, "height", 0);
    if (width == 0) width = stage.stageWidth();
    if (height == 0) height = stage.stageHeight();
    const double x = numberOr(options, "x", (stage.stageWidth() - width) / 2);
    const double y = numberOr(options, "y", (stage.stageHeight() - height) / 2);

    webAir = media::WebView::create(media::WebView::Kind::System, runtime_);
    webAir->setViewPort({x, y, width, height});
    webAir->setVisible(false);
    std::weak_ptr<MyWebView_App> weak = weak_from_this();
    webAir->setNavigationHandler([weak](media::WebView::Navigation& navigation) {
        if (auto self = weak.lock()) self->onNavigation(navigation);
    });
    webAir->setLoadErrorHandler([weak](const std::string&, int, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        pf::LogOutput::write("web报错！");
        self->closeWin();
    });
    webAir->setLoadCompleteHandler([weak](const std::string&) {
        if (auto self = weak.lock()) self->onFirstComplete();
    });
    webAir->load(urlIndex);
}

void MyWebView_App::onFirstComplete() {
    if (shown_ || closed_) return;
    shown_ = true;
    webAir->setVisible(true);
    webAir->setLoadCompleteHandler(nullptr);
    webAir->load(urlIndex);
}

void MyWebView_App::addToBlackList(const std::string& url, const Value& value) { dicBlackList[url] = value; }

bool MyWebView_App::onTrustedPage() const {
    const auto trusted = originOf(hosts_.pages);
    const auto current = originOf(webAir ? webAir->url() : std::string());
    return trusted && current && *trusted == *current;
}

void MyWebView_App::onNavigation(media::WebView::Navigation& navigation) {
    if (closed_) return;
    const std::string url = decodeAddresses && navigation.url.find('%') != std::string::npos
                                ? percentDecoded(navigation.url)
                                : navigation.url;
    if (startsWith(url, kExitAddress)) {
        navigation.cancel();
        closeWin();
        return;
    }
    if (startsWith(url, kTraceAddress) || startsWith(url, kLogAddress)) {
        navigation.cancel();
        return;
    }
    if (startsWith(url, kErrorAddress)) {
        navigation.cancel();
        closeWin();
        return;
    }
    if (auto listed = dicBlackList.find(url); listed != dicBlackList.end()) {
        navigation.cancel();
        const Value& value = listed->second;
        if (value.isNumber() && value.toNumber() == kReloadFirstPage) webAir->load(urlIndex);
        return;
    }
    const Value events = options.get("事件");
    const auto map = events.asObject();
    if (!map) return;
    for (const auto& [name, function] : *map) {
        const std::string prefix = std::string(kEventScheme) + name + "/";
        if (!startsWith(url, prefix)) continue;
        navigation.cancel();
        if (!onTrustedPage()) {
            pf::LogOutput::write("拒绝事件[" + name + "]：页面不在" + hosts_.pages + "上");
            return;
        }
        const std::string rest = url.substr(prefix.size());
        pf::LogOutput::write("收到特定事件[" + name + "]：" + rest);
        const Value arg(rest);
        // A copy: the function may close the window and drop the options.
        const Value handler = function;
        handler.call(std::span<const Value>(&arg, 1));
        return;
    }
}

void MyWebView_App::closeWin() {
    pf::LogOutput::write("closeWin");
    if (closed_) return;
    closed_ = true;
    if (uiTitle) {
        if (auto* parent = uiTitle->parent()) parent->removeChild(uiTitle.get());
        uiTitle.reset();
    }
    if (auto end = std::move(endFun_)) {
        endFun_ = nullptr;
        end();
    }
    if (webAir) {
        webAir->setVisible(false);
        webAir->dispose();
    }
}

}  // namespace pf
