// The game server's host and port settings: defaults by product, overrides
// from the command line or the environment, and refused values.
#include <gtest/gtest.h>

#include <string>

#include "NetTestFixture.h"
#include "platform/runtime/CommandLine.h"

namespace {

class NetSettingsTest : public NetTestFixture {};

TEST_F(NetSettingsTest, gameServerHostsFollowTheProductAndPortsReplaceTheProductsOnlyWhenSet) {
    EXPECT_EQ(NetSettings::gameHost("Ziver拼音"), NetSettings::kDefaultGameHost);
    EXPECT_EQ(NetSettings::gameHost("另一个"), NetSettings::kDefaultGameHost);
    EXPECT_EQ(NetSettings::gameHost("Ziver算术"), NetSettings::kDefaultArithmeticGameHost);
    EXPECT_EQ(NetSettings::gameWsPort(40000), 40000);
    EXPECT_EQ(NetSettings::gameHttpPort(40001), 40001);

    NetSettings::configure(pf::CommandLine::withEnvironment(
        {"--game-host=127.0.0.1", "--game-ws-port=4100"},
        {{"PF_GAME_HOST", "ignored.example"}, {"PF_GAME_HTTP_PORT", "4101"}, {"PF_ARITHMETIC_GAME_HOST", "a.local"}}));
    EXPECT_EQ(NetSettings::gameHost("Ziver拼音"), "127.0.0.1");
    EXPECT_EQ(NetSettings::gameHost("Ziver算术"), "a.local");
    EXPECT_EQ(NetSettings::gameWsPort(40000), 4100);
    EXPECT_EQ(NetSettings::gameHttpPort(40001), 4101);

    // Values of the wrong form keep the previous ones.
    for (const char* host : {"", "http://x", "x/y", "x:1", "a b"})
        EXPECT_FALSE(NetSettings::setGameHost(host)) << host;
    for (const char* port : {"", "0", "65536", "12a", "-1", "999999"})
        EXPECT_FALSE(NetSettings::setGameWsPort(port)) << port;
    NetSettings::configure(pf::CommandLine::withEnvironment({"--game-host=x/y", "--game-http-port=0"}, {}));
    EXPECT_EQ(NetSettings::gameHost("Ziver拼音"), "127.0.0.1");
    EXPECT_EQ(NetSettings::gameHttpPort(40001), 4101);
    EXPECT_TRUE(logged("游戏服务器端口设置无效"));
}

}  // namespace
