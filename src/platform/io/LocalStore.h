#pragma once
// pf::io::LocalStore: the platform's local key-value store, a named table of
// pf::Values that persists across runs. The app keeps small settings in it
// (the agreement mark, the last account, the last lesson).
//
// A store lives in one file under app storage,
//     #LocalStores/<local path>/<name>.amf3
// holding the table as one AMF 3 object. It is read on first use; changes
// stay in memory until flush() writes the file atomically. A flush that fails
// says so and keeps every value in memory, so a later flush can still save
// them. A file that is missing or cannot be decoded reads as an empty table.
// An entry that cannot be read or decoded (a folder, a pipe, a link, a file
// over ReadLimit::kStore, broken bytes) is moved aside (BadEntry) when the
// store is opened, so the next flush writes a good file in its place; the
// temporary files of writes that were killed half way are removed then too.
// A store whose folder leads out of app storage through a link reads as
// empty and never flushes.
//
// Opening the same store twice while the first is still held gives the same
// object, so two holders never overwrite each other's changes.
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::io {

class LocalStore {
public:
    static constexpr const char* kFolder = "#LocalStores";
    static constexpr const char* kExtension = ".amf3";

    // The store `name` at `localPath` ("/" for the top) under `storageRoot`.
    // Null when the name is not a single plain file name or the path would
    // leave app storage.
    static std::shared_ptr<LocalStore> open(const std::filesystem::path& storageRoot, std::string_view name,
                                            std::string_view localPath = "/");
    // The same under the process's app storage (Files::instance()).
    static std::shared_ptr<LocalStore> open(std::string_view name, std::string_view localPath = "/");

    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    // The table itself, an Object value; changes made through it are the
    // store's changes.
    const Value& data() const { return data_; }
    // Undefined when the key is absent.
    Value get(std::string_view key) const { return data_.get(key); }
    void set(std::string_view key, Value value) { data_.set(key, std::move(value)); }
    bool has(std::string_view key) const { return data_.has(key); }
    // True when the key was there.
    bool remove(std::string_view key);
    // Empties the table and deletes the file; false when the file stays.
    bool clear();

    // Writes the table to its file. False when it could not be written (the
    // disk refused, or a value cannot be stored); the values stay in memory.
    bool flush();

    const std::filesystem::path& file() const { return file_; }

private:
    LocalStore(std::filesystem::path root, std::filesystem::path file);
    void load();
    bool folderInside() const;

    std::filesystem::path root_;
    std::filesystem::path file_;
    Value data_;
};

}  // namespace pf::io
