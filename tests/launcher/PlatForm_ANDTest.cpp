// The platform object: its channel from the packaged "VerType" folder, its
// one creation callback 100 ms after the lookup, the native extension's
// commands and status events, the login hook and the log into the loaded
// main module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LauncherFixture.h"
#include "launcher/PlatForm_AND.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/media/DesktopNativeExtension.h"
#include "platform/media/WebViewClass.h"

namespace pf::test {
namespace {

class PlatForm_ANDTest : public LauncherFixture {};

// The platform object as the running main module sees it.
class PlatForm_ANDModuleTest : public LauncherFixture {
protected:
    // The agreement and the packed module must be in place before launch, and PF can be read only
    // once the module has loaded. A failed ASSERT here keeps the test body from running, so the
    // tests may use pf and extension without checking them.
    void SetUp() override {
        markAgreementAccepted();
        packModule(mainModule());
        launch();
        settle();
        ASSERT_TRUE(launcher->loader);
        pf = configStatic("PF").asHost<PlatForm_AND>();
        ASSERT_TRUE(pf);
        extension = std::dynamic_pointer_cast<media::DesktopNativeExtension>(pf->MANE->EC);
        ASSERT_TRUE(extension);
    }
    Value call(const char* method, ValueList args = {}) { return pf->callMethod(method, args); }
    // The list is read from the module's static at each call. The module makes a new array
    // whenever it opens, so a copy kept across a restart would be stale.
    std::vector<std::string> logged() const {
        std::vector<std::string> lines;
        const Value list = configStatic("logged");
        for (std::size_t i = 0; i < list.length(); ++i) lines.push_back(list.at(i).toString());
        return lines;
    }

