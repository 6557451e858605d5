// The web-view bridge and the statistics over the desktop web view: pages
// from app storage, the background page's waiting calls, the calls a page
// may make (and which pages may make them), and the statistics records.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/MySceneManager.h"
#include "core/tools/UriEncoding.h"
#include "net/MyH5View.h"
#include "net/MyStatisticManager.h"
#include "net/StatisticSettings.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/ScriptError.h"
#include "platform/io/Files.h"
#include "platform/media/DesktopWebView.h"
#include "platform/media/WebViewClass.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

namespace {

using pf::Value;
using pf::media::DesktopWebView;

// Drives the bridge between the host program and a web page with a desktop web view, a virtual
// clock and a temporary storage folder, capturing log lines and alerts on the way. A test hands
// over the web view's class or withholds it, makes its calls through MyH5View or
// MyStatisticManager, steps the runtime so that a page can load, and then reads from the view's
// own record what reached the page. The bridge, the settings, the hooks, the managers and the file
// roots are global, so SetUp sets them up and TearDown puts them back for the next test.
class WebBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        // Both hooks capture this, so they must not outlive the fixture: TearDown clears them.
        // They are set after clearAll, which would otherwise remove them.
        CoreHooks::trace = [this](const std::string& line) { lines.push_back(line); };
        CoreHooks::showAlert = [this](const std::string& text, std::function<void()>) { alerts.push_back(text); };
        stage = std::make_shared<AppStage>(runtime);
        stage->stageWidth = 1280;
        stage->stageHeight = 640;
        Config::mStage = stage;
        MainManager::getInstence().init(stage);
        // Kept before the roots are replaced, as the file layer is shared by the whole process and
        // TearDown has to give back what it found.
        savedRoots = pf::io::Files::instance().roots();
        pf::io::Files::instance().setRoots(pf::io::Roots(dir / "app", dir / "storage"));
        dir.write("storage/h5/bg/index.html", "<html></html>");
        dir.write("storage/h5/abc/index.html", "<html></html>");
        // Normalised because the tests compare whole page addresses as text, and a leftover dot
        // segment would make equal paths differ.
        storage = (dir / "storage").lexically_normal().string();
        MyH5View::restoreDefaults();
        StatisticSettings::restoreDefaults();
    }

    void TearDown() override {
        MyH5View::restoreDefaults();
        viewClass.reset();
        StatisticSettings::restoreDefaults();
        pf::io::Files::instance().setRoots(savedRoots);
        // The manager is destroyed through its pointer first and the pointer cleared afterwards; a
        // test that left none skips the call.
        if (MainManager::_instence) MainManager::_instence->destroyF();
        MainManager::_instence = nullptr;
        MySceneManager::restoreDefaults();
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }

    // The launcher's login hook: the bridge gets the web view's class.
    void handOverWebView() { MyH5View::webViewClass = Value(std::static_pointer_cast<pf::Host>(viewClass)); }

    DesktopWebView& view() {
        auto* desktop = dynamic_cast<DesktopWebView*>(viewClass->instance().get());
        EXPECT_TRUE(desktop);
        return *desktop;
    }

    // The records the page received, as the JSON texts of (con, data).
    std::vector<std::string> received() {
        std::vector<std::string> out;
        // With no view yet the answer is an empty list, so a test can ask before any page exists
        // without going through view().
        if (!viewClass->hasInstance()) return out;
        for (const auto& call : view().pageCallsMade()) {
            EXPECT_EQ(call.function, "asTojs");
            EXPECT_EQ(call.jsonArgs.size(), 2u);
            // at() throws on a call with fewer than two arguments, so a malformed record ends the
            // test instead of being read past its end.
            out.push_back(call.jsonArgs.at(0) + " " + call.jsonArgs.at(1));
        }
        return out;
    }

    std::string pageOf(const std::string& name) const { return "file://" + storage + "/h5/" + name + "/index.html"; }

    bool logged(std::string_view text) const {
        // A substring match, so callers need not know what else the log line holds. It is
        // case-sensitive, which the key test relies on.
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    // Declared before viewClass, whose initialiser uses it: members are built in declaration order
    // and destroyed in reverse, so the runtime also outlives the fixture's hold on the class.
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::shared_ptr<AppStage> stage;
    std::shared_ptr<pf::media::WebViewClass> viewClass = std::make_shared<pf::media::WebViewClass>(runtime);
    pf::test::TempDir dir;
    pf::io::Roots savedRoots;
    std::string storage;
    std::vector<std::string> lines;
    std::vector<std::string> alerts;
};

