#pragma once
// WebViewClass: the embedded web view as a class value, what the launcher's
// platform object hands the main module's web-view bridge at login. The
// class keeps one shared view, made on first use and reused by every page,
// and a class-wide release for when the app leaves.
#include <memory>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/media/WebView.h"

namespace pf::media {

class WebViewClass final : public Host {
public:
    explicit WebViewClass(Runtime& runtime) : runtime_(runtime) {}
    ~WebViewClass() override;

    // The one shared embedded view; a fresh one after release().
    std::shared_ptr<WebView> instance();
    bool hasInstance() const { return view_ != nullptr; }
    // Disposes of the shared view: no event of it arrives afterwards.
    void release();

    std::string_view className() const override { return "WebView"; }

private:
    Runtime& runtime_;
    std::shared_ptr<WebView> view_;
};

}  // namespace pf::media
