// GameClientPeer: the batched game client's requests answered from tables.
#include "GameClientPeer.h"

#include <fstream>
#include <iterator>

#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

Value element(const Value& id, bool ok, const Value& data) {
    return Value::object({{"type", Value(ok ? "result" : "error")}, {"data", data}, {"id", id}});
}

const char* jobName(int job) {
    switch (job) {
        case 1: return "战士";
        case 2: return "刺客";
        case 3: return "法师";
        default: return "";
    }
}

}  // namespace

GameClientPeer::GameClientPeer(const std::filesystem::path& tables) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tables, ec)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (auto value = pf::Json::parse(text); value && value->isObject()) tables_[entry.path().stem().string()] = *value;
    }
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
    for (const Value& request : list->items()) out.asArray()->push(one(request));
    response.contentType = "application/json; charset=utf-8";
    response.body = pf::Json::stringify(out).value_or("[]");
    return response;
}

Value GameClientPeer::one(const Value& request) {
    const Value id = request.get("id");
    const std::string type = request.get("type").toString();
    const auto firstRows = [](const Value& sheet, const std::string& key) {
        const Value rows = sheet.isObject() ? sheet.get(std::string_view(key)) : Value::null();
        return rows.asArray() ? rows : Value::null();
    };
    if (type == "saveJson" || type == "getJson") {
        const std::string key = request.get("roleId").toString() + "\n" + request.get("name").toString();
        std::lock_guard lock(mutex_);
        if (type == "saveJson") {
            saved_[key] = pf::Json::stringify(request.get("data")).value_or("null");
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
        const Value rows = firstRows(table("jinengbiao").get("技能动作"), request.get("skillId").toString());
        return rows.isNullish() ? element(id, false, Value("no such skill")) : element(id, true, rows);
    }
    return element(id, false, Value("unknown type"));
}