TEST_F(WebBridgeTest, callsMadeBeforeTheBackgroundPageLoadsArriveInOrderAfterIt) {
    handOverWebView();
    // Set ahead of the first call because that call makes the page, and the page's address already
    // carries the init values before any step has run.
    MyH5View::addBGInitValue("appkey", Value("K"));
    MyH5View::doBGControll("统计", Value::object({{"con", Value("a")}}));
    MyH5View::doBGControll("统计", Value::object({{"con", Value("b")}}));
    MyH5View::doBGControll("统计", Value::object({{"con", Value("c")}}));
    ASSERT_TRUE(MyH5View::current());
    EXPECT_TRUE(MyH5View::current()->isBGType());
    EXPECT_TRUE(received().empty()) << "nothing goes out before the page has loaded";
    EXPECT_EQ(MyH5View::waitingCount(), 3u);

    // The comparison is on text, so key order matters: the value added by the test comes first,
    // then the built-in ones, with the IP still null.
    const std::string init = R"({"appkey":"K","项目":")" + Config::NameProgram + R"(","IP":null,"渠道":")" +
                             Config::Platform + R"("})";
    EXPECT_EQ(view().history(), std::vector<std::string>{pageOf("bg") + "?" + UriEncoding::component(init)})
        << "the init values travel percent-encoded";
    // The background page counts as visible but lies off the stage: from x = -1000 with a width of
    // 100 it ends at -900, left of the stage's edge at 0.
    EXPECT_EQ(view().viewPort().x, -1000);
    EXPECT_EQ(view().viewPort().width, 100);
    EXPECT_TRUE(view().isVisible());

    int loadedEvents = 0;
    const pf::Fn onLoaded = pf::Fn::make([&loadedEvents] { ++loadedEvents; });
    // The listener has to be in place before the step, since the page finishes loading within that
    // one step.
    MainManager::getInstence().MEM->addListenF(MyH5View::Event_loaded, onLoaded);
    runtime.step(1);
    EXPECT_EQ(loadedEvents, 1);
    // Made after loading, so it goes straight to the page with no further step, and still lands
    // behind the three that had waited.
    MyH5View::doBGControll("统计", Value::object({{"con", Value("d")}}));
    EXPECT_EQ(received(), (std::vector<std::string>{R"("统计" {"con":"a"})", R"("统计" {"con":"b"})",
                                                    R"("统计" {"con":"c"})", R"("统计" {"con":"d"})"}));
    EXPECT_EQ(MyH5View::waitingCount(), 0u);
    EXPECT_TRUE(logged("初始化BG网页时没有传入用户uid"));
}

TEST_F(WebBridgeTest, withoutTheWebViewClassCallsWaitAndWithNoStaticTheyAreDropped) {
    // The fixture owns a web view class here but has not handed it over, so the bridge has a page
    // object with nothing to show it in.
    MyH5View::doBGControll("统计", Value::null());
    runtime.step(3);
    ASSERT_TRUE(MyH5View::current());
    EXPECT_FALSE(MyH5View::current()->isComp());
    EXPECT_FALSE(viewClass->hasInstance()) << "no page is shown without the class";
    EXPECT_EQ(MyH5View::waitingCount(), 1u);

    // Drops the page and the waiting call of the first half; otherwise current() could still
    // return that page below. The class is then handed over, so that noStatic alone explains why
    // no page appears.
    MyH5View::restoreDefaults();
    handOverWebView();
    MyH5View::noStatic = true;
    MyH5View::doBGControll("统计", Value::null());
    EXPECT_FALSE(MyH5View::current()) << "no page is made for a dropped call";
}

