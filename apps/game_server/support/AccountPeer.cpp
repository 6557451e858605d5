// The account side of the game server and the message host.
#include "support/AccountPeer.h"

#include <algorithm>

#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "support/GameServer.h"
#include "support/HttpTestServer.h"
#include "support/UpdateServer.h"

namespace pf::test {

namespace {

// 101 is only sent from here, as the push that carries a change; 107 and 109 are the commands
// answered.
constexpr std::uint16_t kPlayer = 101;
constexpr std::uint16_t kProfile = 107;
constexpr std::uint16_t kPhone = 109;
constexpr std::size_t kMaxNickUnits = 7;
constexpr int kMaxAge = 15;

std::string json(const Value& v) { return Json::stringify(v).value_or("null"); }

std::string result(bool ok, const std::string& reason = {}) {
    Value r = Value::object({{"结果", Value(ok)}});
    if (!reason.empty()) r.set("失败原因", Value(reason));
    return json(r);
}

// Characters as 16-bit units, as the app counts them.
std::size_t units(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Every byte that is not a UTF-8 continuation byte starts a character and counts one. A
        // lead byte of a four-byte sequence counts once more, as such a character takes two 16-bit
        // units: "a" gives 1, "战" gives 1, an emoji of four bytes gives 2.
        if ((c & 0xC0) != 0x80) ++n;
        if ((c & 0xF8) == 0xF0) ++n;
    }
    return n;
}

// Eleven digits, the first 1 and the second one of 3, 4, 5, 7, 8 or 9. The length is tested first,
// which keeps the two index accesses in range.
bool mobile(const std::string& t) {
    return t.size() == 11 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           t[0] == '1' && std::string_view("345789").find(t[1]) != std::string_view::npos;
}

}  // namespace

AccountPeer::AccountPeer(std::string code) : code_(std::move(code)) {}

// Each accepted change is answered with two replies, the 101 push and then the result, while a
// refusal sends the result alone. A new head or nickname is only echoed in the push; the age and
// the number awaiting a code are remembered between requests.
void AccountPeer::install(GameServer& server) {
    server.answer(kProfile, [this](const GameServer::Request& request) -> std::vector<GameServer::Reply> {
        const Value body = request.json();
        const std::string op = body.get("操作").toString();
        Value change = Value::object();
        if (op == "修改头像") {
            const std::string head = body.get("头像").toString();
            if (head.empty()) return {{kProfile, result(false, "没有头像")}};
            change.set("head", Value(head));
        } else if (op == "修改昵称") {
            // A nickname that is not a JSON string is treated as empty and so refused.
            const std::string nick = body.get("昵称").isString() ? body.get("昵称").toString() : std::string();
            // The limit is in 16-bit units, not bytes: seven Chinese characters pass, but four
            // emoji of two units each make 8 and are refused.
            if (nick.empty() || units(nick) > kMaxNickUnits) return {{kProfile, result(false, "昵称不合适")}};
            change.set("nick", Value(nick));
        } else if (op == "修改年龄") {
            const Value age = body.get("年龄");
            std::lock_guard lock(mutex_);
            // The age can be set once for this peer, whichever client asks. Accepted ages start at
            // 1, so any stored one makes this test refuse later requests, even before the new
            // value is looked at.
            if (age_ > 0) return {{kProfile, result(false, "年龄已经设置过了")}};
            if (!age.isNumber() || age.toInt32() < 1 || age.toInt32() > kMaxAge)
                return {{kProfile, result(false, "年龄不对")}};
            age_ = age.toInt32();
            change.set("age", Value(age_));
        } else {
            return {{kProfile, result(false, "未知操作")}};
        }
        return {{kPlayer, json(change)}, {kProfile, result(true)}};
    });
    server.answer(kPhone, [this](const GameServer::Request& request) -> std::vector<GameServer::Reply> {
        const Value body = request.json();
        const std::string op = body.get("操作").toString();
        const std::string number = body.get("手机号").isNullish() ? std::string() : body.get("手机号").toString();
        // The two operations share codeNumber_, so the lock covers the comparison and the clearing
        // as one step.
        std::lock_guard lock(mutex_);
        if (op == "发送验证码") {
            if (!mobile(number)) return {{kPhone, result(false, "手机号不对")}};
            // Only the number is remembered; no code is sent from here. Asking again with another
            // number replaces it, and the earlier number can then no longer be bound.
            codeNumber_ = number;
            return {{kPhone, result(true)}};
        }
        if (op == "绑定手机") {
            const std::string code = body.get("验证码").isNullish() ? std::string() : body.get("验证码").toString();
            // The test for an empty number matters because codeNumber_ is empty after a binding;
            // without it a request with no number would match.
            if (number.empty() || number != codeNumber_ || code != code_)
                return {{kPhone, result(false, "验证码不正确")}};
            // Each binding uses up the request for a code: doing it again needs a new "发送验证码"
            // first.
            codeNumber_.clear();
            const Value change = Value::object(
                {{"phone", Value(number)}, {"custom_change", Value::object({{"phone", Value(number)}})}});
            return {{kPlayer, json(change)}, {kPhone, result(true)}};
        }
        return {{kPhone, result(false, "未知操作")}};
    });
}

