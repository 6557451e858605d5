// The desktop web view: cancellable navigation, load completion on a later
// frame, failures, and calls between host and page.
#include <gtest/gtest.h>

#include "platform/media/DesktopWebView.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::media {
namespace {

// Plays both host and page against one DesktopWebView. The constructor registers handlers that
// write navigations, completions and errors into a single list, so the tests can check their order
// as well as their content. Host loads go through load and end on a later frame, while
// pageNavigates asks the navigation handler first and returns whether the page may go on. Tests
// step the runtime to let a pending load complete, or end it by hand with failLoad or finishLoad.
class WebViewTest : public ::testing::Test {
protected:
    WebViewTest() {
        view.setNavigationHandler([this](WebView::Navigation& n) {
            events.push_back("navigate " + n.url);
            // The host cancels by address prefix: rfind from position 0 matches only at the start,
            // so the same text further along an address does not count.
            if (n.url.rfind("http://exit/", 0) == 0 || n.url.rfind("http://log/", 0) == 0) n.cancel();
        });
        view.setLoadCompleteHandler([this](const std::string& url) { events.push_back("complete " + url); });
        view.setLoadErrorHandler([this](const std::string& url, int code, const std::string& text) {
            events.push_back("error " + url + " " + std::to_string(code) + " " + text);
        });
    }

    Runtime runtime{std::make_shared<VirtualClock>()};
    DesktopWebView view{WebView::Kind::System, runtime};
    std::vector<std::string> events;
};

TEST_F(WebViewTest, aLoadCompletesOnTheNextFrameNotDuringTheCall) {
    view.load("https://host/privacy.html?{\"airweb\":true}");
    EXPECT_TRUE(view.isLoading());
    EXPECT_TRUE(events.empty()) << "a host load is no navigation of the page";
    runtime.step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"complete https://host/privacy.html?{\"airweb\":true}"}));
    EXPECT_FALSE(view.isLoading());
    // Further frames must not report the same load again.
    runtime.step(5);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(WebViewTest, theHostCancelsNavigationsThePageStarts) {
    view.load("https://host/index.html");
    runtime.step(1);
    // Removes the completion of the first load, so the list below holds just what the page
    // started.
    events.clear();

    EXPECT_FALSE(view.pageNavigates("http://exit/now"));
    EXPECT_FALSE(view.pageNavigates("http://log/some%20text"));
    EXPECT_TRUE(view.pageNavigates("https://host/next.html"));
    runtime.step(1);
    // The two cancelled addresses appear as "navigate" with no "complete" after them; the accepted
    // one has both.
    EXPECT_EQ(events, (std::vector<std::string>{"navigate http://exit/now", "navigate http://log/some%20text",
                                                "navigate https://host/next.html", "complete https://host/next.html"}));
    EXPECT_EQ(view.url(), "https://host/next.html");
    EXPECT_EQ(view.cancelled(), (std::vector<std::string>{"http://exit/now", "http://log/some%20text"}));
    // The history takes host loads and accepted navigations alike. Cancelled addresses are kept
    // apart in cancelled().
    EXPECT_EQ(view.history(), (std::vector<std::string>{"https://host/index.html", "https://host/next.html"}));
}

TEST_F(WebViewTest, aLaterLoadReplacesOneStillLoadingAndAFailedLoadNeverCompletes) {
    view.load("https://host/a.html");
    // Replaces a.html before any frame has run, so a.html gets neither a completion nor an error.
    view.load("https://host/b.html");
    runtime.step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"complete https://host/b.html"}));

    events.clear();
    view.load("https://host/missing.html");
    view.failLoad(404, "not found");
    // Several frames, so that a completion still pending after the failure would show up.
    runtime.step(3);
    EXPECT_EQ(events, (std::vector<std::string>{"error https://host/missing.html 404 not found"}));
}

TEST_F(WebViewTest, callsGoBothWaysBetweenHostAndPage) {
    std::vector<std::string> received;
    view.addPageCallback("js_to_as", [&](const std::string& name, const ValueList& args) {
        // A page may call without arguments, as "exit" does below; args[0] would then be out of
        // range.
        received.push_back(name + ":" + (args.empty() ? "" : args[0].toString()));
    });
    EXPECT_TRUE(view.pageCalls("js_to_as", "Log", {Value("hello")}));
    EXPECT_TRUE(view.pageCalls("js_to_as", "exit"));
    // No callback is registered under "other", so the call is refused and nothing is received.
    EXPECT_FALSE(view.pageCalls("other", "Log"));
    EXPECT_EQ(received, (std::vector<std::string>{"Log:hello", "exit:"}));

    view.callPage("asTojs", {Value("统计"), Value::object({{"con", Value("登录")}})});
    ASSERT_EQ(view.pageCallsMade().size(), 1u);
    EXPECT_EQ(view.pageCallsMade()[0].function, "asTojs");
    // Arguments cross to the page as JSON text: a string keeps its quotes and an object becomes a
    // literal.
    EXPECT_EQ(view.pageCallsMade()[0].jsonArgs, (std::vector<std::string>{"\"统计\"", "{\"con\":\"登录\"}"}));

    view.removePageCallback("js_to_as");
    EXPECT_FALSE(view.pageCalls("js_to_as", "Log"));
}

TEST_F(WebViewTest, propertiesTellTheAddressAndTheProgress) {
    std::vector<std::string> properties;
    view.setPropertyHandler(
        [&](const std::string& name, const Value& value) { properties.push_back(name + "=" + value.toString()); });
    // Without this the load would finish on the first frame; now it stays open over three frames
    // until finishLoad.
    view.setAutoComplete(false);
    view.load("https://host/bg/index.html");
    runtime.step(3);
    EXPECT_TRUE(view.isLoading());
    view.finishLoad();
    // The order is part of the check: address and loading flag at load, then full progress before
    // the flag drops.
    EXPECT_EQ(properties, (std::vector<std::string>{"url=https://host/bg/index.html", "isLoading=true",
                                                    "estimatedProgress=1", "isLoading=false"}));
}

TEST_F(WebViewTest, aDisposedViewTellsNothingMore) {
    int keys = 0;
    // Adds 1 for this key code and 0 for any other. The release before dispose counts and the one
    // after does not, hence 1 at the end.
    view.setKeyUpHandler([&](int code) { keys += code == 16777238; });
    view.releaseKey(16777238);
    view.load("https://host/a.html");
    view.setVisible(true);
    view.dispose();
    EXPECT_FALSE(view.isVisible());
    runtime.step(2);
    view.releaseKey(16777238);
    EXPECT_FALSE(view.pageNavigates("https://host/b.html"));
    EXPECT_EQ(keys, 1);
    // Neither the load that was pending at dispose nor the later pageNavigates reaches a handler.
    EXPECT_TRUE(events.empty());
}

TEST_F(WebViewTest, aHandlerMayDisposeTheViewItListensTo) {
    // Replaces the constructor's handler. It disposes the view while pageNavigates is still
    // running, so that method has to cope with a disposed view when the handler returns.
    view.setNavigationHandler([this](WebView::Navigation& n) {
        n.cancel();
        view.dispose();
    });
    EXPECT_FALSE(view.pageNavigates("http://exit/"));
    EXPECT_TRUE(view.isDisposed());
}

}  // namespace
}  // namespace pf::media
