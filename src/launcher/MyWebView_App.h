#pragma once
// MyWebView_App: a window around the system web view, in which the launcher
// shows its agreement pages. The page talks to the host only through the
// addresses it navigates to: "http://exit/" and "ERROR..." close the window,
// "http://trace/" and "http://log/" are swallowed, black-listed addresses are
// blocked, and "http://<name>/<text>" calls the host function <name> given
// in the options' "事件" map with <text>.
//
// Because any page the view reaches can navigate to such an address, the
// named functions are called only while the view shows a page of the host
// the window was told to trust; elsewhere the address is cancelled unheard.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/classic/DisplayObject.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/Value.h"
#include "platform/media/WebView.h"
#include "platform/runtime/Runtime.h"

namespace pf {

class MyWebView_App : public std::enable_shared_from_this<MyWebView_App> {
public:
    struct Hosts {
        // Scheme and host ("https://www.ziver.cn") of the pages whose
        // "事件" addresses may reach the host's functions.
        std::string pages;
        // Scheme and host of the product's website, home of the page that
        // is black-listed from the start.
        std::string website;
    };

    static constexpr const char* kBlackListedPage = "/ysz.html";

    // Opens at once: the view loads off-stage and shows itself on its first
    // load completion. `options` may carry "width", "height", "x", "y" and
    // "事件" (event name to a function taking a text). `endFun` is called
    // once when the window closes. The creator keeps the window; dropping
    // it releases the view without calling `endFun`.
    static std::shared_ptr<MyWebView_App> create(const std::string& url, Value data, std::function<void()> endFun,
                                                 const classic::Stage& stage, Value options, Hosts hosts,
                                                 Runtime& runtime = Runtime::instance());
    ~MyWebView_App();
    MyWebView_App(const MyWebView_App&) = delete;
    MyWebView_App& operator=(const MyWebView_App&) = delete;

    // A navigation to exactly `url` is cancelled; with the value 0 the first
    // page is loaded again.
    void addToBlackList(const std::string& url, const Value& value);
    // Acts the first time only.
    void closeWin();
    bool isClosed() const { return closed_; }

    // The first page: the address, "?" and the JSON text of the data.
    std::string urlIndex;
    std::map<std::string, Value> dicBlackList;
    std::shared_ptr<media::WebView> webAir;
    Value options;
    // Taken off its parent when the window closes.
    std::shared_ptr<classic::DisplayObject> uiTitle;
    // The view hands addresses on percent-encoded (the iOS runtime does).
    bool decodeAddresses = false;

private:
    MyWebView_App(std::function<void()> endFun, Hosts hosts, Runtime& runtime);
    void open(const std::string& url, Value data, const classic::Stage& stage);
    void onNavigation(media::WebView::Navigation& navigation);
    void onFirstComplete();
    bool onTrustedPage() const;

    std::function<void()> endFun_;
    Hosts hosts_;
    Runtime& runtime_;
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace pf
