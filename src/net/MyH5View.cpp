// The web-view bridge: pages, the background page's waiting calls, and the
// calls between app and page.
#include "net/MyH5View.h"

#include <filesystem>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/MyEventManagerOne.h"
#include "core/MySceneManager.h"
#include "core/tools/FileRef.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/UriEncoding.h"
#include "net/MyResourceVersion.h"
#include "net/NetMessageModel.h"
#include "net/NetTrace.h"
#include "net/PlayerDefault.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/media/WebView.h"
#include "platform/media/WebViewClass.h"

namespace {

struct Waiting {
    std::string con;
    pf::Value data;
};

std::shared_ptr<MyH5View> currentPage;
std::shared_ptr<pf::media::WebView> sharedWebView;
std::optional<std::deque<Waiting>> Arr_waiteBgControll;
bool replacingPage = false;

bool isAddress(const std::string& tar) { return tar.starts_with("http") || tar.find(".html") != std::string::npos; }

// "scheme://host" of an address, lower-cased, without user, port or path;
// empty when the address has none.
std::string schemeAndHost(std::string_view address) {
    const std::size_t colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string_view rest = address.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.starts_with('[')) rest = rest.substr(0, rest.find(':'));
    if (rest.empty()) return {};
    std::string out(address.substr(0, colon + 3));
    out += rest;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The path of a "file://" address with its query and fragment cut off and
// "." and ".." resolved; empty for any other address.
std::optional<std::filesystem::path> filePath(std::string_view address) {
    constexpr std::string_view kFile = "file://";
    if (!address.starts_with(kFile)) return std::nullopt;
    std::string_view path = address.substr(kFile.size());
    path = path.substr(0, path.find_first_of("?#"));
    if (path.find('%') != std::string_view::npos) return std::nullopt;  // no encoded escapes out of the folder
    return std::filesystem::path(path).lexically_normal();
}

// The update store unpacks the packaged page when its "ver.a" differs.
void bringPackageInStep(const std::string& name, std::function<void()> done) {
    MyResourceVersion::getInstance().checkH5File(name, done);
}

}  // namespace

pf::Value MyH5View::webViewClass = pf::Value::null();
pf::Value MyH5View::InitBGData = pf::Value::null();
bool MyH5View::noStatic = false;
std::vector<std::string> MyH5View::allowedHosts;
std::function<void(const std::string&, std::function<void()>)> MyH5View::prepareLocalPackage = bringPackageInStep;

// ----- class-wide -----

void MyH5View::addBGInitValue(const std::string& key, const pf::Value& value) {
    if (!InitBGData.isObject()) InitBGData = pf::Value::object();
    InitBGData.asObject()->set(key, value);
}

std::shared_ptr<MyH5View> MyH5View::current() { return currentPage; }

std::size_t MyH5View::waitingCount() { return Arr_waiteBgControll ? Arr_waiteBgControll->size() : 0; }

void MyH5View::createBackgroundPage() {
    addBGInitValue("项目", pf::Value(Config::NameProgram));
    auto data = InitBGData.asObject();
    data->set("IP", NetMessageModel::Dic ? pf::Value(NetMessageModel::Dic->urlhttp()) : pf::Value::null());
    const auto& player = PlayerDefault::player;
    if (!data->has("uid")) {
        if (player && player->ID > 0) data->set("uid", pf::Value(player->ID));
        else Config::Log("初始化BG网页时没有传入用户uid，建议传入！！！");
    }
    if (!data->has("dc") && player && player->DC) data->set("dc", pf::Value(*player->DC));
    if (!data->has("渠道")) data->set("渠道", pf::Value(Config::Platform));
    create(true)->load(kBackgroundName, InitBGData);
}

void MyH5View::sendWaiting() {
    if (!Arr_waiteBgControll || replacingPage) return;
    if (!currentPage) createBackgroundPage();
    // The page may go while a call is made: take each call off the list first.
    while (currentPage && currentPage->isComp_ && currentPage->isBGType_ && !Arr_waiteBgControll->empty()) {
        Waiting call = std::move(Arr_waiteBgControll->front());
        Arr_waiteBgControll->pop_front();
        currentPage->asTojs(call.con, call.data);
    }
}

void MyH5View::doBGControll(const std::string& con, const pf::Value& data) {
    if (noStatic) return;
    if (!currentPage) createBackgroundPage();
    if (currentPage && currentPage->isComp_ && currentPage->isBGType_) {
        sendWaiting();
        currentPage->asTojs(con, data);
        return;
    }
    if (!Arr_waiteBgControll) Arr_waiteBgControll.emplace();
    Arr_waiteBgControll->push_back({con, data});
}