TEST_F(WebBridgeTest, aForegroundPageHoldsBackgroundCallsUntilItCloses) {
    handOverWebView();
    MyH5View::doBGControll("统计", Value::object({{"con", Value("a")}}));
    runtime.step(1);
    ASSERT_EQ(received().size(), 1u);
    // Held by the test so that destroyed() can still be asked after the bridge has moved on to
    // another page.
    const auto background = MyH5View::current();

    int closed = 0;
    auto page = MyH5View::create(false, Value(pf::Fn::make([&closed] { ++closed; })));
    EXPECT_TRUE(background->destroyed()) << "a foreground page replaces the background page";
    EXPECT_EQ(MyH5View::current(), page);
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message and rethrows, because EXPECT_THROW sees just
                // the type of the exception.
                MyH5View::create(false);
            } catch (const pf::ScriptError& e) {
                EXPECT_STREQ(e.what(), MyH5View::kSecondPageError);
                throw;
            }
        },
        pf::ScriptError);
    EXPECT_EQ(MyH5View::current(), page) << "the current page is untouched";

    page->load("abc");
    EXPECT_EQ(MySceneManager::Scene().asHost().get(), page.get());
    // No init values were passed, so the query is the JSON text of null. It appears here because
    // the view has already shown the background page; a first page gets no query at all.
    EXPECT_EQ(view().url(), pageOf("abc") + "?null") << "the shared view always gets the query";
    EXPECT_EQ(view().viewPort().width, 1280);
    runtime.step(1);
    // The foreground page has loaded by now, yet the call is queued: it is meant for the
    // background page and is not given to whichever page is showing.
    MyH5View::doBGControll("统计", Value::object({{"con", Value("b")}}));
    EXPECT_EQ(MyH5View::waitingCount(), 1u);

    // The back key closes the page at once, with no step needed, unlike the page's own exit call,
    // which takes effect after a delay.
    view().releaseKey(MyH5View::kBackKey);
    EXPECT_TRUE(page->destroyed());
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(MyH5View::current()) << "closing the page starts a new background page";
    EXPECT_TRUE(MyH5View::current()->isBGType());
    // The new background page loads in this step and takes the call that waited through the
    // foreground page's life.
    runtime.step(1);
    EXPECT_EQ(received().back(), R"("统计" {"con":"b"})");
}

TEST_F(WebBridgeTest, aForegroundPageReplacesABackgroundPageThatFoundNoPackage) {
    // Removed before the first call, so the background page looks for its package and finds none.
    // Such a page must still give way like a loaded one.
    std::filesystem::remove_all(dir / "storage/h5/bg");
    handOverWebView();
    MyH5View::doBGControll("统计", Value::null());
    const auto background = MyH5View::current();
    auto page = MyH5View::create(false);
    EXPECT_TRUE(background->destroyed());
    EXPECT_EQ(MyH5View::current(), page) << "no background page starts in its place";
    page->load("abc");
    runtime.step(1);
    EXPECT_TRUE(page->isComp());
}

TEST_F(WebBridgeTest, theFirstPageWithoutInitValuesHasNoQuery) {
    handOverWebView();
    auto page = MyH5View::create(false);
    page->load("abc");
    EXPECT_EQ(view().history(), std::vector<std::string>{pageOf("abc")});
}

TEST_F(WebBridgeTest, aMissingLocalPageStaysEmptyAndAlertsOnlyOffTheDesktop) {
    handOverWebView();
    struct Case {
        const char* os;
        std::vector<std::string> alerts;
    };
    for (const Case& c : {Case{"Windows 10", {}}, Case{"Android 12", {"没有nothere文件"}}}) {
        // Each round starts from a reset bridge, so the count of one waiting call at its end
        // cannot include the round before; the class is handed over again after the reset.
        MyH5View::restoreDefaults();
        handOverWebView();
        alerts.clear();
        Config::OS = c.os;
        MyH5View::doBGControll("统计", Value::null());
        // Replaces the background page before any step has run, so that page never loads and its
        // call is still queued when the round ends.
        auto page = MyH5View::create(false);
        page->load("nothere");
        EXPECT_EQ(alerts, c.alerts) << c.os;
        EXPECT_EQ(view().url(), "") << "the page stays empty";
        runtime.step(2);
        EXPECT_FALSE(page->isComp());
        page->destroyF();
        EXPECT_EQ(MyH5View::waitingCount(), 1u) << "the background call still waits";
    }
}

