#pragma once
// LoginStore: where the player record and the login service keep what
// outlives a run: the app's local key-value store (LSOManager: "账号密码"
// without its password, "上次账号") and the platform's protected credential
// storage, which alone holds the password part of the stored login.
//
// The store of files and local stores is not part of the server link, so
// the link reaches it through this interface; whoever owns those stores
// installs an implementation (`current`). Without one nothing is stored and
// nothing is found, which the player record treats like a first run.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

class LoginStore {
public:
    virtual ~LoginStore();

    // The app's local key-value store. get gives undefined for a missing key;
    // put writes and flushes at once.
    virtual pf::Value get(std::string_view key) = 0;
    virtual void put(std::string_view key, const pf::Value& value) = 0;
    virtual void del(std::string_view key) = 0;

    // The protected credential storage. putSecret is false when the storage
    // could not be reached (the login then goes on with an empty password).
    virtual std::optional<std::string> getSecret(std::string_view key) = 0;
    virtual bool putSecret(std::string_view key, std::string_view secret) = 0;

    static inline std::shared_ptr<LoginStore> current;
};
