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
//
// With a keep file, what "saveJson" keeps lives from one run to the next:
// the file holds {roleId: {name: data}} and is replaced whole (written
// beside it, then renamed) by every save; a save that cannot be written is
// answered with an error and not kept. A keep file that cannot be read as
// such an object is set aside as <file>.broken, and the peer starts empty.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/dyn/Value.h"
#include "support/HttpTestServer.h"

class GameClientPeer {
public:
    static constexpr const char* kPath = "/client";

    explicit GameClientPeer(const std::filesystem::path& tables, std::filesystem::path keepFile = {});
    // The keep file was unreadable and was set aside (its reason).
    const std::string& keepError() const { return keepError_; }
    // Serves kPath on `http`; the peer must outlive the server.
    void install(pf::test::HttpTestServer& http);
    pf::test::HttpTestServer::Response answer(const std::string& body);

private:
    pf::Value one(const pf::Value& request);
    pf::Value table(const std::string& name) const;

    void loadKept();
    bool writeKept(const std::map<std::string, std::string>& saved, std::string& error) const;

    std::map<std::string, pf::Value> tables_;
    std::filesystem::path keepFile_;
    std::string keepError_;
    std::mutex mutex_;
    std::map<std::string, std::string> saved_;  // roleId + "\n" + name -> JSON text
};
