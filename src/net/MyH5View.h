#pragma once
// MyH5View: a web page in the embedded web view over the app, and the calls
// between the app and the page's script. Two kinds of page:
//
// - a foreground page: one full-screen page that becomes the current scene
//   and is closed by the page ("exit"), the back key or its owner;
// - the background page "bg": hidden at (-1000, -1000), 100 x 100, the
//   receiver of the statistics. Calls for it (doBGControll) wait in a list
//   until it has loaded and then go out in the order they were made.
//
// A page is an address (beginning with "http" or containing ".html") or the
// short name of a local page package, opened from "h5/" + name +
// "/index.html" in app storage once the package has been made current
// (`prepareLocalPackage`). At most one page exists; the web view itself is
// shared and lives on after its page closes.
//
// The page talks to the host through the callback "js_to_as": "Log" writes a
// log line, "exit" closes the page 500 ms later, any other name goes to the
// handler registered for it. Only pages of the page's own local package
// folder, or of a configured host (same scheme and host), may do so: a call
// made while the view shows any other address is dropped with a debug line,
// and navigations elsewhere are cancelled. The init values are appended to
// the address after "?" as percent-encoded JSON text.
//
// The web view's class arrives from the launcher at login (`webViewClass`,
// a pf::media::WebViewClass); while there is none no page is ever shown and
// background calls keep waiting.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"
#include "platform/runtime/Runtime.h"

namespace pf {
class ModuleClasses;
}
namespace pf::media {
class WebView;
}
class MyEventManagerOne;

class MyH5View : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kSecondPageError = "仅允许一个h5view对象！";
    static constexpr const char* kBackgroundName = "bg";
    static constexpr const char* kBackgroundAddressMark = "bg/index.html";
    static constexpr const char* kHostCallback = "js_to_as";
    static constexpr const char* kPageFunction = "asTojs";
    static constexpr const char* Event_loaded = "网页加载完成";
    static constexpr const char* kExitEvent = "程序关闭";
    static constexpr double kExitDelayMs = 500;
    static constexpr int kBackKey = 16777238;
    static constexpr double kBackgroundPlace = -1000;
    static constexpr double kBackgroundSize = 100;

    // ----- class-wide state -----
    // The web-view extension's class (a pf::media::WebViewClass host), or null.
    static pf::Value webViewClass;
    // Init values of the background page, or null until the first is added.
    static pf::Value InitBGData;
    // True drops every background call.
    static bool noStatic;
    // Hosts whose pages may call the host, as "scheme://host[:port]"; only
    // scheme and host are compared.
    static std::vector<std::string> allowedHosts;
    // Makes the local package `name` current in app storage and then calls
    // `done` (in every case). The default asks the update store
    // (`MyResourceVersion::checkH5File`).
    static std::function<void(const std::string& name, std::function<void()> done)> prepareLocalPackage;

    static void addBGInitValue(const std::string& key, const pf::Value& value);
    static void doBGControll(const std::string& con, const pf::Value& data);
    // The one page that exists, or null.
    static std::shared_ptr<MyH5View> current();
    // Makes a page and makes it the current page. Throws
    // pf::ScriptError(kSecondPageError) while a foreground page exists; a
    // background page is destroyed first.
    static std::shared_ptr<MyH5View> create(bool background, pf::Value closeFun = pf::Value::null());
    // Waiting background calls, oldest first.
    static std::size_t waitingCount();
    // Back to a fresh module: no page, no waiting calls, no init values.
    static void restoreDefaults();
    static void registerClass(pf::ModuleClasses& module);

    ~MyH5View() override;

    // Opens tar (an address or a local package name) with init values data.
    void load(const std::string& tar, const pf::Value& data = pf::Value::null());
    // The handler of one page callback name; "url" also hears address changes.
    void addCustomEventListener(const std::string& ename, const pf::Value& fun);
    // Calls the page function fname with con and data, each as JSON.
    void asTojs(const std::string& con, const pf::Value& data, const std::string& fname = kPageFunction);
    void closeF();
    void destroyF() override;

    bool isBGType() const { return isBGType_; }
    bool isComp() const { return isComp_; }
    bool destroyed() const { return destroyed_; }
    const std::string& startLoadURL() const { return startLoadURL_; }
    const pf::Value& startLoadData() const { return startLoadData_; }

    // Key handler handed to the scene manager when a foreground page loads.
    pf::Value FunKeyboard;

    std::string_view className() const override { return "MyH5View"; }

private:
    MyH5View(bool background, pf::Value closeFun);

    static void createBackgroundPage();
    static void sendWaiting();
    static std::shared_ptr<pf::media::WebView> sharedView();

    void continueLoad(const std::string& tar, const pf::Value& data);
    void listen(const std::shared_ptr<pf::media::WebView>& view);
    void unlisten();
    void onPageCall(const std::string& name, const pf::ValueList& args);
    void onProperty(const std::string& name, const pf::Value& value);
    void onKeyUp(int keyCode);
    // The address may call the host: inside the page's own package folder
    // or on a configured host.
    bool trusted(const std::string& address) const;

    bool isBGType_ = false;
    pf::Value FunClose;
    bool isComp_ = false;
    bool destroyed_ = false;
    bool listening_ = false;
    std::optional<std::string> packageFolder_;  // "file://" + folder + "/" of a local page
    pf::Value CustomEvents = pf::Value::null();
    std::string startLoadURL_;
    pf::Value startLoadData_ = pf::Value::null();
    std::unique_ptr<MyEventManagerOne> events_;
    std::weak_ptr<pf::media::WebView> shown_;
    std::optional<pf::TimerId> exitTimer_;
};
