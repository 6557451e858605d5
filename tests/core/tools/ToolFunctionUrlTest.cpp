// Opening addresses: the browser, or the app market of the channel through
// the platform object's native extension (the desktop stand-in).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../CoreTestFixture.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Host.h"
#include "platform/media/DesktopNativeExtension.h"
#include "platform/media/DesktopUrlOpener.h"

namespace {

using pf::Value;

// The extension context as the platform object's wrapper offers it
// (`MANE.EC`): "call" with the function name, then its arguments.
class ContextHost final : public pf::Host {
public:
    explicit ContextHost(std::shared_ptr<pf::media::NativeExtension> ext) : ext_(std::move(ext)) {}
    std::string_view className() const override { return "ExtensionContext"; }
    Value callMethod(std::string_view name, std::span<const Value> args) override {
        // The check for empty arguments also protects the two lines below, which need a first
        // argument to skip and to read.
        if (name != "call" || args.empty()) return pf::Host::callMethod(name, args);
        // Stores the arguments without the leading function name, so an entry starts with what the
        // function itself receives. It is recorded before the call goes on to the extension.
        calls.emplace_back(args.begin() + 1, args.end());
        return ext_->call(args[0].toString(), args.subspan(1));
    }
    std::vector<std::vector<Value>> calls;

private:
    std::shared_ptr<pf::media::NativeExtension> ext_;
};

// A host with one readable property, standing for the platform object and
// its extension wrapper.
class HolderHost final : public pf::Host {
public:
    HolderHost(std::string name, Value value) : name_(std::move(name)), value_(std::move(value)) {}
    std::string_view className() const override { return "Holder"; }
    // Answers for the one name it was given, so a caller that asks first and one that reads
    // directly get matching answers.
    bool hasProperty(std::string_view name) const override { return name == name_; }
    Value getProperty(std::string_view name) const override { return name == name_ ? value_ : Value(); }

private:
    std::string name_;
    Value value_;
};

// Keeps two openers apart, one for the browser and one behind the extension, so a test can tell
// which way an address took.
class ToolFunctionUrlTest : public CoreTestFixture {
protected:
    void SetUp() override {
        CoreTestFixture::SetUp();
        // The opener is static and shared by the whole program, so TearDown has to take it out
        // again or later tests would still use it.
        Tool_Function::urlOpener = browser;
        context = std::make_shared<ContextHost>(std::make_shared<pf::media::DesktopNativeExtension>(runtime, market));
        // Builds the chain from the inside out: the platform object has "MANE", that has "EC", and
        // this is the context which receives the calls.
        const Value mane(std::make_shared<HolderHost>("EC", Value(context)));
        platformObject = Value(std::make_shared<HolderHost>("MANE", mane));
    }
    void TearDown() override {
        Tool_Function::urlOpener = nullptr;
        CoreTestFixture::TearDown();
    }

    std::shared_ptr<pf::media::DesktopUrlOpener> browser = std::make_shared<pf::media::DesktopUrlOpener>(true);
    // What the extension's own market call opens.
    std::shared_ptr<pf::media::DesktopUrlOpener> market = std::make_shared<pf::media::DesktopUrlOpener>(true);
    std::shared_ptr<ContextHost> context;
    Value platformObject;
};

TEST_F(ToolFunctionUrlTest, marketAddressesGoToTheChannelsMarketOrTheBrowser) {
    struct Case {
        const char* name;
        const char* channel;
        bool withPlatformObject;
        std::string url;
        // Null differs from undefined here: the market call is made, but with a null package.
        Value package;  // undefined: no market call
        std::string appId;
    };
    // Four channel spellings lead to a package, with "Oppo" and "oppo" sharing one. "Local" has no
    // package but still calls the market. "bubugao" uses the browser in spite of the platform
    // object, as do a missing platform object and an ordinary web address.
    const Case cases[] = {
        {"Xiaomi", "Xiaomi", true, "market://details?id=x.y", Value("com.xiaomi.market"), "x.y"},
        {"Huawei", "Huawei", true, "market://details?id=x.y", Value("com.huawei.appmarket"), "x.y"},
        {"Oppo", "Oppo", true, "market://details?id=x.y", Value("com.oppo.market"), "x.y"},
        {"oppo", "oppo", true, "market://details?id=x.y", Value("com.oppo.market"), "x.y"},
        {"other channel", "Local", true, "market://details?id=x.y", Value::null(), "x.y"},
        {"no app id", "Xiaomi", true, "market://details", Value("com.xiaomi.market"), ""},
        {"bubugao", "bubugao", true, "market://details?id=x.y", Value(), ""},
        {"no platform object", "Xiaomi", false, "market://details?id=x.y", Value(), ""},
        {"web page", "Xiaomi", true, "https://www.ziver.cn/yszc.html", Value(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context and the browser are shared by all rows and keep their records, so each row
        // compares with the counts taken just before its call.
        const std::size_t calls = context->calls.size();
        const std::size_t opened = browser->opened().size();
        Config::Platform = c.channel;
        Config::PF = c.withPlatformObject ? platformObject : Value::null();

        Tool_Function::onOpenNetURL(c.url);

        // An undefined package marks a browser row: no new call on the context, and exactly one
        // new address, passed on unchanged.
        if (c.package.isUndefined()) {
            EXPECT_EQ(context->calls.size(), calls);
            ASSERT_EQ(browser->opened().size(), opened + 1);
            EXPECT_EQ(browser->opened().back(), c.url);
            continue;
        }
        // The two ways exclude each other, so a market row must leave the browser's list as it
        // was.
        EXPECT_EQ(browser->opened().size(), opened);
        ASSERT_EQ(context->calls.size(), calls + 1);
        const auto& args = context->calls.back();
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(args[0], Value("打开应用市场"));
        EXPECT_EQ(args[1], Value(c.appId));
        EXPECT_TRUE(deepEquals(args[2], c.package));
        // The desktop extension builds the address anew from the app id. With no id in the given
        // address it still opens one, ending in "id=".
        EXPECT_EQ(market->opened().back(), "market://details?id=" + c.appId);
    }
}

TEST_F(ToolFunctionUrlTest, addressesOfOtherSchemesAreNotOpened) {
    // Both addresses reach the opener, which lists them as refused and not as opened, and each
    // leaves one log line.
    Tool_Function::onOpenNetURL("javascript:alert(1)");
    Tool_Function::onOpenNetURL("file:///etc/passwd");
    EXPECT_TRUE(browser->opened().empty());
    EXPECT_EQ(browser->refused().size(), 2u);
    EXPECT_EQ(logLines.size(), 2u);
}

}  // namespace
