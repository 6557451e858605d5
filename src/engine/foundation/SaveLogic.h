#pragma once
// The engine's two persistent key-value stores, both over the platform's
// local stores (values are written to disk at once after every change):
//
// SaveLogic, the per-user store. Its store name is the base name `KEY_STR`
// ("gameSave"), then "_" and `Util::vmDir` unless that is "vmserver", then
// "_" and the user key unless it is "". With the defaults of this app (data
// folder "vmserver", no user key) it is "gameSave", the same store as the
// global one. A key may instead be kept on the game server through the
// engine's HTTP game link (`Util::httpConnect`): the server path keeps a
// copy of each value it saved or read, until logout.
//
// SaveGlobalLogic, the global store "gameSave".
#include <memory>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::io {
class LocalStore;
}

class SaveLogic {
public:
    static inline std::string KEY_STR = "gameSave";

    static SaveLogic& getInstance();
    // Forgets the shared store (tests and the engine's restart).
    static void reset();

    // The name of the store for a user key under the current base name and data folder.
    static std::string storeName(std::string_view key);

    void updateKey(const std::string& key);
    // Replaces the base name for every instance and reopens the current key's store.
    void updateFrontKey(const std::string& str);
    // Deletes every value of that user key's store; the current store stays open.
    void removeSave(const std::string& key);
    // Drops the server copies, returns to the user key "" and deletes "userInfo" there.
    void logout();

    // Local: a null value deletes the key, anything else is stored, then
    // `saveFin`(1, cs). Server: keeps a copy and sends it when a link is set;
    // `saveFin`(code, cs) with the reply.
    void saveObject(const std::string& key, const pf::Value& value, bool isSendToServer = false,
                    const pf::Value& saveFin = pf::Value::null(), const pf::Value& cs = pf::Value::null());
    // Local: the stored value (undefined when absent), `retFun`(1, value, cs)
    // first. Server: the kept copy, else asks the link (null now, `retFun` later).
    pf::Value getObject(const std::string& key, bool isGetFromServer = false, const pf::Value& retFun = pf::Value::null(),
                        const pf::Value& cs = pf::Value::null());

    const std::string& key() const { return key_; }
    const std::shared_ptr<pf::io::LocalStore>& so() const { return so_; }
    bool hasServerCopy(std::string_view key) const;

private:
    SaveLogic();
    void open();

    std::shared_ptr<pf::io::LocalStore> so_;
    std::string key_;
    pf::Value serverDataCatch_ = pf::Value::null();
};

class SaveGlobalLogic {
public:
    static SaveGlobalLogic& getInstance();
    static void reset();

    void saveObject(const std::string& key, const pf::Value& value);
    pf::Value getObject(const std::string& key) const;
    // Deletes every value.
    void logout();

private:
    SaveGlobalLogic();
    std::shared_ptr<pf::io::LocalStore> so_;
};