std::shared_ptr<MyH5View> MyH5View::create(bool background, pf::Value closeFun) {
    if (currentPage && !currentPage->isBGType_) throw pf::ScriptError(kSecondPageError);
    if (currentPage) {
        // The background page goes without starting another in its place.
        replacingPage = true;
        currentPage->destroyF();
        replacingPage = false;
    }
    std::shared_ptr<MyH5View> page(new MyH5View(background, std::move(closeFun)));
    currentPage = page;
    std::weak_ptr<MyH5View> weak = page;
    page->events_->addListenerF(kExitEvent, pf::Value(pf::Fn::make([weak] {
                                    if (weak.lock() && webViewClass.asHost<pf::media::WebViewClass>())
                                        webViewClass.asHost<pf::media::WebViewClass>()->release();
                                    sharedWebView.reset();
                                })));
    return page;
}

std::shared_ptr<pf::media::WebView> MyH5View::sharedView() {
    if (sharedWebView && sharedWebView->isDisposed()) sharedWebView.reset();
    return sharedWebView;
}

void MyH5View::restoreDefaults() {
    if (currentPage) {
        // No waiting calls are sent from a teardown.
        Arr_waiteBgControll.reset();
        currentPage->destroyF();
    }
    currentPage.reset();
    sharedWebView.reset();
    Arr_waiteBgControll.reset();
    webViewClass = pf::Value::null();
    InitBGData = pf::Value::null();
    noStatic = false;
    allowedHosts.clear();
    prepareLocalPackage = bringPackageInStep;
}

// ----- a page -----

MyH5View::MyH5View(bool background, pf::Value closeFun)
    : FunKeyboard(pf::Value::null()),
      isBGType_(background),
      FunClose(std::move(closeFun)),
      events_(std::make_unique<MyEventManagerOne>()) {}

MyH5View::~MyH5View() {
    if (exitTimer_ && Config::mStage) Config::mStage->runtime().cancelTimer(*exitTimer_);
}

void MyH5View::load(const std::string& tar, const pf::Value& data) {
    if (destroyed_) return;
    if (!isBGType_) {
        const pf::Value self(std::static_pointer_cast<pf::Host>(shared_from_this()));
        if (MySceneManager::Scene().asHost().get() != this) MySceneManager::setScene(self);
        MySceneManager::Fun_keyboard = FunKeyboard;
    }
    if (!isAddress(tar) && Config::MainDevice != "IOS" && prepareLocalPackage) {
        std::weak_ptr<MyH5View> weak = std::static_pointer_cast<MyH5View>(shared_from_this());
        prepareLocalPackage(tar, [weak, tar, data] {
            // A page closed while its package was made current shows nothing.
            if (auto page = weak.lock(); page && !page->destroyed_) page->continueLoad(tar, data);
        });
        return;
    }
    continueLoad(tar, data);
}

void MyH5View::continueLoad(const std::string& tar, const pf::Value& data) {
    startLoadURL_ = tar;
    isComp_ = false;
    packageFolder_.reset();
    std::string address = tar;
    if (!isAddress(tar)) {
        const bool ios = Config::MainDevice == "IOS";
        const std::string name = (ios ? "assets/h5/" : "h5/") + tar + "/index.html";
        const auto file = FileRef::inRoot(ios ? pf::io::Root::Application : pf::io::Root::Storage, name);
        if (!file || !file->exists()) {
            if (ios || !Config::isPC())
                if (CoreHooks::showAlert) CoreHooks::showAlert("没有" + tar + "文件", {});
            return;
        }
        const std::filesystem::path path = file->nativePath().lexically_normal();
        address = (ios ? "" : "file://") + path.string();
        packageFolder_ = path.parent_path().string() + "/";
    }
    startLoadURL_ = address;
    startLoadData_ = data;
    const auto viewClass = webViewClass.asHost<pf::media::WebViewClass>();
    if (!viewClass) return;

    pf::media::WebView::Rect rect{kBackgroundPlace, kBackgroundPlace, kBackgroundSize, kBackgroundSize};
    if (!isBGType_ && Config::mStage)
        rect = {0, 0, static_cast<double>(Config::mStage->stageWidth), static_cast<double>(Config::mStage->stageHeight)};

    const std::string query = UriEncoding::component(pf::Json::stringify(data).value_or("null"));
    std::shared_ptr<pf::media::WebView> view = sharedView();
    if (!view) {
        view = viewClass->instance();
        sharedWebView = view;
        listen(view);
        view->load(data.isNullish() ? address : address + "?" + query);
    } else {
        listen(view);
        view->load(address + "?" + query);
    }
    if (destroyed_) return;
    view->setViewPort(rect);
    view->setVisible(true);
}

void MyH5View::listen(const std::shared_ptr<pf::media::WebView>& view) {
    shown_ = view;
    listening_ = true;
    MyH5View* self = this;
    view->setPropertyHandler([self](const std::string& name, const pf::Value& value) { self->onProperty(name, value); });
    view->setLoadErrorHandler([](const std::string& url, int code, const std::string& text) {
        NetTrace::line("网页加载失败", url, code, text);
    });
    view->setBlockedHandler([](const std::string& url) { NetTrace::line("网页地址被阻止", url); });
    view->setKeyUpHandler([self](int key) { self->onKeyUp(key); });
    view->setNavigationHandler([self](pf::media::WebView::Navigation& navigation) {
        if (self->trusted(navigation.url)) return;
        NetTrace::line("网页地址不在允许范围", navigation.url);
        navigation.cancel();
    });
    view->addPageCallback(kHostCallback, [self](const std::string& name, const pf::ValueList& args) {
        self->onPageCall(name, args);
    });
}

