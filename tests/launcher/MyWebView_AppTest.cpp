// The agreement's web window over the desktop web view: its first page, the
// address rules a page meets when it navigates, the trusted host of its page
// callbacks, and closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LauncherFixture.h"
#include "launcher/MyWebView_App.h"
#include "platform/dyn/Fn.h"
#include "platform/media/DesktopWebView.h"

namespace pf::test {
namespace {

// Opens the window through one helper and drives its desktop web view by hand, with no network
// involved. The runtime is stepped to finish loads, and pageNavigates plays a page following an
// address and reports whether the view may go there. The end function only raises a counter, so
// the cases can tell one closing from none or two. The address cases share that counter and open a
// new window each, which is why they compare against values read just before the navigation.
constexpr const char* kPage = "https://www.ziver.cn/ziver/agreement/vtne/privacy.html";

class MyWebView_AppTest : public LauncherFixture {
protected:
    std::shared_ptr<MyWebView_App> open(Value options = Value::object(), Value data = Value::object({{"k", 1}})) {
        window = MyWebView_App::create(
            kPage, std::move(data), [this] { ++ends; }, *stage, std::move(options),
            {"https://www.ziver.cn", "https://site.example"}, runtime);
        return window;
    }
    // The cast to a reference throws std::bad_cast if the window was built over another kind of
    // web view, so a wrong set-up fails at once.
    media::DesktopWebView& view() { return dynamic_cast<media::DesktopWebView&>(*window->webAir); }

    std::shared_ptr<MyWebView_App> window;
    int ends = 0;
};

TEST_F(MyWebView_AppTest, theFirstPageLoadsOffStageThenShowsAndLoadsOnceMore) {
    open(Value::object({{"width", 600}, {"height", 400}}));
    // The data object is written as JSON after a "?", with airweb added as its last key: {"k":1}
    // becomes ?{"k":1,"airweb":true}.
    EXPECT_EQ(window->urlIndex, std::string(kPage) + "?{\"k\":1,\"airweb\":true}");
    EXPECT_FALSE(view().isVisible());
    const auto port = view().viewPort();
    // A size without a position is centred on the 1280 × 720 stage, which gives x 340 and y 160
    // here.
    EXPECT_EQ(port.x, (1280 - 600) / 2.0);
    EXPECT_EQ(port.y, (720 - 400) / 2.0);
    EXPECT_EQ(port.width, 600);

    runtime.step(3);
    EXPECT_TRUE(view().isVisible());
    // The reload completes as well within these steps; if that completion loaded again, the
    // history would hold a third entry.
    EXPECT_EQ(view().history(), (std::vector<std::string>{window->urlIndex, window->urlIndex}))
        << "only the first completion loads the page again";

    // Null data, an empty end function and an empty host list are all accepted. Only x is given,
    // so the width falls back to the stage's 1280.
    auto plain = MyWebView_App::create(kPage, Value::null(), {}, *stage, Value::object({{"x", 7}}), {}, runtime);
    EXPECT_EQ(plain->urlIndex, kPage) << "without data the address stays as it is";
    EXPECT_EQ(plain->webAir->viewPort().x, 7);
    EXPECT_EQ(plain->webAir->viewPort().width, 1280) << "no size: the stage's";
}

TEST_F(MyWebView_AppTest, pageAddressesFollowTheRulesInOrder) {
    struct Case {
        const char* label;
        const char* before;  // a page the view is led to first, "" none
        const char* address;
        bool ios;
        bool cancelled;
        bool closed;
        const char* heard;  // the text the event function receives, "" none
        bool reloaded;
    };
    // An empty "before" leaves the window on its own first page, whose host is allowed to raise
    // events. The cases with another host, a look-alike, a user-info address or plain http show
    // that the navigation is still cancelled but the event function hears nothing.
    const Case cases[] = {
        {"exit with anything after it", "", "http://exit/now?x=1", false, true, true, "", false},
        {"log swallowed", "", "http://log/hello", false, true, false, "", false},
        {"trace swallowed", "", "http://trace/hello", false, true, false, "", false},
        {"an error address", "", "ERROR:404", false, true, true, "", false},
        {"the black-listed page goes back", "", "https://site.example/ysz.html", false, true, false, "", true},
        {"a blocking entry only blocks", "", "https://site.example/block.html", false, true, false, "", false},
        {"an event on the agreement host", "", "http://share/a/b", false, true, false, "a/b", false},
        {"an event name must end at a slash", "", "http://sharex/a", false, false, false, "", false},
        {"an event from another host", "https://elsewhere.example/p", "http://share/a", false, true, false, "", false},
        {"an event from a look-alike host", "https://www.ziver.cn.evil.example/", "http://share/a", false, true,
         false, "", false},
        {"an event from a user-info address", "https://www.ziver.cn@evil.example/", "http://share/a", false, true,
         false, "", false},
        {"an event from plain http", "http://www.ziver.cn/p", "http://share/a", false, true, false, "", false},
        {"any other address loads", "", "https://elsewhere.example/q", false, false, false, "", false},
        {"iOS hands addresses encoded", "", "http%3A%2F%2Fexit%2F", true, true, true, "", false},
        {"encoded elsewhere stays encoded", "", "http%3A%2F%2Fexit%2F", false, false, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string heard;
        Value events = Value::object({{"share", Value(Fn::make([&heard](const std::string& rest) { heard = rest; }))}});
        open(Value::object({{"事件", events}}));
        window->decodeAddresses = c.ios;
        // Type 1 only cancels the navigation. The page ysz.html is not added here and yet sends
        // the view back to urlIndex, so that rule comes with the window.
        window->addToBlackList("https://site.example/block.html", 1);
        // The first load and its one repeat must be over before the history is counted, or the
        // repeat would pass for a reload caused by the address.
        runtime.step(3);
        if (*c.before) {
            ASSERT_TRUE(view().pageNavigates(c.before));
        }
        // Both baselines are taken after the "before" page, so neither that navigation nor earlier
        // cases count towards the result.
        const std::size_t loads = view().history().size();
        const int endsBefore = ends;

        EXPECT_EQ(view().pageNavigates(c.address), !c.cancelled);
        EXPECT_EQ(window->isClosed(), c.closed);
        EXPECT_EQ(view().isDisposed(), c.closed);
        EXPECT_EQ(ends - endsBefore, c.closed ? 1 : 0);
        EXPECT_EQ(heard, c.heard);
        // The count alone would not say which address was loaded, so the last entry must also be
        // the window's own first address.
        const bool reloaded = view().history().size() == loads + 1 && view().history().back() == window->urlIndex;
        EXPECT_EQ(reloaded, c.reloaded);
        window->closeWin();
    }
}

TEST_F(MyWebView_AppTest, aFailedLoadClosesTheWindowOnceWithItsTitleBar) {
    open();
    window->uiTitle = std::make_shared<classic::Sprite>();
    stage->addChild(window->uiTitle);
    // This second reference keeps the bar alive if the window lets go of its own, so its parent
    // can still be checked.
    auto title = window->uiTitle;

    // The load fails before any step has run, while the view is still hidden; it must not be shown
    // afterwards.
    view().failLoad(-1, "no network");
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(view().isDisposed());
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(title->parent(), nullptr);
    EXPECT_EQ(ends, 1);
    // Neither a second close nor steps still due may run the end function again.
    window->closeWin();
    runtime.step(3);
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace pf::test
