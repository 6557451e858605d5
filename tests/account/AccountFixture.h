#pragma once
// The account and service screens on the real headless GPU layer: the
// content pack's bundles built from content/ by the content builder, the
// test game server with the account peer (commands 107 and 109) logged in,
// the message host on a local HTTP server, taps replayed from recorded touch
// scripts, and the system browser and dialer replaced by a recorder.
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"
#include "support/AccountPeer.h"
#include "support/GameServer.h"
#include "support/HttpTestServer.h"

class MyTextInput;

class AccountFixture : public UiFixture {
protected:
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Logs in (answer 100) and pushes the player record (command 101).
    void login(const std::string& playerJson = R"({"uid": 4321, "nick": "小明", "head": "1"})");
    // Pushes a player change and waits for it to arrive.
    void pushPlayer(const std::string& json, const std::function<bool()>& arrived);
    // Replays a touch script, one frame per script frame, then `tail` frames.
    void play(const std::string& script, const std::function<void(const std::string&)>& onMark = {}, int tail = 0);
    bool waitFor(const std::function<bool()>& done);
    // Bodies of the requests of that number the server received.
    std::vector<pf::Value> requests(int number) const;
    // The text of the alert on screen, "" without one.
    static std::string alertText();
    // Answers the alert on screen with OK.
    void answerAlert();
    // The live input placed over `name`.
    static std::shared_ptr<MyTextInput> input(const std::string& name);

    static inline std::unique_ptr<pf::test::TempDir> built;
    pf::test::GameServer server;
    pf::test::AccountPeer peer;
    pf::test::HttpTestServer http;
    std::vector<std::string> opened;  // addresses handed to the browser or dialer
    std::string savedProduct;
    std::string savedDevice;
    std::shared_ptr<pf::gpu::DisplayObject> carriedRoot;
    // The screens registered by name, as the main module registers them.
    std::unique_ptr<pf::ModuleClasses> classes;
};
