#pragma once
// GameClientPeer: the game server's side of the fight's batched HTTP game
// client. A POST of a JSON array of requests {type, id, ...} to "/client"
// is answered with a JSON array of {type ("result" or "error"), data, id},
// one element per request, in order:
//   "saveJson" {roleId, name, data}  keeps data for the role under name
//   "getJson"  {roleId, name}        what was kept (null when nothing)
//   "getMosterData" {mid}            the first monster row of that id
//   "getLevelInfo" {job}             the level rows of the job (1 warrior,
//                                    2 assassin, 3 mage), level -> rows
//   "getSkill" {skillId}             the action rows of a skill
// (`id` is the client's send id, so no request names a row by it).
// The tables are the content pack's fight tables as JSON (tables/<name>.json
// below the server's content folder); a missing folder leaves the table
// requests answering errors. A body that is not a JSON array gets 400.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/dyn/Value.h"
#include "support/HttpTestServer.h"

class GameClientPeer {
public:
    static constexpr const char* kPath = "/client";

    explicit GameClientPeer(const std::filesystem::path& tables);
    // Serves kPath on `http`; the peer must outlive the server.
    void install(pf::test::HttpTestServer& http);
    pf::test::HttpTestServer::Response answer(const std::string& body);

private:
    pf::Value one(const pf::Value& request);
    pf::Value table(const std::string& name) const;

    std::map<std::string, pf::Value> tables_;
    std::mutex mutex_;
    std::map<std::string, std::string> saved_;  // roleId + "\n" + name -> JSON text
};
