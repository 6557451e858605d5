#pragma once
// HttpConnect: the fight layer's batched HTTP game client, as the engine
// foundation sees it. The engine stores keep some values on the game server
// through it, and a new client server list is handed to it. The fight layer
// makes the client; until it does, `client` is null and the engine behaves
// as if no game link existed.
//
// RoleInfoLink: the one thing the engine reads of the fight layer's role record,
// the role's id, sent with the stores' server requests.
#include <functional>
#include <memory>

#include "platform/dyn/Value.h"

class HttpConnect {
public:
    virtual ~HttpConnect() = default;

    // One reply element of a request: {type ("result" on success), data, id}.
    using Receive = std::function<void(const pf::Value& reply)>;

    // Queues the request object and sends it with the others of its batch;
    // `receFun` gets the reply element whose id matches.
    virtual void send(const pf::Value& json, Receive receFun) = 0;
    // The base URLs of the client server; one of them becomes the current one.
    virtual void setConnects(const pf::Value& urlList) = 0;

    // The shared client, or null until the fight layer makes one.
    static inline std::shared_ptr<HttpConnect> client;
};

class RoleInfoLink {
public:
    RoleInfoLink() = delete;

    // The role's id, 1 while the fight layer has no role record.
    static int roleId() { return roleIdHook ? roleIdHook() : 1; }
    // Installed by the fight layer's role record.
    static inline std::function<int()> roleIdHook;
};
