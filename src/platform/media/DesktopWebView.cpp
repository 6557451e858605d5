// The desktop web view: recorded navigation and page events driven by hand.
#include "platform/media/DesktopWebView.h"

#include "platform/dyn/Json.h"

namespace pf::media {

// Imitates a web view by keeping its state and sending out the notifications a page would cause.
// load() and an uncancelled pageNavigates() both go through startLoading(), which marks the load
// as pending; poll(), finishLoad() or failLoad() then ends it. Once disposed, the view ignores
// loads, page calls and page events.
std::shared_ptr<WebView> WebView::create(Kind kind, Runtime& runtime) {
    return std::make_shared<DesktopWebView>(kind, runtime);
}

DesktopWebView::DesktopWebView(Kind kind, Runtime& runtime) : WebView(kind), runtime_(runtime) {
    // The hook captures this, so it must be removed before the object goes away; both dispose()
    // and the destructor do so.
    pollHook_ = runtime_.addHook(Phase::Poll, [this] { poll(); });
}

DesktopWebView::~DesktopWebView() { runtime_.removeHook(pollHook_); }

void DesktopWebView::load(const std::string& url) {
    if (disposed_) return;
    // Blanking drops a pending load without any completion or error, and adds nothing to the
    // history.
    if (url.empty()) {
        loading_ = false;
        url_.clear();
        notifyProperty("url", Value(url_));
        return;
    }
    startLoading(url);
}

void DesktopWebView::startLoading(const std::string& url) {
    url_ = url;
    loading_ = true;
    // Lets poll() wait for a later frame: a load asked for in frame 7 is passed over by a poll in
    // frame 7 and completed by one in frame 8.
    loadAskedInFrame_ = runtime_.frameCount();
    history_.push_back(url);
    notifyProperty("url", Value(url));
    notifyProperty("isLoading", Value(true));
}

void DesktopWebView::callPage(const std::string& function, const ValueList& args) {
    if (disposed_) return;
    PageCall call{function, {}};
    for (const Value& arg : args) call.jsonArgs.push_back(Json::stringify(arg).value_or("null"));
    pageCalls_.push_back(std::move(call));
}

void DesktopWebView::dispose() {
    if (disposed_) return;
    disposed_ = true;
    visible_ = false;
    loading_ = false;
    dropHandlers();
    runtime_.removeHook(pollHook_);
}

bool DesktopWebView::pageNavigates(const std::string& url) {
    if (disposed_) return false;
    Navigation navigation{url};
    notifyNavigation(navigation);
    if (navigation.cancelled) {
        cancelled_.push_back(url);
        return false;
    }
    // The navigation handler may have disposed the view without cancelling, so the flag is tested
    // again; the result is still true.
    if (!disposed_) startLoading(url);
    return true;
}

bool DesktopWebView::pageCalls(const std::string& callbackName, const std::string& name, const ValueList& args) {
    return pageCallsFrom(url_, callbackName, name, args);
}

bool DesktopWebView::pageCallsFrom(const std::string& page, const std::string& callbackName, const std::string& name,
                                   const ValueList& args) {
    if (disposed_) return false;
    return notifyPageCall(callbackName, name, args, page);
}

void DesktopWebView::failLoad(int code, const std::string& text) {
    if (disposed_ || !loading_) return;
    loading_ = false;
    notifyProperty("isLoading", Value(false));
    notifyLoadError(url_, code, text);
}

void DesktopWebView::blockAddress(const std::string& url) {
    if (!disposed_) notifyBlocked(url);
}

void DesktopWebView::releaseKey(int keyCode) {
    if (!disposed_) notifyKeyUp(keyCode);
}

void DesktopWebView::finishLoad() {
    if (disposed_ || !loading_) return;
    // Cleared before the notifications, so that a load started by one of their handlers stays
    // pending instead of being wiped here.
    loading_ = false;
    // A handler below may load another address and change url_; the copy keeps the completion
    // event on the address that finished.
    const std::string url = url_;
    notifyProperty("estimatedProgress", Value(1));
    notifyProperty("isLoading", Value(false));
    notifyLoadComplete(url);
}

void DesktopWebView::poll() {
    if (loading_ && autoComplete_ && runtime_.frameCount() > loadAskedInFrame_) finishLoad();
}

}  // namespace pf::media
