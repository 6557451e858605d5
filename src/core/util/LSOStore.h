#pragma once
// LSOStore: the one design behind the two local key-value stores, the app's
// (`LSOManager`) and the launcher's (`LSOManager_package`): a name made on
// first access, the platform's local store of that name opened lazily, and
// a flush after every change.
//
// Nothing put is dropped without a word. A flush that fails is logged and
// returned (saveSO, del) or kept visible (isSaved); the values stay in memory
// and go to disk with the next flush. While the platform store cannot be
// opened at all, the values live in one table in memory that survives from
// access to access, and every access tries to open the store again; once it
// opens, those values are written into it.
//
// Byte-array secrets (`getItem_Encrypted` / `setItem_Encrypted`) never go to
// the plain store: they live in the platform's protected store of the same
// name. One that an earlier build left in the plain store is moved over the
// first time it is read.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::io {
class LocalStore;
class ProtectedStore;
}  // namespace pf::io

class LSOStore {
public:
    // Makes the store's name; an exception or an empty name gives "LSOM".
    using NameBuilder = std::function<std::string()>;
    // Runs when the platform store is opened for the first time and has no
    // file yet, before anything is read from it.
    using FirstOpen = std::function<void(pf::io::LocalStore& store)>;

    static constexpr std::string_view kFallbackName = "LSOM";
    static constexpr std::string_view PATH = "/";

    // `label` names the store in log lines ("LSOManager").
    LSOStore(std::string label, NameBuilder buildName, FirstOpen firstOpen = {});

    // Null until the first access.
    const std::optional<std::string>& NAME() const { return name_; }

    // Undefined when the key is absent.
    pf::Value get(std::string_view key);
    // Stores and flushes; the previous value (undefined when there was none).
    pf::Value put(std::string_view key, const pf::Value& value);
    bool has(std::string_view key);
    // Removes the key (there or not) and flushes; false when the flush failed.
    bool del(std::string_view key);
    // Writes the table; false (and a log line) when it could not be written.
    bool saveSO();
    // True when every change so far is on disk.
    bool isSaved() const { return saved_; }
    // The table itself.
    pf::Value dbObj();

    // The byte array stored under the key, or undefined.
    pf::Value getItem_Encrypted(std::string_view key);
    // Stores a byte array (null or undefined removes the key); the previous
    // byte array or undefined. Anything else is refused with a log line.
    pf::Value setItem_Encrypted(std::string_view key, const pf::Value& bytes);

    // Forgets the opened store and its table; the next access opens it again.
    void clearF();
    // Back to the state before the first access: no name, nothing open.
    void restoreDefaults();

private:
    // Opens the store when it is not open; false while it cannot be opened.
    bool open();
    const pf::Value& table();
    bool flush();
    std::shared_ptr<pf::io::ProtectedStore> openProtected();

    std::string label_;
    NameBuilder buildName_;
    FirstOpen firstOpen_;
    std::optional<std::string> name_;
    std::shared_ptr<pf::io::LocalStore> store_;
    // The table while no platform store could be opened.
    pf::Value memory_;
    bool saved_ = true;
};