// Page callbacks: what each name does, and who may call.
TEST_F(WebBridgeTest, pageCallbacksLogExitAndReachCustomHandlers) {
    handOverWebView();
    int closed = 0;
    auto page = MyH5View::create(false, Value(pf::Fn::make([&closed] { ++closed; })));
    std::vector<Value> got;
    page->addCustomEventListener("pay", Value(pf::Fn::make([&got](const Value& v) { got.push_back(v); })));
    page->load("abc", Value::object({{"k", Value(1)}}));
    runtime.step(1);

    EXPECT_TRUE(view().pageCalls("js_to_as", "pay", {Value(5)}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].toNumber(), 5);
    EXPECT_TRUE(view().pageCalls("js_to_as", "Log", {Value("hi")}));
    EXPECT_TRUE(logged("H5Log:  hi"));
    // A name without a handler is still accepted by the view and simply has no effect; the page
    // stays open.
    EXPECT_TRUE(view().pageCalls("js_to_as", "nobody"));
    EXPECT_FALSE(page->destroyed());

    EXPECT_TRUE(view().pageCalls("js_to_as", "exit"));
    // A step is a thirtieth of a second: 14 steps make 467 ms and 16 make 533 ms, so the two
    // checks place the closing around half a second after the exit call.
    runtime.step(14);  // 467 ms
    EXPECT_FALSE(page->destroyed());
    runtime.step(2);  // 533 ms
    EXPECT_TRUE(page->destroyed());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(view().isVisible());
}

