// GameClientPeer: the batched game client's requests answered from tables.
#include "GameClientPeer.h"

#include <fstream>
#include <iterator>

#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// The request's id is echoed as it came, whether or not the request succeeded. On failure data
// holds the reason as text instead of the payload.
Value element(const Value& id, bool ok, const Value& data) {
    return Value::object({{"type", Value(ok ? "result" : "error")}, {"data", data}, {"id", id}});
}

// These texts are the sheet keys that getLevelInfo looks up in the "renwushujubiao" table, so they
// must match the table's spelling exactly.
const char* jobName(int job) {
    switch (job) {
        case 1: return "战士";
        case 2: return "刺客";
        case 3: return "法师";
        default: return "";
    }
}

}  // namespace

GameClientPeer::GameClientPeer(const std::filesystem::path& tables, std::filesystem::path keepFile)
    : keepFile_(std::move(keepFile)) {
    loadKept();
    std::error_code ec;
    // With the error_code overload a missing folder gives an empty iteration instead of an
    // exception, so construction goes on with no tables.
    for (const auto& entry : std::filesystem::directory_iterator(tables, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The file name without its extension becomes the table name: guaiwuNPCbiao.json is found
        // as "guaiwuNPCbiao". A file that does not parse, or whose top level is not an object, is
        // passed over.
        if (auto value = pf::Json::parse(text); value && value->isObject()) tables_[entry.path().stem().string()] = *value;
    }
}

// The saved map's key: role id and name.
namespace {
// writeKept splits a key at the first separator, so a role id must not contain a newline, while a
// name may. one() spells the same separator as a literal "\n"; the two have to change together.
constexpr char kKeySep = '\n';
}

// The file is read into a local map that replaces saved_ only once all of it has been accepted, so
// a half-good file never leaves partial state. An empty path or an absent file is a normal first
// start and sets no error.
void GameClientPeer::loadKept() {
    std::error_code ec;
    if (keepFile_.empty() || !std::filesystem::exists(keepFile_, ec)) return;
    std::ifstream in(keepFile_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::optional<Value> kept = pf::Json::parse(text);
    // A file that exists but cannot be opened has its fail bit set without end-of-file, so neither
    // test holds and it is treated like a malformed one.
    bool ok = in.good() || in.eof();
    std::map<std::string, std::string> saved;
    if (ok && kept && kept->isObject()) {
        for (const auto& [roleId, names] : *kept->asObject()) {
            const auto byName = names.asObject();
            // A single role whose value is not an object rejects the whole file.
            if (!byName) {
                ok = false;
                break;
            }
            // The nesting is flattened here: {"7": {"a": 1}} becomes the key "7", newline, "a"
            // with the text "1".
            for (const auto& [name, data] : *byName)
                saved[roleId + kKeySep + name] = pf::Json::stringify(data).value_or("null");
        }
    } else {
        ok = false;
    }
    if (ok) {
        saved_ = std::move(saved);
        return;
    }
    // Nothing is thrown away: the file is kept aside for a look.
    std::filesystem::path aside = keepFile_;
    // The += operator appends to the file name itself, where /= would have named an entry below
    // it.
    aside += ".broken";
    std::filesystem::rename(keepFile_, aside, ec);
    keepError_ = keepFile_.string() + " is not a saved map; set aside as " + aside.string();
}

// The caller passes the candidate map rather than having saved_ written, so it can commit to
// memory after the disk has succeeded. Without a keep file this succeeds at once and saves live in
// memory only.
bool GameClientPeer::writeKept(const std::map<std::string, std::string>& saved, std::string& error) const {
    if (keepFile_.empty()) return true;
    Value all = Value::object();
    for (const auto& [key, text] : saved) {
        const std::size_t at = key.find(kKeySep);
        const std::string roleId = key.substr(0, at), name = key.substr(at + 1);
        Value byName = all.get(std::string_view(roleId));
        if (!byName.isObject()) {
            byName = Value::object();
            // Nothing puts byName back into all after it is filled below, so this relies on a
            // copied Value sharing its object.
            all.set(std::string_view(roleId), byName);
        }
        byName.set(std::string_view(name), pf::Json::parseOrNull(text));
    }
    const std::string body = pf::Json::stringify(all).value_or("{}");
    std::filesystem::path part = keepFile_;
    part += ".part";
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the part file
    // fails and that is reported.
    if (!keepFile_.parent_path().empty()) std::filesystem::create_directories(keepFile_.parent_path(), ec);
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << body;
        // A short body may still sit in the stream's buffer; flushing first makes a full disk show
        // in the test below rather than be lost in the destructor.
        out.flush();
        if (!out) {
            error = "cannot write " + part.string();
            return false;
        }
    }
    std::filesystem::rename(part, keepFile_, ec);
    if (ec) {
        error = "cannot replace " + keepFile_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void GameClientPeer::install(pf::test::HttpTestServer& http) {
    http.handle(kPath, [this](const pf::test::HttpTestServer::Request& r) { return answer(r.body); });
}

Value GameClientPeer::table(const std::string& name) const {
    auto found = tables_.find(name);
    return found == tables_.end() ? Value::null() : found->second;
}

pf::test::HttpTestServer::Response GameClientPeer::answer(const std::string& body) {
    pf::test::HttpTestServer::Response response;
    const std::optional<Value> parsed = pf::Json::parse(body);
    const auto list = parsed ? parsed->asArray() : nullptr;
    if (!list) {
        response.status = 400;
        response.body = "a batch is a JSON array";
        return response;
    }
    Value out = Value::array();
    // Requests run one after another, so a getJson sees what a saveJson earlier in the same batch
    // kept. A request that fails adds an error element and the rest still run.
    for (const Value& request : list->items()) out.asArray()->push(one(request));
    response.contentType = "application/json; charset=utf-8";
    response.body = pf::Json::stringify(out).value_or("[]");
    return response;
}

Value GameClientPeer::one(const Value& request) {
    const Value id = request.get("id");
    const std::string type = request.get("type").toString();
    // Gives the whole row array under the key. A sheet that is not an object and an entry that is
    // not an array both come back as null, which callers turn into one error answer.
    const auto firstRows = [](const Value& sheet, const std::string& key) {
        const Value rows = sheet.isObject() ? sheet.get(std::string_view(key)) : Value::null();
        return rows.asArray() ? rows : Value::null();
    };
    if (type == "saveJson" || type == "getJson") {
        const std::string key = request.get("roleId").toString() + "\n" + request.get("name").toString();
        // The lock is held across the file write too, so two saves cannot use the same part file
        // at once or commit in a different order than they were written.
        std::lock_guard lock(mutex_);
        if (type == "saveJson") {
            // The change is made on a copy and moved in after the write, so a failed save leaves
            // the earlier value in place for getJson.
            std::map<std::string, std::string> next = saved_;
            next[key] = pf::Json::stringify(request.get("data")).value_or("null");
            std::string error;
            if (!writeKept(next, error)) return element(id, false, Value("not kept: " + error));
            saved_ = std::move(next);
            return element(id, true, Value::null());
        }
        auto found = saved_.find(key);
        return element(id, true, found == saved_.end() ? Value::null() : pf::Json::parseOrNull(found->second));
    }
    if (type == "getMosterData") {
        const Value rows = firstRows(table("guaiwuNPCbiao").get("怪物表"), request.get("mid").toString());
        return rows.isNullish() ? element(id, false, Value("no such monster")) : element(id, true, rows.asArray()->get(0));
    }
    if (type == "getLevelInfo") {
        const Value sheet = table("renwushujubiao").get(jobName(request.get("job").toInt32()));
        return sheet.isObject() ? element(id, true, sheet) : element(id, false, Value("no such job"));
    }
    if (type == "getSkill") {
        // The client gets the full array of rows here, whereas getMosterData sends just the first.
        const Value rows = firstRows(table("jinengbiao").get("技能动作"), request.get("skillId").toString());
        return rows.isNullish() ? element(id, false, Value("no such skill")) : element(id, true, rows);
    }
    return element(id, false, Value("unknown type"));
}
