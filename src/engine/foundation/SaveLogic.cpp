// SaveLogic and SaveGlobalLogic: the engine's per-user and global stores.
#include "engine/foundation/SaveLogic.h"

#include <exception>
#include <memory>

#include "engine/foundation/HttpConnect.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Object.h"
#include "platform/io/LocalStore.h"

namespace {

using pf::Value;

// Names the global store, and is also the front part that SaveLogic::reset puts back into KEY_STR.
constexpr std::string_view kGlobalName = "gameSave";
// The one Util::vmDir value that adds no suffix to a per-user store's name.
constexpr std::string_view kServerData = "vmserver";

std::unique_ptr<SaveLogic>& sharedSave() {
    static std::unique_ptr<SaveLogic> instance;
    return instance;
}

std::unique_ptr<SaveGlobalLogic>& sharedGlobal() {
    static std::unique_ptr<SaveGlobalLogic> instance;
    return instance;
}

// Calls a store callback with as many of `args` as it takes (at least `least`);
// what it throws is swallowed.
void callTaking(const Value& fun, std::initializer_list<Value> args, std::size_t least = 1) {
    if (!fun.isFunction()) return;
    const std::vector<Value> all(args);
    std::size_t n = all.size();
    if (const pf::Fn* f = fun.asFunction(); f && !f->isVariadic())
        n = std::max(least, std::min(n, static_cast<std::size_t>(std::max(0, f->length()))));
    try {
        fun.call(std::span<const Value>(all.data(), n));
    } catch (const std::exception&) {
    }
}

// The reply's code: 1 when its type is "result".
int replyCode(const Value& reply) { return reply.get("type").toString() == "result" ? 1 : 0; }

void deleteAll(pf::io::LocalStore& store) {
    // The names are collected first, so that the removals do not change the object while it is
    // being walked.
    std::vector<std::string> keys;
    if (auto object = store.data().asObject())
        for (const auto& [name, value] : *object) keys.emplace_back(name);
    for (const auto& name : keys) store.remove(name);
    store.flush();
}

}  // namespace

// ----- SaveLogic -----

SaveLogic& SaveLogic::getInstance() {
    auto& instance = sharedSave();
    if (!instance) instance.reset(new SaveLogic());
    return *instance;
}

void SaveLogic::reset() {
    sharedSave().reset();
    // KEY_STR outlives the instance, so a front part set through updateFrontKey has to be put back
    // here.
    KEY_STR = std::string(kGlobalName);
}

SaveLogic::SaveLogic() { open(); }

// With KEY_STR "gameSave", vmDir "s1" and key "42" the name is "gameSave_s1_42"; with vmDir
// "vmserver" and an empty key it is just "gameSave".
std::string SaveLogic::storeName(std::string_view key) {
    std::string name = KEY_STR;
    if (Util::vmDir != kServerData) name += "_" + Util::vmDir;
    if (!key.empty()) name += "_" + std::string(key);
    return name;
}

// so_ may be null after this, so its users test it first. The name is worked out only here, so a
// change to a part of it takes effect at the next open.
void SaveLogic::open() { so_ = pf::io::LocalStore::open(storeName(key_)); }

void SaveLogic::updateKey(const std::string& key) {
    key_ = key;
    open();
}

void SaveLogic::updateFrontKey(const std::string& str) {
    KEY_STR = str;
    open();
}

void SaveLogic::removeSave(const std::string& key) {
    // Works on the store of the given key, which need not be the current one; so_ is then opened
    // again in case it was.
    if (auto store = pf::io::LocalStore::open(storeName(key))) deleteAll(*store);
    open();
}

void SaveLogic::logout() {
    // Drops the cached server values, so that the next user's getObject does not return them.
    serverDataCatch_ = Value::null();
    // The key is cleared before open, so "userInfo" is removed from the store without a key, not
    // from the user's own store.
    key_.clear();
    open();
    if (so_) {
        so_->remove("userInfo");
        so_->flush();
    }
}

bool SaveLogic::hasServerCopy(std::string_view key) const {
    return serverDataCatch_.isObject() && serverDataCatch_.has(key);
}