    std::shared_ptr<PlatForm_AND> pf;
    std::shared_ptr<media::DesktopNativeExtension> extension;
};

TEST_F(PlatForm_ANDTest, theChannelComesFromTheFirstVerFileWithItsLastFourCharactersCut) {
    struct Case {
        const char* label;
        std::vector<std::string> files;  // under the application directory
        const char* channel;
    };
    // The cut is by length and not by extension: "Oppo.version" has twelve characters, and without
    // the last four "Oppo.ver" remains. A name matches when ".ver" stands anywhere in it, but a
    // folder does not count as a channel file.
    const Case cases[] = {
        {"no folder", {}, "Local"},
        {"empty folder", {"VerType/"}, "Local"},
        {"no .ver file", {"VerType/readme.txt"}, "Local"},
        {"a channel file", {"VerType/Huawei.ver"}, "Huawei"},
        {".ver inside the name", {"VerType/Oppo.version"}, "Oppo.ver"},
        {"a folder named like one", {"VerType/Vivo.ver/x"}, "Local"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one file store, so a channel file left by an earlier case would
        // otherwise be found by the next one.
        files->removeFolder(io::Root::Application, "VerType");
        for (const auto& name : c.files) {
            // A trailing slash asks for an empty folder. Other names become empty files, which is
            // enough because the channel is taken from the name alone.
            if (name.back() == '/') {
                files->makeFolders(io::Root::Application, name);
            } else {
                ASSERT_TRUE(files->write(io::Root::Application, name, std::vector<std::uint8_t>{}));
            }
        }
        int calls = 0;
        auto platform = PlatForm_AND::create([&calls] { ++calls; }, *files, runtime);
        runtime.step(10);
        EXPECT_EQ(platform->Platform, c.channel);
        // The channel must read the same as a C++ field and as a dynamic property, the way a
        // module reaches it.
        EXPECT_EQ(platform->getProperty("Platform"), Value(c.channel));
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(PlatForm_ANDTest, theCreationCallbackComesOnce100MsAfterTheLookup) {
    int calls = 0;
    auto platform = PlatForm_AND::create([&calls] { ++calls; }, *files, runtime);
    // Stopping at 99 ms proves that the callback is not early; the last millisecond completes the
    // delay, and the further steps show that it does not repeat.
    runtime.advance(99);
    EXPECT_EQ(calls, 0);
    runtime.advance(1);
    runtime.step(2);
    EXPECT_EQ(calls, 1);
    runtime.step(20);
    EXPECT_EQ(calls, 1);
}

TEST_F(PlatForm_ANDModuleTest, onLoginHandsTheWebViewClassToTheBridgeAndCallsBackAtOnce) {
    const ClassRecord* bridge = launcher->loader->findClass(PlatForm_AND::kWebViewBridge);
    ASSERT_TRUE(bridge);
    // The module sets this static to null when it opens, so a value found later can only have come
    // from the login call.
    EXPECT_TRUE(bridge->getStatic("webViewClass").isNull());
    int calls = 0;
    call("onLogin", {Value(Fn::make([&calls] { ++calls; }))});
    // There is no settling in between: the callback has to run before onLogin returns.
    EXPECT_EQ(calls, 1);
    auto webViewClass = bridge->getStatic("webViewClass").asHost<media::WebViewClass>();
    ASSERT_TRUE(webViewClass);
    EXPECT_EQ(webViewClass->instance(), webViewClass->instance()) << "one shared embedded view";
    EXPECT_EQ(webViewClass->instance()->kind(), media::WebView::Kind::Embedded);

    launcher->on重启();
    settle();
    ASSERT_TRUE(launcher->loader);
    // A restart opens the module anew and resets its static to null, so the class record is looked
    // up again through the current loader.
    const ClassRecord* fresh = launcher->loader->findClass(PlatForm_AND::kWebViewBridge);
    ASSERT_TRUE(fresh);
    call("on登陆验证", {Value(Fn::make([&calls] { ++calls; }))});
    call("onLogin", {Value(Fn::make([&calls] { ++calls; }))});
    // One call came before the restart, and on登陆验证 and onLogin add one each, which makes three.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(fresh->getStatic("webViewClass").asHost<media::WebViewClass>(), webViewClass)
        << "the reloaded module gets the same class";
    EXPECT_TRUE(call("getLoginName").isNull());
    EXPECT_EQ(call("on获得登陆验证").length(), 0u);
}

TEST_F(PlatForm_ANDModuleTest, theNetworkStateIsTheNetworkFieldOfTheAnswerOrTheAnswerItself) {
    struct Case {
        const char* label;
        Value answer;  // undefined: the stand-in's own
        Value expected;
    };
    const Case cases[] = {
        {"the device's JSON", Value(), Value("WIFI")},
        {"not JSON", Value("wifi?"), Value::null()},
        {"not a text", Value(3), Value(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.answer.isUndefined()) extension->answer("获得手机网络", c.answer);
        // The starting text tells a callback that never ran from one that was handed null, the
        // expected result for text that is not JSON.
        Value got = "unset";
        call("get手机网络", {Value(Fn::make([&got](const Value& v) { got = v; }))});
        // Strict comparison also checks the type, so the number 3 must not come back as the text
        // "3".
        EXPECT_TRUE(strictEquals(got, c.expected)) << got.toString();
    }
}

TEST_F(PlatForm_ANDModuleTest, deviceCommandsReachTheExtensionAndItsAnswersTheCaller) {
    call("on写入设备号", {Value("dev-42")});
    Value info;
    call("on获取设备信息", {Value(Fn::make([&info](const Value& v) { info = v; })), Value::object({{"q", 1}})});
    // The id written by the first call is read back from the device's JSON, so both commands must
    // have reached the same extension.
    EXPECT_EQ(Json::parseOrNull(info.toString()).get("设备号"), Value("dev-42"));

    // The main module's market call goes through MANE.EC.
    const Value ec = pf->getProperty("MANE").get("EC");
    ASSERT_TRUE(ec.isHost());
    // The extension records the second argument as the command; "MyFun" does not appear in the
    // list. Likewise on写入设备号 shows up there as 写入UUID.
    const ValueList market{Value("MyFun"), Value("打开应用市场"), Value("x.y"), Value::null()};
    ec.asHost()->callMethod("call", market);
    EXPECT_EQ(extension->commands(),
              (std::vector<std::string>{"写入UUID", "获得手机信息", "打开应用市场"}));
}

TEST_F(PlatForm_ANDModuleTest, aPermissionStatusAnswersThePendingCallbackOnce) {
    std::vector<std::string> answers;
    const Value record = Value(Fn::make([&answers](const std::string& v) { answers.push_back(v); }));
    call("on获取权限", {record, Value("camera")});
    settle(2);
    EXPECT_EQ(answers, (std::vector<std::string>{"1"})) << "the stand-in grants a well-formed request";

    extension->answer("获取权限", Value());  // from now on the device answers by itself
    call("on获取权限", {record, Value("mic")});
    // The error status answers "0" and uses up the pending callback, so the "1" raised right after
    // it finds nobody waiting.
    extension->raiseStatus("权限报错", "denied");
    extension->raiseStatus("权限结果", "1");
    settle(2);
    EXPECT_EQ(answers, (std::vector<std::string>{"1", "0"})) << "a refusal answers 0; a second status goes nowhere";
}

TEST_F(PlatForm_ANDModuleTest, statusEventsAreDroppedLoggedOrPassedOn) {
    extension->raiseStatus("更新失败", "x");
    extension->raiseStatus("log", "from the device");
    extension->raiseStatus("支付", "done");
    settle(2);
    // 更新失败 leaves no line, "log" writes its level as it is, and a code without a handler is
    // written with its level into one message.
    EXPECT_EQ(logged(), (std::vector<std::string>{"from the device", "收到未处理的ANE回调-->，支付，:::，done"}));

    std::vector<std::string> passed;
    pf->setProperty("FunANEEvent", Value(Fn::make([&passed](const std::string& code, const std::string& level) {
                        passed.push_back(code + "/" + level);
                    })));
    // With FunANEEvent set, the same code goes to that function instead of the log, so the log
    // stays at its two earlier lines.
    extension->raiseStatus("支付", "again");
    settle(1);
    EXPECT_EQ(passed, (std::vector<std::string>{"支付/again"}));
    EXPECT_EQ(logged().size(), 2u);
}

TEST_F(PlatForm_ANDModuleTest, aRestartDropsTheCallbacksTheOldModuleLeft) {
    int heard = 0;
    // The request is not settled before the restart, so its answer is still outstanding when the
    // old module goes.
    call("on获取权限", {Value(Fn::make([&heard](const std::string&) { ++heard; })), Value("camera")});
    pf->setProperty("FunANEEvent", Value(Fn::make([&heard](const std::string&, const std::string&) { ++heard; })));
    launcher->on重启();
    settle();
    // An unhandled code would reach FunANEEvent if the old module's function were still set.
    extension->raiseStatus("other", "x");
    settle(2);
    EXPECT_EQ(heard, 0);
    // The platform object itself outlives the restart, and the new module is given the same one.
    EXPECT_EQ(configStatic("PF").asHost<PlatForm_AND>(), pf);
}

}  // namespace
}  // namespace pf::test
