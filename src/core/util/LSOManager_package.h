#pragma once
// LSOManager_package: the launcher's local key-value store, which holds the
// agreement mark ("隐私+协议") before the main module exists. Its name is the
// application id alone, so it never changed with the runtime's version. The
// launcher may close it (clearF) before it hands over to the main module.
//
// See LSOStore for flushing, failures and the protected byte-array items.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

class LSOStore;

class LSOManager_package {
public:
    LSOManager_package() = delete;

    static constexpr std::string_view PATH = "/";

    // Null until the first access.
    static const std::optional<std::string>& NAME();

    static pf::Value get(std::string_view key);
    static pf::Value put(std::string_view key, const pf::Value& value);
    static bool has(std::string_view key);
    static bool del(std::string_view key);
    static bool saveSO();
    static bool isSaved();
    static pf::Value dbObj();
    static pf::Value getItem_Encrypted(std::string_view key);
    static pf::Value setItem_Encrypted(std::string_view key, const pf::Value& bytes);
    // Forgets the opened store and its table; the next access opens it again.
    static void clearF();

    // The store as a freshly started launcher finds it: nothing open, no name.
    static void restoreDefaults();

private:
    static LSOStore& store();
};