// Accepts two query forms and gives an object of fields for either. Null means that the JSON was
// not an object or that a piece of the form had no "=".
Value AccountPeer::decodeQuery(const std::string& query) {
    // The ticker's form: the JSON text of the request as one component.
    if (query.find('=') == std::string::npos) {
        // "%7B%22num%22%3A5%7D" decodes to {"num":5}. An "=" inside the JSON must arrive as %3D,
        // or the query would be taken for a form.
        const Value request = Json::parseOrNull(UpdateServer::percentDecode(query));
        auto object = request.asObject();
        if (!object) return Value::null();
        Value fields = Value::object();
        // Values that are not strings become their JSON text, so num arrives as "5" in both forms,
        // and a nested user object arrives as text that installBoard can parse.
        for (const auto& [key, value] : *object)
            fields.set(std::string_view(key), value.isString() ? value : Value(json(value)));
        return fields;
    }
    Value fields = Value::object();
    std::size_t start = 0;
    // A trailing "&" simply ends the loop, but an empty piece in the middle, as in "a=1&&b=2",
    // makes the whole query null. Pairs split at the first "=", so "a=b=c" gives the value "b=c".
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos) return Value::null();
        fields.set(std::string_view(UpdateServer::percentDecode(pair.substr(0, eq))),
                   Value(UpdateServer::percentDecode(pair.substr(eq + 1))));
        start = end + 1;
    }
    return fields;
}

// Both operations read their fields from the query; the request body is not used. The lock is
// taken after decoding and held while the lists are read or changed.
void AccountPeer::installBoard(HttpTestServer& http) {
    http.handle("/game", [this](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        const std::size_t q = request.target.find('?');
        const Value fields = decodeQuery(q == std::string::npos ? std::string() : request.target.substr(q + 1));
        const std::string op = fields.get("操作").isNullish() ? std::string() : fields.get("操作").toString();
        std::lock_guard lock(mutex_);
        if (op == "查看留言") {
            // Without num up to 30 messages are listed. The "0" in front lets stoi read an empty
            // text as 0, and "012" is still 12 because stoi works in base ten by default.
            const int num = fields.get("num").isNullish() ? 30 : std::stoi("0" + fields.get("num").toString());
            Value list = Value::array();
            // Walking backwards lists the message added last first.
            for (auto it = messages_.rbegin(); it != messages_.rend() && static_cast<int>(list.length()) < num; ++it)
                list.asArray()->push(*it);
            response.body = json(list);
            response.contentType = "application/json; charset=utf-8";
        } else if (op == "发送留言") {
            const std::string text = fields.get("内容").isNullish() ? std::string() : fields.get("内容").toString();
            if (text.empty()) {
                response.body = "留言不能为空";
            } else {
                const Value user = Json::parseOrNull(fields.get("user").toString());
                // The time is a fixed text and not a clock reading. The id is taken under the
                // lock, so two senders cannot get the same one.
                Value record = Value::object({{"id", Value(nextId_++)}, {"time", Value("刚刚")}, {"内容", Value(text)},
                                              {"点赞", Value(0)}});
                // A sender that does not parse as an object is no error: the message is kept
                // without "来源".
                if (user.isObject())
                    record.set("来源", Value::object({{"id", user.get("uid")}, {"nick", user.get("nick")}}));
                // The sender gets "ok" either way; a message in waiting_ is not listed until
                // review() runs.
                if (reviewAtOnce_) messages_.push_back(record);
                else waiting_.push_back(record);
                response.body = "ok";
            }
        } else {
            response.status = 400;
            response.body = "未知操作";
        }
        return response;
    });
}

// Approves everything that waits, in the order it was sent, behind the messages already listed.
void AccountPeer::review() {
    std::lock_guard lock(mutex_);
    for (auto& record : waiting_) messages_.push_back(record);
    waiting_.clear();
}

// Lists the record at once, past the waiting list. It is stored as given, with no id taken from
// nextId_.
void AccountPeer::addMessage(const Value& record) {
    std::lock_guard lock(mutex_);
    messages_.push_back(record);
}

// The list is copied under the lock, so the caller can go through it while requests add more.
std::vector<Value> AccountPeer::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

}  // namespace pf::test
