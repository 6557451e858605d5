#pragma once
// pf::io::ProtectedStore: the platform's place for secrets (a saved password,
// a token), kept apart from the plain local stores, which any backup, log
// dump or curious eye may read.
//
// On a phone this is the system keystore. The desktop form here is a file
// only the user can read and write (mode 0600) in a folder only the user can
// enter (0700), under app storage:
//     #ProtectedStores/<name>.amf3
// holding one AMF 3 object from key to byte array. Every change is written at
// once, atomically and with the private mode from the first byte on. A file
// that others could read (its mode was widened) is narrowed again when it is
// opened. A write that fails says so and keeps the value in memory, so the
// next change writes it too. An entry that cannot be read or decoded is moved
// aside when the store opens, as with LocalStore, and stale temporary files
// of killed writes are removed.
//
// Opening the same store twice while the first is held gives the same object.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::io {

class ProtectedStore {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr const char* kFolder = "#ProtectedStores";
    static constexpr const char* kExtension = ".amf3";
    static constexpr unsigned kFileMode = 0600;
    static constexpr unsigned kFolderMode = 0700;

    // The store `name` under `storageRoot`; null when the name is not a single
    // plain file name.
    static std::shared_ptr<ProtectedStore> open(const std::filesystem::path& storageRoot, std::string_view name);
    // The same under the process's app storage (Files::instance()).
    static std::shared_ptr<ProtectedStore> open(std::string_view name);

    ProtectedStore(const ProtectedStore&) = delete;
    ProtectedStore& operator=(const ProtectedStore&) = delete;

    std::optional<Bytes> get(std::string_view key) const;
    bool has(std::string_view key) const { return values_.contains(std::string(key)); }
    // Stores the bytes and writes the file. False when the file could not be
    // written; the value is kept in memory all the same.
    bool set(std::string_view key, Bytes bytes);
    // Removes the key and writes the file; false when the key was not there
    // or the file could not be written.
    bool remove(std::string_view key);
    // True when every change so far is on disk.
    bool isSaved() const { return saved_; }

    const std::filesystem::path& file() const { return file_; }

private:
    ProtectedStore(std::filesystem::path root, std::filesystem::path file);
    void load();
    bool save();
    bool folderInside() const;

    std::filesystem::path root_;
    std::filesystem::path file_;
    std::map<std::string, Bytes> values_;
    bool saved_ = true;
};

}  // namespace pf::io
