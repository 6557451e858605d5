#pragma once
// LSOManager: the app's local key-value store, where the main module keeps
// small values across runs: the agreement mark, the last account, the auto
// login flag, the last lesson, writing progress.
//
// Its name is the application id followed by ".main". It does not change
// with the runtime's version, so an update of the runtime keeps every value.
// Earlier builds named the store by the runtime's version text, ".", and the
// application id ("WIN 32,0,0,0.com.ziver.pinyin"), which an update renamed
// and so emptied; the first time the store is opened without a file of its
// own, the newest such store of an earlier runtime is moved into it (values
// copied, written, then the old files deleted).
//
// See LSOStore for flushing, failures and the protected byte-array items.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

class LSOStore;

class LSOManager {
public:
    LSOManager() = delete;

    static constexpr std::string_view PATH = "/";
    // Put after the application id to make the store's name.
    static constexpr std::string_view kNameSuffix = ".main";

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

    // The store as a freshly loaded module finds it: nothing open, no name.
    static void restoreDefaults();

    // Whether `name` is one an earlier build gave this store: a runtime
    // version text ("WIN 32,0,0,0": three capitals, a blank, digits and
    // commas), ".", then the application id.
    static bool isNameBeforeUpdate(std::string_view name, std::string_view applicationId);

private:
    static LSOStore& store();
};
