// The desktop native extension: the answers of "MyFun" and status events
// delivered on the frame thread.
#include <gtest/gtest.h>

#include "platform/dyn/Json.h"
#include "platform/media/DesktopNativeExtension.h"
#include "platform/media/DesktopUrlOpener.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::media {
namespace {

// Drives a DesktopNativeExtension through its call entry and its status listener, on a runtime
// whose virtual clock moves when a test steps it. Queries are checked by their return value, while
// permission answers and logs are checked as "code|level" strings gathered by the listener. A test
// that expects a status has to step the runtime first, because the extension holds events back
// until a frame runs.
class NativeExtensionTest : public ::testing::Test {
protected:
    NativeExtensionTest() {
        extension.setStatusListener([this](const std::string& code, const std::string& level) {
            statuses.push_back(code + "|" + level);
            // Overwritten by each status, so a test sees the frame state of the last one
            // delivered.
            inFrame = runtime.inFrame();
        });
    }

    Value myFun(std::initializer_list<Value> args) {
        const ValueList list(args);
        return extension.call("MyFun", list);
    }

    Runtime runtime{std::make_shared<VirtualClock>()};
    std::shared_ptr<DesktopUrlOpener> urls = std::make_shared<DesktopUrlOpener>(true);
    // Declared after runtime and urls because members are built in declaration order and this one
    // is constructed from both.
    DesktopNativeExtension extension{runtime, urls};
    std::vector<std::string> statuses;
    bool inFrame = false;
};

TEST_F(NativeExtensionTest, onlyTheAppsOwnExtensionOpens) {
    EXPECT_TRUE(NativeExtension::open("ff.corvi.myane", "", runtime));
    EXPECT_FALSE(NativeExtension::open("ff.corvi.other", "", runtime));
    EXPECT_FALSE(NativeExtension::open("ff.corvi.myane", "special", runtime));
}

TEST_F(NativeExtensionTest, queriesAnswerAtOnceWithJsonTexts) {
    const Value network = myFun({Value("获得手机网络")});
    ASSERT_TRUE(network.isString());
    EXPECT_EQ(Json::parseOrNull(network.toString())["网络"], Value("WIFI"));

    myFun({Value("写入UUID"), Value("12345:678")});
    EXPECT_EQ(extension.deviceNumber(), "12345:678");
    // The number stored by 写入UUID comes back here under 设备号, so the two commands share state
    // within one extension.
    const Value info = Json::parseOrNull(myFun({Value("获得手机信息"), Value::null()}).toString());
    EXPECT_EQ(info["设备号"], Value("12345:678"));
    EXPECT_FALSE(info["系统"].toString().empty());

    EXPECT_TRUE(extension.call("OtherFun", {}).isUndefined());
}

TEST_F(NativeExtensionTest, aPermissionIsAnsweredByAStatusEventOnTheNextFrame) {
    EXPECT_TRUE(myFun({Value("获取权限"), Value(R"({"type":"camera"})")}).isUndefined());
    myFun({Value("获取权限"), Value("not json")});
    EXPECT_TRUE(statuses.empty()) << "never during the call";
    runtime.step(1);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "权限结果|1");
    // A prefix test: rfind from position 0 can match only at the start. The level after the bar is
    // left open.
    EXPECT_EQ(statuses[1].rfind("权限报错|", 0), 0u);
    EXPECT_TRUE(inFrame);
}

TEST_F(NativeExtensionTest, raisedStatusEventsArriveInOrderAndNotAfterDispose) {
    extension.raiseStatus("更新失败", "0");
    myFun({Value("写入UUID"), Value("x")});
    myFun({Value("no such command")});
    runtime.step(1);
    EXPECT_EQ(statuses, (std::vector<std::string>{"更新失败|0", "log|写入UUID：x", "log|未知命令：no such command"}));

    // Still waiting when dispose runs, so the count stays at 3 although two more frames pass.
    extension.raiseStatus("log", "late");
    extension.dispose();
    runtime.step(2);
    EXPECT_EQ(statuses.size(), 3u);
    EXPECT_TRUE(myFun({Value("获得手机网络")}).isUndefined());
}

TEST_F(NativeExtensionTest, theAppMarketOpensThroughTheUrlOpener) {
    myFun({Value("打开应用市场"), Value("x.y"), Value("com.xiaomi.market")});
    EXPECT_EQ(urls->opened(), (std::vector<std::string>{"market://details?id=x.y"}));
}

}  // namespace
}  // namespace pf::media
