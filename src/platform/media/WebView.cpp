// Handler plumbing shared by every web view.
#include "platform/media/WebView.h"

#include <utility>

namespace pf::media {

// Each handler is copied before the call: a handler may replace itself, or
// dispose of the view.

bool WebView::notifyNavigation(Navigation& navigation) {
    const auto handler = onNavigation_;
    if (!handler) return false;
    handler(navigation);
    return true;
}

void WebView::notifyLoadComplete(const std::string& url) {
    if (const auto handler = onLoadComplete_) handler(url);
}

void WebView::notifyLoadError(const std::string& url, int code, const std::string& text) {
    if (const auto handler = onLoadError_) handler(url, code, text);
}

void WebView::notifyBlocked(const std::string& url) {
    if (const auto handler = onBlocked_) handler(url);
}

void WebView::notifyProperty(const std::string& name, const Value& value) {
    if (const auto handler = onProperty_) handler(name, value);
}

void WebView::notifyKeyUp(int keyCode) {
    if (const auto handler = onKeyUp_) handler(keyCode);
}

bool WebView::notifyPageCall(const std::string& callbackName, const std::string& name, const ValueList& args,
                             const std::string& page) {
    auto it = pageCallbacks_.find(callbackName);
    if (it == pageCallbacks_.end()) return false;
    const auto callback = it->second;
    // Calls may nest (a handler that makes the page call again).
    std::string outer = std::exchange(callingPage_, page);
    callback(name, args);
    callingPage_ = std::move(outer);
    return true;
}

void WebView::dropHandlers() {
    onNavigation_ = nullptr;
    onLoadComplete_ = nullptr;
    onLoadError_ = nullptr;
    onBlocked_ = nullptr;
    onProperty_ = nullptr;
    onKeyUp_ = nullptr;
    pageCallbacks_.clear();
}

}  // namespace pf::media
