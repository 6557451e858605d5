// UpdateServer: resources and downloads for the hot update's tests.
#include "support/UpdateServer.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/Sha256.h"
#include "support/BuiltFile.h"
#include "support/TestSigningKey.h"

namespace pf::test {

namespace {
// A fixture file whole (empty when it cannot be read): in one read, since
// an offered main module is tens of megabytes, which a byte-by-byte read
// spends many seconds on in a debug build, on every version check.
std::string readAll(const std::filesystem::path& file) {
    // Only runtime_error is turned into an empty text. Callers cannot tell a missing fixture from
    // an empty one, and put() still adds a route for it.
    try {
        const std::vector<std::uint8_t> bytes = BuiltFile::read(file.string().c_str());
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::runtime_error&) {
        return {};
    }
}

// Builds the download reply with one fault in it. Cuts and stalls fall at half the body, so 10
// bytes stop after 5. A wrong byte flips the lowest bit of the middle one, which keeps the length;
// an empty body stays as it is.
HttpTestServer::Response withFault(std::string body, UpdateServer::Fault fault) {
    HttpTestServer::Response r;
    r.contentType = "application/octet-stream";
    switch (fault) {
        case UpdateServer::Fault::None: break;
        case UpdateServer::Fault::Truncated: r.truncateAfter = body.size() / 2; break;
        case UpdateServer::Fault::WrongByte:
        case UpdateServer::Fault::BadSignature:
            if (!body.empty()) body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x01);
            break;
        case UpdateServer::Fault::Stalled: r.pauseAfter = body.size() / 2; break;
        case UpdateServer::Fault::NotFound: r.status = 404; break;
        case UpdateServer::Fault::ServerError: r.status = 500; break;
    }
    // Moved last, because the cases above still take their offsets from body.size().
    r.body = std::move(body);
    return r;
}

HttpTestServer::Response reply(int status, std::string body) {
    HttpTestServer::Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

std::string numberText(double v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, end);
}
}  // namespace

UpdateServer::UpdateServer(std::filesystem::path fixtures) : fixtures_(std::move(fixtures)) {
    http_.route("/OpenApp", reply(200, "ok"));
    // The handler keeps a pointer to this object, which therefore has to stay in place for as long
    // as http_ can answer.
    http_.handle("/toGlobalResource", [this](const HttpTestServer::Request& r) { return answerResources(r); });
}

// Works byte by byte, so UTF-8 sequences come together again from their escapes. "%41" gives "A";
// in "%4G" the parse stops after one digit, so the percent sign is copied and the rest follows as
// plain text. A plus sign is not turned into a space.
std::string UpdateServer::percentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int value = 0;
            auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (ec == std::errc() && p == text.data() + i + 3) {
                out.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Decides which files get a ".sig" route in serveFile(). The match is exact and case-sensitive.
bool UpdateServer::isCodeType(const std::string& type) {
    return type == "AS_Swf" || type == "kmc" || type == "txt" || type == "json" || type == "fnt" || type == "as" ||
           type == "ts" || type == "html" || type == "h5";
}

void UpdateServer::serveFile(const Resource& resource) {
    if (resource.file.empty()) return;
    // The body is read here, so the route keeps the bytes of this moment; a fixture changed later
    // needs another put().
    const std::string body = readAll(fixtures_ / resource.file);
    http_.route("/files/" + resource.file, withFault(body, resource.fault));
    if (!isCodeType(resource.type)) return;
    // Signs the bytes as read, before any fault. A WrongByte download thus comes with the
    // signature of the intact file and fails verification, while signatureFault damages the
    // signature alone.
    const auto signature = TestSigningKey::signer().sign(
        std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    http_.route("/files/" + resource.file + ".sig",
                withFault(std::string(signature.begin(), signature.end()), resource.signatureFault));
}

void UpdateServer::put(const Resource& resource) {
    // The routes are set before the resource is listed, so a client never learns of a new id whose
    // download is not there yet. It also keeps file reading and signing outside the lock.
    serveFile(resource);
    std::lock_guard lock(mutex_);
    // A replaced id keeps its place in the version list; only a new one goes to the end.
    if (!resources_.count(resource.id)) order_.push_back(resource.id);
    resources_[resource.id] = resource;
}

// Takes the id out of the version list and the details. Routes already set under "/files/" keep
// answering.
void UpdateServer::remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    resources_.erase(id);
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

// An empty optional brings back the list built from the resources.
void UpdateServer::setVersionReply(std::optional<std::string> raw) {
    std::lock_guard lock(mutex_);
    rawVersions_ = std::move(raw);
}

std::vector<std::string> UpdateServer::resourceRequests(const std::string& operation) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [op, text] : seen_)
        if (op == operation) out.push_back(text);
    return out;
}

