// Host discovery against the HTTP side of the test game server: the first
// probe's host found, waves of 5, 10, 15 and 20 probes that each start the
// sequence again, a keyword that must match in its case, late answers that
// change nothing, and a login that finds its host first.
#include "NetTestFixture.h"
#include "net/MyRandomIP.h"
#include "support/HttpTestServer.h"

namespace {

using pf::test::HttpTestServer;

class HostDiscoveryTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        MyRandomIP::SEED = 7;
        MyRandomIP::getNewIP = false;
    }
    void TearDown() override {
        MyRandomIP::SEED = 7;
        MyRandomIP::getNewIP = false;
        NetMessageModel::FunFindHost = nullptr;
        NetTestFixture::TearDown();
    }

    static HttpTestServer::Response text(std::string body) {
        HttpTestServer::Response r;
        r.body = std::move(body);
        return r;
    }

    std::string port() const { return std::to_string(http.port()); }

    HttpTestServer http;
    std::optional<std::string> found;
    int failures = 0;
    void discover(const std::string& address) {
        MyRandomIP::start(address, R"({"设备号":"d"})", [this](const std::string& ip) { found = ip; }, [this] { ++failures; });
    }
};

TEST_F(HostDiscoveryTest, firstProbeAnsweringTheKeywordGivesItsHost) {
    http.route("/checkServer", text("server ok"));
    discover("12?.0.0.1:" + port() + "/checkServer");
    ASSERT_TRUE(waitFor([&] { return found.has_value(); }));
    EXPECT_EQ(*found, "127.0.0.1");
    EXPECT_TRUE(MyRandomIP::getNewIP);
    // The probe carried the request text as its query.
    const auto requests = http.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].target.find("%22%E8%AE%BE%E5%A4%87%E5%8F%B7%22"), std::string::npos) << requests[0].target;
}

TEST_F(HostDiscoveryTest, everyWaveFailingSendsFiftyProbesThenFailsOnce) {
    // The number stands in the path, so every probe reaches the server and
    // is refused (404), and the upper-case keyword of /c7 does not count.
    http.route("/c7/checkServer", text("OK"));
    discover("127.0.0.1:" + port() + "/c?/checkServer");
    ASSERT_TRUE(waitFor([&] { return failures == 1; }));
    EXPECT_FALSE(found);
    EXPECT_EQ(http.requestCount(), 50u);
    // Each wave starts again from the start value.
    std::size_t starts = 0;
    for (const auto& r : http.requests()) starts += r.path() == "/c7/checkServer";
    EXPECT_EQ(starts, 4u);
    EXPECT_FALSE(MyRandomIP::getNewIP);
}

TEST_F(HostDiscoveryTest, sequenceIsTheXorshiftOfTheSignedValue) {
    std::int32_t v = 7;
    v = MyRandomIP::next(v);
    std::uint32_t x = 7;
    x ^= x << 13;
    x ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> 17);
    x ^= x << 5;
    EXPECT_EQ(v, static_cast<std::int32_t>(x));
    EXPECT_EQ(MyRandomIP::next(0), 0);
}

TEST_F(HostDiscoveryTest, loginWithAHostTemplateFindsTheHostThenConnects) {
    pf::test::GameServer game;
    game.answer(100, R"({"结果":true})");
    http.route("/checkServer", text("ok"));
    MyRandomIP::SEED = 1;
    NetMessageModel::getInstance();
    NetMessageModel::Dic->name = "正式";
    NetMessageModel::Dic->ip = "127.0.0.?";
    NetMessageModel::Dic->port_http = http.port();
    NetMessageModel::Dic->port_ws = game.port();
    std::optional<pf::Value> result;
    NetMessageModel::getInstance().onStaticLogin(
        pf::Value::object({{"账号", pf::Value("d:1")}, {"密码", pf::Value("")}}),
        pf::Value(pf::Fn::make([&](const pf::Value& r) { result = r; })));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(result->get("结果").toBoolean());
    EXPECT_EQ(NetMessageModel::Dic->ip, "127.0.0.1");
    EXPECT_TRUE(logged("得到ip：127.0.0.1"));
}

}  // namespace
