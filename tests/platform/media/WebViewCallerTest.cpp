// The desktop web view tells the host which page makes a page-to-host call:
// the page it shows, or the page a played-back call names.
#include <gtest/gtest.h>

#include "platform/media/DesktopWebView.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::media {
namespace {

// Records callingPage() at the start and end of a page callback, for a call from the shown page,
// one from a named page and one nested in another. During a call the view names its caller, and
// outside of calls the name is empty.
TEST(WebViewCallerTest, theCallingPageIsKnownDuringTheCallOnly) {
    Runtime runtime{std::make_shared<VirtualClock>()};
    DesktopWebView view{WebView::Kind::Embedded, runtime};
    std::vector<std::string> callers;
    view.addPageCallback("js_to_as", [&](const std::string& name, const ValueList&) {
        callers.push_back(name + " " + view.callingPage());
        // Runs the same callback again before the outer one has returned. The inner call has to
        // put the caller back, so the list ends with "after" for frame.example and then "after"
        // for other.example.
        if (name == "outer") view.pageCallsFrom("https://frame.example/", "js_to_as", "inner");
        callers.push_back("after " + view.callingPage());
    });
    view.load("file:///storage/h5/abc/index.html");
    EXPECT_TRUE(view.pageCalls("js_to_as", "shown"));
    EXPECT_TRUE(view.pageCallsFrom("https://other.example/x.html", "js_to_as", "outer"));
    EXPECT_EQ(callers, (std::vector<std::string>{"shown file:///storage/h5/abc/index.html",
                                                 "after file:///storage/h5/abc/index.html",
                                                 "outer https://other.example/x.html", "inner https://frame.example/",
                                                 "after https://frame.example/", "after https://other.example/x.html"}));
    EXPECT_EQ(view.callingPage(), "");
    view.dispose();
    // A disposed view refuses the call and says so by its return value.
    EXPECT_FALSE(view.pageCallsFrom("https://other.example/", "js_to_as", "late"));
}

}  // namespace
}  // namespace pf::media
