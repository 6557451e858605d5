#pragma once
// The server link on a virtual clock: a runtime with its stage and frame
// loop, the configuration at its defaults, the channel's statics as the
// main module sets them (WebSocket with JSON bodies, failure results and the
// close event on), and the log and debug lines captured. Teardown drops the
// channel, the login service, the player and every request in flight, so no
// test leaves state behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "net/CmdRand.h"
#include "net/LoginStore.h"
#include "net/MgsSocket.h"
#include "net/MyResourceVersion.h"
#include "net/NetClock.h"
#include "net/NetMessageModel.h"
#include "net/NetSettings.h"
#include "net/Net_HttpRequest.h"
#include "net/Net_SocketCMD.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/GameServer.h"
#include "support/Pump.h"

class NetTestFixture : public ::testing::Test {
protected:
    // 8 seconds of the channel's clock at 30 frames a second.
    static constexpr int kTimeoutFrames = 240;

    void SetUp() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        CoreHooks::trace = [this](const std::string& line) { lines.push_back(line); };
        Config::playSpeedTrue = 30;
        stage = std::make_shared<AppStage>(runtime);
        Config::mStage = stage;
        MainManager::getInstence().init(stage);

        MgsSocket::restoreDefaults();
        MgsSocket::useWebSocket = true;
        MgsSocket::websocket_useJson = true;
        MgsSocket::needAutoBadResult = true;
        MgsSocket::needCloseEvent = true;
        MainManager::getInstence().MEM->addListenF(std::string(MgsSocket::Event_Close), closeListener);
    }

    void TearDown() override {
        if (PlayerMain::hasPlayer()) PlayerMain::getPlayer().destroyF();
        if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
        // The address table the model made outlives it; the next test (one
        // of another fixture, when the whole program runs) starts without.
        NetMessageModel::Dic.reset();
        if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
        Net_HttpRequest::cancelAll();
        NetClock::reset();
        LoginStore::current.reset();
        NetSettings::restoreDefaults();
        MgsSocket::restoreDefaults();
        Net_SocketCMD::URL_Http.clear();
        if (MainManager::_instence) MainManager::_instence->destroyF();
        MainManager::_instence = nullptr;
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }

    MgsSocket& channel() { return MgsSocket::getInstance(); }

    // Opens the channel to the server and waits until it stands at both
    // ends: the server has opened this connection (a connection of an
    // earlier channel may still be open there, until the server sees it end).
    void connect(pf::test::GameServer& to) {
        std::optional<bool> opened;
        const std::size_t before = to.openedConnections();
        channel().Fun_connect = pf::Fn::make([&opened](bool ok) { opened = ok; });
        channel().connectF(to.host(), to.port());
        ASSERT_TRUE(pf::test::waitUntil(runtime, [&] { return opened.has_value(); }));
        ASSERT_TRUE(*opened);
        ASSERT_TRUE(pf::test::waitUntil(runtime, [&] { return to.openedConnections() > before; }));
    }

    // Everything a listener has been given.
    struct Answers {
        std::vector<pf::Value> got;
        std::size_t size() const { return got.size(); }
        const pf::Value& operator[](std::size_t i) const { return got.at(i); }
    };

    // A request of `cmd` with the fields of `json` (none when empty) and a
    // once-listener that records its answers; sent at once.
    std::shared_ptr<Answers> request(int cmd, const std::string& json = {}) {
        auto answers = std::make_shared<Answers>();
        auto command = std::make_shared<Net_SocketCMD>(cmd);
        if (!json.empty())
            if (auto fields = pf::Json::parseOrNull(json).asObject())
                for (const auto& [key, value] : *fields) command->writeValue_Dic(key, value);
        command->funAddListener(pf::Value(pf::Fn::make([answers](const pf::Value& v) { answers->got.push_back(v); })),
                                true);
        command->sendF(true);
        return answers;
    }

    // A command without reply (statistics, records).
    void notify(int cmd, const std::string& json = {}) {
        auto command = std::make_shared<Net_SocketCMD>(cmd);
        if (!json.empty())
            if (auto fields = pf::Json::parseOrNull(json).asObject())
                for (const auto& [key, value] : *fields) command->writeValue_Dic(key, value);
        command->sendF(false, false);
    }

    bool waitFor(const std::function<bool()>& done) { return pf::test::waitUntil(runtime, done); }

    // One update check of `group` run to its end: its result (null when it
    // never ended).
    pf::Value checkUpdate(int group = 0) {
        std::optional<pf::Value> result;
        MyResourceVersion::getInstance().checkUpdate([&result](const pf::Value& r) { result = r; }, {}, group);
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        return result.value_or(pf::Value::null());
    }

    // The texts of a list (an update result's ids).
    static std::vector<std::string> ids(const pf::Value& list) {
        std::vector<std::string> out;
        if (auto a = list.asArray())
            for (std::size_t i = 0; i < a->length(); ++i) out.push_back(a->get(i).toString());
        return out;
    }

    static bool isCannotReach(const pf::Value& v) {
        return v.isObject() && v.get("结果").isBoolean() && !v.get("结果").toBoolean() &&
               v.get("失败原因").toString() == "无法连接到服务器";
    }

    bool logged(std::string_view text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    }

    // Waits until everything the server has sent so far on the connection
    // has been received, by pushing a marker behind it: for tests that check
    // that something did not happen.
    static constexpr int kMarker = 999;
    void sync(pf::test::GameServer& server) {
        int seen = 0;
        const pf::Fn marker = pf::Fn::make([&seen](const pf::Value&) { ++seen; });
        channel().addCmdListener(kMarker, marker);
        server.push({static_cast<std::uint16_t>(kMarker), ""});
        ASSERT_TRUE(waitFor([&] { return seen > 0; }));
        channel().removeCmdListener(kMarker, marker);
    }

    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>();
    pf::Runtime runtime{clock};
    std::shared_ptr<AppStage> stage;
    std::vector<std::string> lines;
    int closeEvents = 0;
    pf::Fn closeListener = pf::Fn::make([this] { ++closeEvents; });
};
