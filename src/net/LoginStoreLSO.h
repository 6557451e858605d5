#pragma once
// LoginStoreLSO: the login store of the running app, over the app's local
// key-value store (LSOManager) for the plain values and over that store's
// protected items (LSOManager's *_Encrypted, the platform's protected
// credential storage) for secrets, so a password never reaches the plain
// store's file. NetCoreHooks installs it as LoginStore::current.
//
// Secrets are kept as their UTF-8 bytes. The protected items say nothing of
// success when written, so putSecret reads the item back: LSOManager does not
// keep the protected storage open, so the read comes from its file and shows
// whether the secret really got there.
#include "net/LoginStore.h"

class LoginStoreLSO : public LoginStore {
public:
    pf::Value get(std::string_view key) override;
    void put(std::string_view key, const pf::Value& value) override;
    void del(std::string_view key) override;

    std::optional<std::string> getSecret(std::string_view key) override;
    bool putSecret(std::string_view key, std::string_view secret) override;
};