std::size_t UpdateServer::pings() const {
    std::size_t n = 0;
    // Counts in the request log of http_, since seen_ holds only resource operations. Nothing
    // guarded by mutex_ is touched here.
    for (const auto& r : const_cast<HttpTestServer&>(http_).requests())
        if (r.path() == "/OpenApp") ++n;
    return n;
}

HttpTestServer::Response UpdateServer::answerResources(const HttpTestServer::Request& request) {
    const auto q = request.target.find('?');
    // The whole query string is the JSON text, not name=value pairs.
    const std::string query = q == std::string::npos ? "" : percentDecode(request.target.substr(q + 1));
    const Value parsed = Json::parseOrNull(query);
    auto object = parsed.asObject();
    // A query that is not a JSON object is refused before it is recorded, so resourceRequests()
    // does not show it; an unknown operation is recorded and then refused.
    if (!object) return reply(400, "bad request");
    const std::string operation = object->get("操作").toString();
    // Held until the reply is built, so put() and remove() cannot change the resources halfway
    // through a list.
    std::lock_guard lock(mutex_);
    seen_.emplace_back(operation, query);
    if (operation == "获取版本号") {
        if (rawVersions_) return reply(200, *rawVersions_);
        const int group = static_cast<int>(object->get("group").toNumber());
        // Written by hand to follow order_. Ids "a" at version 1 and "b" at 1.5 give
        // {"a":1,"b":1.5}; a length above 1 means an entry already follows the brace.
        std::string out = "{";
        for (const auto& id : order_) {
            // at() finds every id, because order_ and resources_ change together under the lock.
            const Resource& r = resources_.at(id);
            if (r.group != group) continue;
            if (out.size() > 1) out += ",";
            std::string key;
            Json::quote(key, id);
            out += key + ":" + numberText(r.version);
        }
        return reply(200, out + "}");
    }
    if (operation == "获取详情") {
        Value infos = Value::object();
        double total = 0;
        if (auto ids = object->get("ids").asArray())
            for (std::size_t i = 0; i < ids->length(); ++i) {
                auto it = resources_.find(ids->get(i).toString());
                // Unknown ids are left out of the answer without an error.
                if (it == resources_.end()) continue;
                const Resource& r = it->second;
                Value info = Value::object({{"类型", Value(r.type)},
                                            {"版本", Value(r.version)},
                                            {"group", Value(r.group)}});
                if (!r.file.empty()) {
                    info.asObject()->set("路径", Value(http_.url("/files/" + r.file)));
                    // Size and hash come from the intact file, not from the faulted reply, so a
                    // client that checks them can notice a damaged download. The total counts the
                    // file even when withSize is off.
                    const std::string body = readAll(fixtures_ / r.file);
                    total += static_cast<double>(body.size());
                    if (r.withSize) {
                        info.asObject()->set("大小", Value(static_cast<double>(body.size())));
                        info.asObject()->set("sha256", Value(pf::sha256Hex(body)));
                    }
                } else {
                    info.asObject()->set("路径", Value(r.path));
                }
                infos.asObject()->set(r.id, info);
            }
        Value answer = Value::object({{"资源", infos}, {"总大小", Value(total)}});
        return reply(200, Json::stringify(answer).value_or("{}"));
    }
    return reply(400, "unknown");
}

}  // namespace pf::test
