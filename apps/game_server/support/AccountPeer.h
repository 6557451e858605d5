#pragma once
// pf::test::AccountPeer: the game server's account side and the message
// host, for tests and the local game server.
//
// On a GameServer it answers
//   107 (profile)  "修改头像" {头像}, "修改昵称" {昵称: 1 to 7 characters},
//                  "修改年龄" {年龄: 1 to 15, once: a second change is refused};
//                  a change goes out as a player push (101) before the result
//   109 (phone)    "发送验证码" {手机号}: a mobile number gets the code (the
//                  peer's fixed code); "绑定手机" {手机号, 验证码}: the number
//                  the code went to and that code bind it (push 101 with
//                  phone and customData.phone, then the result)
// Results are {结果, 失败原因}.
//
// On an HttpTestServer it serves the message host at "/game": the query's
// pairs (each key and value percent-encoded) with 操作 "查看留言" get the
// JSON array of the reviewed messages (newest first, at most num), "发送留言"
// {内容, user} keeps the message for review and answers "ok"; an empty or
// missing text answers "留言不能为空". review() publishes what waits; a peer
// that reviews at once (the local game server's) lists a message as soon as
// it is sent. The ticker's request, the JSON text of the request as one
// percent-encoded component, is read too.
#include <mutex>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf::test {

class GameServer;
class HttpTestServer;

class AccountPeer {
public:
    explicit AccountPeer(std::string code = "123456");

    void install(GameServer& server);
    void installBoard(HttpTestServer& http);

    // Publishes the messages waiting for review.
    void review();
    // From now on a sent message is listed at once, without waiting.
    void reviewAtOnce() { reviewAtOnce_ = true; }
    // Adds a reviewed message record as the list gives it.
    void addMessage(const Value& record);
    // Messages sent and not yet reviewed (their records).
    std::vector<Value> waiting() const;
    // The pairs of a message-host query, decoded; null when it is not one.
    static Value decodeQuery(const std::string& query);

    const std::string& code() const { return code_; }

private:
    std::string code_;
    mutable std::mutex mutex_;
    std::string codeNumber_;
    int age_ = 0;
    int nextId_ = 1;
    bool reviewAtOnce_ = false;
    std::vector<Value> messages_;
    std::vector<Value> waiting_;
};

}  // namespace pf::test
