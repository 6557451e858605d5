#pragma once
// DesktopWebView: the desktop's stand-in for both web views. It shows no
// page; it keeps what a page would see and do, so the app and the tests can
// drive the page's side:
//
// - load() shows an address: the properties "url" and "isLoading" change at
//   once, and on the next frame's Poll phase the load completes
//   ("estimatedProgress" becomes 1, then load complete), unless automatic
//   completion is off, another address is loaded first, or the test fails
//   the load. Loading "" blanks the view without a load.
// - pageNavigates() is the page following a link: the host's navigation
//   handler may cancel it; otherwise the view loads the address as above.
// - pageCalls() is the page's script calling a host callback, made by the
//   page the view shows; pageCallsFrom() plays back a call made by a page
//   of another address (a frame, or a page the view has left). callPage()
//   calls are kept, with their arguments as JSON texts.
#include <string>
#include <vector>

#include "platform/media/WebView.h"
#include "platform/runtime/Runtime.h"

namespace pf::media {

class DesktopWebView final : public WebView {
public:
    struct PageCall {
        std::string function;
        std::vector<std::string> jsonArgs;
    };

    DesktopWebView(Kind kind, Runtime& runtime);
    ~DesktopWebView() override;

    void load(const std::string& url) override;
    std::string url() const override { return url_; }
    bool isLoading() const override { return loading_; }
    void setViewPort(const Rect& rect) override { viewPort_ = rect; }
    Rect viewPort() const override { return viewPort_; }
    void setVisible(bool visible) override { visible_ = visible && !disposed_; }
    bool isVisible() const override { return visible_; }
    void callPage(const std::string& function, const ValueList& args) override;
    void dispose() override;
    bool isDisposed() const override { return disposed_; }

    // ----- the page's side -----
    // True when the view followed the link (the host did not cancel it).
    bool pageNavigates(const std::string& url);
    // False when no callback is registered under `callbackName`.
    bool pageCalls(const std::string& callbackName, const std::string& name, const ValueList& args = {});
    // The same, made by the page at `page`.
    bool pageCallsFrom(const std::string& page, const std::string& callbackName, const std::string& name,
                       const ValueList& args = {});
    // The load in progress fails now.
    void failLoad(int code, const std::string& text);
    void blockAddress(const std::string& url);
    void releaseKey(int keyCode);
    // The load in progress completes now rather than on the next frame.
    void finishLoad();
    void setAutoComplete(bool autoComplete) { autoComplete_ = autoComplete; }

    // Every address the view loaded or followed, in order.
    const std::vector<std::string>& history() const { return history_; }
    // Navigations the host cancelled.
    const std::vector<std::string>& cancelled() const { return cancelled_; }
    const std::vector<PageCall>& pageCallsMade() const { return pageCalls_; }

private:
    void startLoading(const std::string& url);
    void poll();

    Runtime& runtime_;
    HookId pollHook_{};
    std::string url_;
    bool loading_ = false;
    std::uint64_t loadAskedInFrame_ = 0;
    bool autoComplete_ = true;
    Rect viewPort_{};
    bool visible_ = false;
    bool disposed_ = false;
    std::vector<std::string> history_;
    std::vector<std::string> cancelled_;
    std::vector<PageCall> pageCalls_;
};

}  // namespace pf::media