void MyH5View::unlisten() {
    if (!listening_) return;
    listening_ = false;
    const auto view = shown_.lock();
    if (!view) return;
    view->setPropertyHandler(nullptr);
    view->setLoadErrorHandler(nullptr);
    view->setBlockedHandler(nullptr);
    view->setKeyUpHandler(nullptr);
    view->setNavigationHandler(nullptr);
    view->removePageCallback(kHostCallback);
    view->load("");
    view->setVisible(false);
}

bool MyH5View::trusted(const std::string& address) const {
    if (packageFolder_) {
        if (const auto path = filePath(address)) {
            const std::string text = path->string();
            if (text.starts_with(*packageFolder_)) return true;
        }
    }
    const std::string origin = schemeAndHost(address);
    if (origin.empty() || origin.starts_with("file://")) return false;
    for (const std::string& host : allowedHosts)
        if (schemeAndHost(host) == origin) return true;
    return false;
}

void MyH5View::onPageCall(const std::string& name, const pf::ValueList& args) {
    const auto view = shown_.lock();
    const std::string caller = view ? view->callingPage() : std::string();
    if (!trusted(caller)) {
        NetTrace::line("拒绝网页调用", name, caller);
        return;
    }
    if (name == "Log") {
        std::vector<pf::Value> line{pf::Value("H5Log:")};
        line.insert(line.end(), args.begin(), args.end());
        Config::LogValues(line);
        return;
    }
    if (name == "exit") {
        if (exitTimer_ || !Config::mStage) return;
        std::weak_ptr<MyH5View> weak = std::static_pointer_cast<MyH5View>(shared_from_this());
        exitTimer_ = Config::mStage->runtime().setTimeout(kExitDelayMs, [weak] {
            if (auto page = weak.lock()) {
                page->exitTimer_.reset();
                page->closeF();
            }
        });
        return;
    }
    const pf::Value handler = CustomEvents.isObject() ? CustomEvents.asObject()->get(name) : pf::Value::undefined();
    if (handler.isNullish()) {
        NetTrace::line("未处理的js事件：", name);
        return;
    }
    Tool_Function::onRunFunction(handler, std::span<const pf::Value>(args.data(), args.size()));
}

void MyH5View::onProperty(const std::string& name, const pf::Value& value) {
    if (name == "url") {
        const pf::Value handler = CustomEvents.isObject() ? CustomEvents.asObject()->get("url") : pf::Value::undefined();
        if (!handler.isNullish()) Tool_Function::onRunFunction(handler, value);
        return;
    }
    if (name != "estimatedProgress" || value.toNumber() != 1) return;
    MainManager::getInstence().MEM->dispatchF(Event_loaded);
    isComp_ = true;
    if (isBGType_ && currentPage.get() == this) sendWaiting();
}

void MyH5View::onKeyUp(int keyCode) {
    if (keyCode == kBackKey) closeF();
}

void MyH5View::addCustomEventListener(const std::string& ename, const pf::Value& fun) {
    if (!CustomEvents.isObject()) CustomEvents = pf::Value::object();
    CustomEvents.asObject()->set(ename, fun);
}

void MyH5View::asTojs(const std::string& con, const pf::Value& data, const std::string& fname) {
    const auto view = shown_.lock();
    if (!view) return;
    view->callPage(fname, {pf::Value(con), data});
}

void MyH5View::closeF() {
    const pf::Value close = FunClose;
    destroyF();
    if (!close.isNullish()) Tool_Function::onRunFunction(close);
}

void MyH5View::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    // Keeps the page alive to the end of its own teardown.
    const auto keep = std::static_pointer_cast<MyH5View>(shared_from_this());
    if (currentPage.get() == this) currentPage.reset();
    if (exitTimer_ && Config::mStage) Config::mStage->runtime().cancelTimer(*exitTimer_);
    exitTimer_.reset();
    if (events_) events_->destroyF();
    removeFromParent();
    unlisten();
    shown_.reset();
    if (startLoadURL_.find(kBackgroundAddressMark) == std::string::npos) sendWaiting();
}

void MyH5View::registerClass(pf::ModuleClasses& module) {
    module.add("com.MyClass.NetTools.MyH5View")
        .staticVar("webViewClass", webViewClass)
        .staticVar("noStatic", noStatic)
        .staticVar("InitBGData", InitBGData)
        .staticMethod("addBGInitValue", pf::Fn::make([](const std::string& key, const pf::Value& value) {
                          addBGInitValue(key, value);
                      }))
        .staticMethod("doBGControll", pf::Fn::make([](const std::string& con, const pf::Value& data) {
                          doBGControll(con, data);
                      }));
}
