// The embedded web view's class: its shared view and release.
#include "platform/media/WebViewClass.h"

namespace pf::media {

WebViewClass::~WebViewClass() { release(); }

std::shared_ptr<WebView> WebViewClass::instance() {
    if (!view_) view_ = WebView::create(WebView::Kind::Embedded, runtime_);
    return view_;
}

void WebViewClass::release() {
    if (!view_) return;
    auto view = std::move(view_);
    view_.reset();
    view->dispose();
}

}  // namespace pf::media
