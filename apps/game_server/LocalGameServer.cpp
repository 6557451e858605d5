// LocalGameServer: the desktop run's game server over the shared peers.
#include "LocalGameServer.h"

#include <fstream>
#include <iterator>

#include "core/LogRedaction.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;
using pf::test::GameServer;
using pf::test::HttpTestServer;
using pf::test::UpdateServer;

// In this file 3, 4 and 101 are only sent, while 100 and 102 also have handlers registered in
// open().
constexpr std::uint16_t kStaticData = 3;
constexpr std::uint16_t kAnnouncement = 4;
constexpr std::uint16_t kLogin = 100;
constexpr std::uint16_t kPlayer = 101;
constexpr std::uint16_t kLesson = 102;
// Commands a desktop run accepts without keeping anything. The usage
// statistics (106) and the learning records (108) go out without waiting for
// a reply, so they get none: an answer would reach no listener.
constexpr std::uint16_t kAccepted[] = {103};

// Both failure paths put the file name into the error. On success the error text is left
// untouched, so callers must test the returned value and not the text.
std::optional<Value> readJson(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::string why;
    auto value = pf::Json::parse(text, &why);
    if (!value) error = file.string() + ": " + why;
    return value;
}

std::string json(const Value& v) { return pf::Json::stringify(v).value_or("null"); }

// The reason is added only when there is one: a success is {"结果": true}, and a refusal adds "失败原因"
// beside false.
std::string result(bool ok, const std::string& reason = {}) {
    Value r = Value::object({{"结果", Value(ok)}});
    if (!reason.empty()) r.set("失败原因", Value(reason));
    return json(r);
}

}  // namespace

LocalGameServer::LocalGameServer(std::filesystem::path content, LogSink log)
    : content_(std::move(content)), log_(std::move(log)) {}

LocalGameServer::~LocalGameServer() = default;

