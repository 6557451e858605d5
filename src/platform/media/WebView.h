#pragma once
// WebView: a native web view laid over the app: the system web view of the
// launcher's agreement pages, and the embedded web view of the web-view
// bridge. It loads pages, tells the host of every navigation the page starts
// (which the host may cancel), of load completion, failures, blocked
// addresses, property changes and key releases, and carries calls both ways:
// host to page as a call of a named page function with arguments passed as
// JSON, page to host through named callbacks that receive a callback name
// and arguments.
//
// Every event arrives on the frame thread. A device build implements the
// view natively; the desktop has DesktopWebView.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/dyn/Value.h"

namespace pf {
class Runtime;
}

namespace pf::media {

class WebView {
public:
    enum class Kind : std::uint8_t { System, Embedded };

    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
    };

    // A navigation the page started; a handler that cancels it keeps the
    // view where it is.
    struct Navigation {
        std::string url;
        bool cancelled = false;
        void cancel() { cancelled = true; }
    };

    using NavigationHandler = std::function<void(Navigation&)>;
    using UrlHandler = std::function<void(const std::string& url)>;
    using ErrorHandler = std::function<void(const std::string& url, int code, const std::string& text)>;
    using PropertyHandler = std::function<void(const std::string& name, const Value& value)>;
    using KeyHandler = std::function<void(int keyCode)>;
    using PageCallback = std::function<void(const std::string& name, const ValueList& args)>;

    // This build's web view of the kind: on the desktop, DesktopWebView.
    static std::shared_ptr<WebView> create(Kind kind, Runtime& runtime);

    virtual ~WebView() = default;

    Kind kind() const { return kind_; }

    virtual void load(const std::string& url) = 0;
    virtual std::string url() const = 0;
    virtual bool isLoading() const = 0;
    virtual void setViewPort(const Rect& rect) = 0;
    virtual Rect viewPort() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Calls the page's global function `function` with each argument passed
    // as its JSON text; no result is awaited.
    virtual void callPage(const std::string& function, const ValueList& args) = 0;
    // Releases the native view: no event arrives afterwards.
    virtual void dispose() = 0;
    virtual bool isDisposed() const = 0;

    void setNavigationHandler(NavigationHandler handler) { onNavigation_ = std::move(handler); }
    void setLoadCompleteHandler(UrlHandler handler) { onLoadComplete_ = std::move(handler); }
    void setLoadErrorHandler(ErrorHandler handler) { onLoadError_ = std::move(handler); }
    void setBlockedHandler(UrlHandler handler) { onBlocked_ = std::move(handler); }
    void setPropertyHandler(PropertyHandler handler) { onProperty_ = std::move(handler); }
    void setKeyUpHandler(KeyHandler handler) { onKeyUp_ = std::move(handler); }
    // A page-to-host callback under `name`; a later one replaces it.
    void addPageCallback(const std::string& name, PageCallback callback) { pageCallbacks_[name] = std::move(callback); }
    void removePageCallback(const std::string& name) { pageCallbacks_.erase(name); }
    // While a page-to-host callback runs: the address of the page that made
    // the call, so the host can tell whose script is calling; "" otherwise.
    const std::string& callingPage() const { return callingPage_; }

protected:
    explicit WebView(Kind kind) : kind_(kind) {}

    // For implementations. notifyNavigation and notifyPageCall return false
    // when nothing listens.
    bool notifyNavigation(Navigation& navigation);
    void notifyLoadComplete(const std::string& url);
    void notifyLoadError(const std::string& url, int code, const std::string& text);
    void notifyBlocked(const std::string& url);
    void notifyProperty(const std::string& name, const Value& value);
    void notifyKeyUp(int keyCode);
    bool notifyPageCall(const std::string& callbackName, const std::string& name, const ValueList& args,
                        const std::string& page = {});
    void dropHandlers();

private:
    Kind kind_;
    NavigationHandler onNavigation_;
    UrlHandler onLoadComplete_;
    ErrorHandler onLoadError_;
    UrlHandler onBlocked_;
    PropertyHandler onProperty_;
    KeyHandler onKeyUp_;
    std::map<std::string, PageCallback> pageCallbacks_;
    std::string callingPage_;
};

}  // namespace pf::media