// A server save goes into the cache and to the server but not into the local store; a local save
// touches only the store.
void SaveLogic::saveObject(const std::string& key, const Value& value, bool isSendToServer, const Value& saveFin,
                           const Value& cs) {
    if (isSendToServer) {
        const Value copy = Util::clone(value);
        if (!serverDataCatch_.isObject()) serverDataCatch_ = Value::object();
        // Cached before the reply and whatever the reply says, so a getObject from the server
        // returns the new value at once.
        serverDataCatch_.set(std::string_view(key), copy);
        // Without a connection the value stays in the cache only and saveFin is not called.
        if (!Util::httpConnect) return;
        const Value request = Value::object(
            {{"type", Value("saveJson")}, {"roleId", Value(RoleInfoLink::roleId())}, {"name", Value(key)}, {"data", copy}});
        // Captures just the callback and its cs, so the reply does not depend on this object still
        // existing.
        Util::httpConnect->send(request, [saveFin, cs](const Value& reply) {
            callTaking(saveFin, {Value(replyCode(reply)), cs});
        });
        return;
    }
    if (so_) {
        // Saving null or undefined removes the key.
        if (value.isNullish())
            so_->remove(key);
        else
            so_->set(key, value);
        so_->flush();
    }
    callTaking(saveFin, {Value(1), cs});
}

Value SaveLogic::getObject(const std::string& key, bool isGetFromServer, const Value& retFun, const Value& cs) {
    // Delivery takes the first form the callback accepts: (code, value, cs),
    // (value, cs), (value).
    auto deliver = [retFun, cs](int code, const Value& value) {
        if (!retFun.isFunction()) return;
        const pf::Fn* f = retFun.asFunction();
        const int takes = !f || f->isVariadic() ? 3 : f->length();
        try {
            const Value all[] = {Value(code), value, cs};
            const std::span<const Value> args(all);
            // A callback of length 3 or more, or a variadic one, gets (code, value, cs); length 2
            // gets (value, cs); length 0 or 1 gets (value).
            retFun.call(takes >= 3 ? args : takes == 2 ? args.subspan(1) : args.subspan(1, 1));
        } catch (const std::exception&) {
        }
    };
    if (isGetFromServer) {
        // A cached key is answered without a request, and the callback runs before this call
        // returns.
        if (hasServerCopy(key)) {
            const Value copy = serverDataCatch_.get(std::string_view(key));
            deliver(1, copy);
            return copy;
        }
        if (!Util::httpConnect) return Value::null();
        const Value request =
            Value::object({{"type", Value("getJson")}, {"roleId", Value(RoleInfoLink::roleId())}, {"name", Value(key)}});
        Util::httpConnect->send(request, [this, key, deliver](const Value& reply) {
            const int code = replyCode(reply);
            const Value data = reply.get("data");
            // Only a successful reply is cached; after a failed one the next getObject asks the
            // server again.
            if (code == 1) {
                if (!serverDataCatch_.isObject()) serverDataCatch_ = Value::object();
                serverDataCatch_.set(std::string_view(key), data);
            }
            deliver(code, data);
        });
        // Null here means the value comes later, through retFun.
        return Value::null();
    }
    const Value value = so_ ? so_->get(key) : Value();
    if (retFun.isFunction()) {
        try {
            // A local read passes all three arguments whatever the callback's length, unlike the
            // server path.
            const Value all[] = {Value(1), value, cs};
            retFun.call(all);
        } catch (const std::exception&) {
        }
    }
    return value;
}

// ----- SaveGlobalLogic -----

SaveGlobalLogic& SaveGlobalLogic::getInstance() {
    auto& instance = sharedGlobal();
    if (!instance) instance.reset(new SaveGlobalLogic());
    return *instance;
}

void SaveGlobalLogic::reset() { sharedGlobal().reset(); }

SaveGlobalLogic::SaveGlobalLogic() : so_(pf::io::LocalStore::open(kGlobalName)) {}

void SaveGlobalLogic::saveObject(const std::string& key, const Value& value) {
    if (!so_) return;
    // As in SaveLogic, a null or undefined value removes the key.
    if (value.isNullish()) {
        Log::debug("本地删除(key):" + key);
        so_->remove(key);
    } else {
        Log::debug("本地保存(key):" + key);
        so_->set(key, value);
    }
    so_->flush();
}

Value SaveGlobalLogic::getObject(const std::string& key) const { return so_ ? so_->get(key) : Value(); }

void SaveGlobalLogic::logout() {
    // Empties the store key by key and keeps it open, so later saves go on through the same so_.
    if (so_) deleteAll(*so_);
}