// Works in stages: the content is read and checked, the resources are offered, then the handlers
// are registered on the two servers. Each failure fills the error and returns null, and the
// unique_ptr releases whatever was built by then.
std::unique_ptr<LocalGameServer> LocalGameServer::open(const std::filesystem::path& content, LogSink log,
                                                       std::string& error, bool offerUpdate,
                                                       const std::filesystem::path& keepFile) {
    auto course = readJson(content / "course.json", error);
    if (!course) return nullptr;
    auto player = readJson(content / "player.json", error);
    if (!player) return nullptr;
    auto resources = readJson(content / "resources.json", error);
    if (!resources) return nullptr;
    // onLogin sends both parts to the client and onLesson walks "class" as an object, so a course
    // lacking either is refused at the start.
    if (!course->get("class").isObject() || !course->get("mission").isObject()) {
        error = "course.json needs \"class\" and \"mission\"";
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. The sink is moved away here, so
    // later lines must log through log_ and not through the parameter.
    std::unique_ptr<LocalGameServer> server(new LocalGameServer(content, std::move(log)));
    server->course_ = *course;
    server->player_ = *player;
    // The news file is optional, but one that exists and does not parse still stops the server
    // from opening.
    if (std::error_code ec; std::filesystem::exists(content / "news.json", ec)) {
        auto news = readJson(content / "news.json", error);
        if (!news) return nullptr;
        server->news_ = *news;
    }
    server->update_ = std::make_unique<UpdateServer>(content / "files");
    // Each resource, and whether it comes from update.json.
    std::vector<std::pair<Value, bool>> offered;
    // Anything but a list counts as no resources here, whereas update.json below must be a list.
    if (auto list = resources->asArray())
        for (std::size_t i = 0; i < list->length(); ++i) offered.emplace_back(list->get(i), false);
    if (offerUpdate) {
        auto update = readJson(content / "update.json", error);
        if (!update) return nullptr;
        auto list = update->asArray();
        if (!list) {
            error = "update.json: a list of resources";
            return nullptr;
        }
        for (std::size_t i = 0; i < list->length(); ++i) offered.emplace_back(list->get(i), true);
    }
    {
        // Both sources go through the same checks; the flag picks the file name for the error and
        // turns on the test that the file exists.
        for (const auto& [r, fromUpdate] : offered) {
            UpdateServer::Resource resource;
            resource.id = r.get("id").toString();
            resource.type = r.get("type").toString();
            resource.version = r.get("version").toNumber();
            resource.group = r.get("group").toInt32();
            resource.file = r.get("file").toString();
            resource.withSize = true;
            // A file name is a plain name below files/.
            if (resource.id.empty() || resource.file.find("..") != std::string::npos || resource.file.starts_with('/')) {
                error = std::string(fromUpdate ? "update.json" : "resources.json") +
                        ": a resource needs an id and a plain file name";
                return nullptr;
            }
            // An offered file that is missing would fail every client's update.
            if (std::error_code ec; fromUpdate && !resource.file.empty() &&
                                    !std::filesystem::is_regular_file(content / "files" / resource.file, ec)) {
                error = "update.json: files/" + resource.file + " is missing (build the main_module target)";
                return nullptr;
            }
            // An entry with an empty file name gets this far, as the checks reject only an empty
            // id, "..", a leading slash and, for update.json entries, a named file that is absent.
            server->update_->put(resource);
        }
    }

    // The handlers keep this plain pointer. It stays valid when the unique_ptr is returned,
    // because that moves the pointer and not the server object.
    LocalGameServer* self = server.get();
    HttpTestServer& http = server->update_->http();
    HttpTestServer::Response ok;
    ok.body = "ok";
    http.route("/checkServer", ok);
    // The client gets a fixed "ok"; the report itself reaches the log through httpLine, which the
    // observer below calls with the request.
    http.route("/SendError", ok);
    http.observe([self](const HttpTestServer::Request& r, int status) { self->log_(httpLine(r, status)); }, false);

    GameServer& game = server->game_;
    // One client that never reads or sends huge messages is closed; the
    // others go on.
    game.setLimits({kMaxMessageBytes, kMaxQueuedBytes});
    game.setLog([self](const std::string& line) { self->log_("ws: " + line); });
    http.setLog([self](const std::string& line) { self->log_("http: " + line); });
    game.observe([self](const GameServer::Request& r) { self->log_(commandLine(r)); }, false);
    // Command 2 is the heartbeat the client answers when the server sends
    // it; answering the client's 2 would start an endless exchange.
    game.answer(kLogin, [self](const GameServer::Request& r) { return self->onLogin(r); });
    game.answer(kLesson, [self](const GameServer::Request& r) { return self->onLesson(r); });
    for (std::uint16_t number : kAccepted) game.answer(number, result(true));
    // Profile changes, phone binding (the peer's fixed code) and the message board.
    server->account_.install(game);
    server->account_.installBoard(http);
    // Nobody reviews a desktop run's messages: they are listed as sent.
    server->account_.reviewAtOnce();
    // The fight's batched game client.
    server->client_ = std::make_unique<GameClientPeer>(content / "tables", keepFile);
    // The peer reads its keep file in its constructor, so the reason is already known here. An
    // unreadable keep file is logged and does not make open() fail.
    if (!server->client_->keepError().empty()) server->log_("client: " + server->client_->keepError());
    server->client_->install(http);
    return server;
}

// Only the presence of an account name is checked. The answer is a list of replies: the login
// result, the player record, the course data and, when there is one, the announcement.
std::vector<GameServer::Reply> LocalGameServer::onLogin(const GameServer::Request& request) {
    const Value body = request.json();
    if (body.get("账号").isNullish() || body.get("账号").toString().empty())
        return {{kLogin, result(false, "没有账号")}};
    Value reply = Value::object({{"结果", Value(true)}, {"uid", player_.get("uid")}});
    Value data = Value::object({{"class", course_.get("class")}, {"mission", course_.get("mission")}});
    // Writing the record out and parsing it back gives an independent tree, so the progress set
    // below goes into this reply and not into player_.
    Value player = pf::Json::parseOrNull(json(player_));
    {
        std::lock_guard lock(mutex_);
        Value progress = Value::object();
        for (const auto& [id, steps] : progress_) progress.set(std::string_view(id), Value(steps));
        // Recorded steps replace whatever the player record holds under "gameProgress". While
        // nothing has been completed, the record's own value stays as it is.
        if (!progress_.empty()) player.set("gameProgress", progress);
    }
    std::vector<GameServer::Reply> replies = {{kLogin, json(reply)}, {kPlayer, json(player)}, {kStaticData, json(data)}};
    if (const Value text = news_.get("登录公告"); text.isString() && !text.toString().empty())
        replies.push_back({kAnnouncement, json(Value::object({{"内容", text}}))});
    return replies;
}

// The lesson and step are checked against the course data before the operation is looked at.
// Starting a lesson records nothing; completing a step raises the count. Progress is kept by
// lesson id alone, so all connections and accounts share it.
std::vector<GameServer::Reply> LocalGameServer::onLesson(const GameServer::Request& request) {
    const Value body = request.json();
    const std::string operation = body.get("操作").toString();
    const Value idValue = body.get("课程id");
    const Value stepValue = body.get("步骤");
    // Both must be JSON numbers; a step sent as text is refused. The id is then turned into text
    // because the lessons are keyed by text.
    if (!idValue.isNumber() || !stepValue.isNumber()) return {{kLesson, result(false, "课程数据不对")}};
    const std::string id = idValue.toString();
    const int step = stepValue.toInt32();
    // The lesson under any subject of the course data.
    Value lesson;
    // All subjects are searched except "beginClasses". The loop does not stop at a match, so if
    // two subjects hold the same id, the one visited last is used.
    if (auto subjects = course_.get("class").asObject())
        for (const auto& [name, lessons] : *subjects)
            if (name != "beginClasses" && lessons.isObject() && lessons.has(std::string_view(id))) lesson = lessons.get(std::string_view(id));
    // An id that was not found leaves the lesson at its default value and ends in the same answer
    // as a lesson without a step list.
    auto steps = lesson.get("步骤").asArray();
    if (!steps) return {{kLesson, result(false, "没有这个课程")}};
    // Steps count from 0: for a lesson with 5 steps, 0 to 4 pass and 5 is refused.
    if (step < 0 || static_cast<std::size_t>(step) >= steps->length()) return {{kLesson, result(false, "没有这个步骤")}};
    if (operation == "开始课程") return {{kLesson, result(true)}};
    if (operation != "完成步骤") return {{kLesson, result(false, "未知操作")}};
    int done = 0;
    {
        std::lock_guard lock(mutex_);
        int& kept = progress_[id];
        // The count is one more than the highest step completed, and an unseen lesson starts at 0.
        // Completing step 2 stores 3; repeating step 0 afterwards gives max(3, 1), so it stays 3.
        kept = std::max(kept, step + 1);
        done = kept;
    }
    // This push carries just the one lesson's new count, under "gameProgress_change", unlike the
    // full "gameProgress" map sent at login.
    Value change = Value::object({{"gameProgress_change", Value::object({{id, Value(done)}})}});
    return {{kLesson, result(true)}, {kPlayer, json(change)}};
}

// Rebuilds the text pair by pair for the log. Values are decoded before they are examined, so
// percent escapes cannot hide a secret, and they are printed decoded; the result is meant for
// reading, not for parsing again.
std::string LocalGameServer::redactForm(std::string_view form) {
    // A form encoded as one piece ("=" and "&" too) is read decoded.
    if (form.find('=') == std::string_view::npos && form.find('%') != std::string_view::npos) {
        const std::string decoded = UpdateServer::percentDecode(form);
        // "a%3D1%26b%3D2" decodes to "a=1&b=2" and is then split into pairs. The recursion goes
        // one level deep at most, since the decoded text contains "=" and no longer meets the
        // condition above.
        return decoded.find('=') != std::string::npos ? redactForm(decoded) : LogRedaction::redactText(decoded);
    }
    std::string out;
    std::size_t start = 0;
    // With <= the empty piece after a trailing "&" is visited too, so "a=1&" keeps its last
    // character in the log.
    while (start <= form.size()) {
        std::size_t end = form.find('&', start);
        if (end == std::string_view::npos) end = form.size();
        const std::string_view pair = form.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (start > 0) out += '&';
        if (eq != std::string_view::npos) {
            // The key is decoded for the check, so one written with escapes is still recognised,
            // while the line shows it as it was sent.
            const std::string key = UpdateServer::percentDecode(pair.substr(0, eq));
            const std::string value = UpdateServer::percentDecode(pair.substr(eq + 1));
            out += std::string(pair.substr(0, eq)) + "=";
            // A secret key hides its whole value. Other values still go through redactText, since
            // a value can itself be JSON with secret fields.
            out += LogRedaction::isSecretKey(key) ? std::string(LogRedaction::kMask) : LogRedaction::redactText(value);
        } else {
            out += LogRedaction::redactText(pair);
        }
        start = end + 1;
    }
    return out;
}

// A broken frame is logged by its number alone, without its body.
std::string LocalGameServer::commandLine(const GameServer::Request& request) {
    std::string line = "ws " + std::to_string(request.number);
    if (!request.wellFormed) return line + " (broken frame)";
    if (request.hasBody) line += " " + LogRedaction::redactText(request.body);
    return line;
}

// The query is taken from the target and masked apart from the path. The body goes through
// redactForm as well: one with no "=", "%" or "&", such as simple JSON, reaches redactText in one
// piece.
std::string LocalGameServer::httpLine(const HttpTestServer::Request& request, int status) {
    const std::string path = request.path();
    std::string line = "http " + request.method + " " + path;
    const std::size_t q = request.target.find('?');
    // A target that ends in a bare "?" is logged without a query.
    if (q != std::string::npos && q + 1 < request.target.size()) line += "?" + redactForm(request.target.substr(q + 1));
    line += " " + std::to_string(status);
    if (!request.body.empty()) line += " " + redactForm(request.body);
    return line;
}
