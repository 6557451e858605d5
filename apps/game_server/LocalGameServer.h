#pragma once
// LocalGameServer: the game server of a desktop run, on 127.0.0.1. It
// answers from a content folder (written by the content build):
//
//   course.json     {class, mission}: pushed as command 3 after a login, and
//                   what lesson starts are checked against
//   player.json     the player record pushed as command 101 after a login
//   resources.json  [{id, type, version, group, file}] offered by the update
//                   side; files under files/
//   update.json     the same, offered too when the server is opened to offer
//                   an update (game_server --offer-update)
//
// WebSocket commands: 100 login (any account: a desktop run has
// no accounts to check), 102 lesson start ("开始课程") and step completion
// ("完成步骤", followed by a 101 push of the lesson's progress), 103
// accepted, 107 profile changes and 109 phone binding (AccountPeer: the code
// is always AccountPeer's fixed one); the usage statistics and learning
// records (106, 108: the app waits for no reply), the heartbeat (2) and
// anything else go unanswered (and logged). HTTP: "/OpenApp",
// "/toGlobalResource" and downloads (UpdateServer), "/checkServer",
// "/SendError" (the error report, kept in the log) and the message board at
// "/game" (AccountPeer, in the board's and the ticker's forms; nobody
// reviews a desktop run's messages, so a sent one is listed at once), and
// the fight's batched game client at "/client" (GameClientPeer, from
// tables/ of the content; what it saves is kept in the keep file).
//
// Each request gives one log line, with every secret masked (LogRedaction
// for JSON, and query or form values under a secret key). A failed accept is
// logged and accepting goes on shortly after; a client over its limits
// (below) is logged and closed.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "GameClientPeer.h"
#include "platform/dyn/Value.h"
#include "support/AccountPeer.h"
#include "support/GameServer.h"
#include "support/UpdateServer.h"

class LocalGameServer {
public:
    using LogSink = std::function<void(const std::string& line)>;

    // Null with the reason in `error` when the content folder is not usable.
    // With `offerUpdate` the update side also offers what update.json of the
    // content lists (a run that updates); every file it names must be there.
    // With `keepFile` the fight's saved JSON ("saveJson") is kept there
    // from one run to the next (GameClientPeer).
    static std::unique_ptr<LocalGameServer> open(const std::filesystem::path& content, LogSink log, std::string& error,
                                                 bool offerUpdate = false, const std::filesystem::path& keepFile = {});
    ~LocalGameServer();

    // What one WebSocket client may cost: a message from it at most this
    // large, and at most this much of its answers waiting unsent; past
    // either it is closed.
    static constexpr std::size_t kMaxMessageBytes = 1u << 20;
    static constexpr std::size_t kMaxQueuedBytes = 16u << 20;

    std::uint16_t wsPort() const { return game_.port(); }
    std::size_t openConnections() const { return game_.openConnections(); }
    std::uint16_t httpPort() const { return update_->port(); }

    // The log line of a WebSocket command / an HTTP request.
    static std::string commandLine(const pf::test::GameServer::Request& request);
    static std::string httpLine(const pf::test::HttpTestServer::Request& request, int status);
    // Query or form text with the values of secret keys masked.
    static std::string redactForm(std::string_view form);

private:
    LocalGameServer(std::filesystem::path content, LogSink log);

    std::vector<pf::test::GameServer::Reply> onLogin(const pf::test::GameServer::Request& request);
    std::vector<pf::test::GameServer::Reply> onLesson(const pf::test::GameServer::Request& request);

    std::filesystem::path content_;
    LogSink log_;
    pf::Value course_;
    pf::Value player_;
    // news.json, when the content has one: {"登录公告": text} is announced
    // (command 4) after every login.
    pf::Value news_;
    std::mutex mutex_;
    std::map<std::string, int> progress_;
    pf::test::AccountPeer account_;
    pf::test::GameServer game_;
    std::unique_ptr<pf::test::UpdateServer> update_;
    std::unique_ptr<GameClientPeer> client_;
};