TEST_F(WebBridgeTest, onlyThePagesOwnFolderAndConfiguredHostsMayCallTheHost) {
    handOverWebView();
    // The entry names a port, but the cases below show that scheme and host decide: a caller on
    // another port, or on none, is accepted, and letter case in the host is ignored.
    MyH5View::allowedHosts = {"https://pages.example.org:8443"};
    auto page = MyH5View::create(false);
    int calls = 0;
    page->addCustomEventListener("pay", Value(pf::Fn::make([&calls] { ++calls; })));
    page->load("abc");
    runtime.step(1);

    struct Case {
        std::string caller;
        bool accepted;
    };
    // The refused callers each miss by one point: a parent segment that leads out of the page's
    // folder, a folder that merely begins with the same letters, the wrong scheme, the allowed
    // name in the path, as the front of a longer host or as user information before the @ sign,
    // and an empty address.
    const std::vector<Case> cases{
        {pageOf("abc"), true},
        {"file://" + storage + "/h5/abc/sub/page.html#top", true},
        {"https://pages.example.org/other.html", true},
        {"https://PAGES.example.org:9/x", true},
        {pageOf("bg"), false},
        {"file://" + storage + "/h5/abc/../bg/index.html", false},
        {"file://" + storage + "/h5/abcd/index.html", false},
        {"http://pages.example.org/other.html", false},
        {"https://evil.example.com/pages.example.org/", false},
        {"https://pages.example.org.evil.com/", false},
        {"https://pages.example.org@evil.com/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The counter runs on over all the cases, so each one is judged by its difference: 1 when
        // the call came through, 0 when it was refused.
        const int before = calls;
        view().pageCallsFrom(c.caller, "js_to_as", "pay");
        EXPECT_EQ(calls - before, c.accepted ? 1 : 0) << c.caller;
    }
    EXPECT_FALSE(view().pageNavigates("https://evil.example.com/index.html"));
    EXPECT_TRUE(view().pageNavigates("https://pages.example.org/next.html"));
    view().pageCallsFrom("https://evil.example.com/", "js_to_as", "exit");
    // A second is well past the delay of an accepted exit, so a page still open here shows that
    // the call was refused and not merely pending.
    runtime.advance(1000);
    runtime.step(1);
    EXPECT_FALSE(page->destroyed()) << "a foreign page cannot close the page either";
}

// ----- statistics -----

TEST_F(WebBridgeTest, statisticsRecordsGoOutInTheOrderMade) {
    handOverWebView();
    MyStatisticManager::init(StatisticSettings::key());
    EXPECT_FALSE(MyH5View::current()) << "init alone makes no page";
    MyStatisticManager::onRegistF();
    MyStatisticManager::onLoginF();
    MyStatisticManager::onStartMission(Value("拼音-00-0"));
    MyStatisticManager::customEvent("btn_a", Value::null());
    MyStatisticManager::onMissionFailed(Value("拼音-12-3"), "btn_exit");
    // The address holds the whole JSON text percent-encoded. Encoding goes character by character,
    // so the encoded fragment can be searched for inside it.
    EXPECT_NE(view().url().find(UriEncoding::component(R"("appkey":"3E9A0C5D27B14F68A3D90E2C5B71F046")")),
              std::string::npos);
    // The page loads halfway: five records were queued before this step and five follow it
    // directly, so the order is checked across the change from waiting to sending.
    runtime.step(1);
    MyStatisticManager::getGold(5, "r");
    MyStatisticManager::onPlayerLevelUp(2);
    MyStatisticManager::onFinishMission(Value("拼音-03-2"));
    MyStatisticManager::onLoginF2();
    MyStatisticManager::exitF();
    // A record without details carries no data field, whereas a null event value is kept and
    // written out as null.
    EXPECT_EQ(received(), (std::vector<std::string>{
                              R"("统计" {"con":"注册"})",
                              R"("统计" {"con":"登录"})",
                              R"("统计" {"con":"开始任务","data":{"mission":"拼音-00-0"}})",
                              R"("统计" {"con":"事件","data":{"name":"btn_a","value":null}})",
                              R"("统计" {"con":"任务失败","data":{"mission":"拼音-12-3","reason":"btn_exit"}})",
                              R"("统计" {"con":"获得金币","data":{"gold":5,"reason":"r"}})",
                              R"("统计" {"con":"升级","data":{"lv":2}})",
                              R"("统计" {"con":"任务完成","data":{"mission":"拼音-03-2"}})",
                              R"("统计" {"con":"登录2"})",
                              R"("统计" {"con":"离开"})",
                          }));
}

TEST_F(WebBridgeTest, theStatisticsKeyIsASettingThatRefusesOtherForms) {
    EXPECT_EQ(StatisticSettings::key(), "3E9A0C5D27B14F68A3D90E2C5B71F046");
    StatisticSettings::configure(pf::CommandLine::withEnvironment(
        {"--statistics-key=00112233445566778899AABBCCDDEEFF"}, {{"PF_STATISTICS_KEY", "FFEEDDCCBBAA99887766554433221100"}}));
    EXPECT_EQ(StatisticSettings::key(), "00112233445566778899AABBCCDDEEFF") << "the command line wins";
    // One value has lower-case letters, one has 4 characters instead of 32, and one ends in G,
    // which is no hexadecimal digit. After each refusal the key set earlier stays in force.
    for (const char* bad : {"00112233445566778899aabbccddeeff", "0011", "00112233445566778899AABBCCDDEEFG"}) {
        StatisticSettings::configure(pf::CommandLine::withEnvironment({}, {{"PF_STATISTICS_KEY", bad}}));
        EXPECT_EQ(StatisticSettings::key(), "00112233445566778899AABBCCDDEEFF") << bad;
    }
    EXPECT_TRUE(logged("统计appkey设置无效"));
    // Looks for the lower-case run found in the first refused value; the accepted key is in upper
    // case and could not match.
    EXPECT_FALSE(logged("aabbcc")) << "the refused value is not logged";
}

}  // namespace
