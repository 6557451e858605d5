// The desktop form of the protected store: a private AMF 3 file under app storage.
#include "platform/io/ProtectedStore.h"

#include <sys/stat.h>

#include <exception>
#include <system_error>
#include <utility>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Object.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/BadEntry.h"
#include "platform/io/Files.h"
#include "platform/io/SafePath.h"
#include "platform/io/WholeFile.h"

namespace pf::io {

namespace fs = std::filesystem;

namespace {

// The map holds weak pointers, so it never keeps a store alive: once the last holder lets go, the
// next open reads the file again.
std::map<fs::path, std::weak_ptr<ProtectedStore>>& openStores() {
    static std::map<fs::path, std::weak_ptr<ProtectedStore>> stores;
    return stores;
}

// Takes away every permission of group and others; the owner's stay.
void narrowToOwner(const fs::path& path, unsigned ownerMode) {
    struct stat st {};
    // lstat looks at the entry itself and links are left alone, because chmod follows a link and
    // would change the mode of its target.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    // Any group or other bit causes the whole mode to be replaced: 0644 becomes 0600, while 0400
    // is left as it is.
    if ((st.st_mode & 0077) != 0) ::chmod(path.c_str(), static_cast<mode_t>(ownerMode));
}

bool makePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories returns false for a folder that already exists, so the error code and the
    // type of the entry decide instead.
    if (ec || !fs::is_directory(folder, ec)) return false;
    narrowToOwner(folder, ProtectedStore::kFolderMode);
    return true;
}

}  // namespace

std::shared_ptr<ProtectedStore> ProtectedStore::open(const fs::path& storageRoot, std::string_view name) {
    const auto clean = SafePath::relative(name);
    // Comparing with the cleaned form refuses "./a" and "a/", which both clean to "a". "a/b" is
    // unchanged by cleaning, hence the separate search for a slash.
    if (!clean || clean->empty() || *clean != name || name.find('/') != std::string_view::npos) return nullptr;
    auto file = SafePath::join(storageRoot, std::string(kFolder) + "/" + *clean + kExtension);
    if (!file) return nullptr;

    auto& stores = openStores();
    std::erase_if(stores, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = stores.find(*file); it != stores.end())
        if (auto held = it->second.lock()) return held;

    std::shared_ptr<ProtectedStore> store(new ProtectedStore(storageRoot, *file));
    store->load();
    stores[*file] = store;
    return store;
}

std::shared_ptr<ProtectedStore> ProtectedStore::open(std::string_view name) {
    return open(Files::instance().roots().storage(), name);
}

ProtectedStore::ProtectedStore(fs::path root, fs::path file) : root_(std::move(root)), file_(std::move(file)) {}

bool ProtectedStore::folderInside() const { return SafePath::staysInside(root_, file_.parent_path()); }

void ProtectedStore::load() {
    // This check comes first so that no mode is changed and no file removed or moved in a folder
    // outside the root.
    if (!folderInside()) return;
    narrowToOwner(file_.parent_path(), kFolderMode);
    narrowToOwner(file_, kFileMode);
    AtomicFile::removeStaleTemporaries(file_);
    auto read = WholeFile::read(file_, ReadLimit::kStore);
    if (!read) {
        if (read.isBadEntry()) BadEntry::moveAside(file_);
        return;
    }
    const auto value = amf3::decode(*read.bytes);
    if (!value) {
        BadEntry::moveAside(file_);
        return;
    }
    // Entries that are not byte arrays are skipped, and since save() writes only values_, the next
    // save drops them from the file.
    if (const auto object = value->asObject())
        for (const auto& [key, item] : *object)
            if (auto array = item.asByteArray()) values_[key] = array->bytes();
    // Only the bytes are kept; the decoded graph (possibly cyclic) goes.
    Amf3Reader::release(*value);
}

std::optional<ProtectedStore::Bytes> ProtectedStore::get(std::string_view key) const {
    const auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool ProtectedStore::set(std::string_view key, Bytes bytes) {
    values_[std::string(key)] = std::move(bytes);
    return save();
}

bool ProtectedStore::remove(std::string_view key) {
    // An absent key returns before save(), so the file is not rewritten and isSaved() keeps its
    // earlier answer.
    if (values_.erase(std::string(key)) == 0) return false;
    return save();
}

bool ProtectedStore::save() {
    // Cleared first, so every early return below leaves the store marked unsaved until a later
    // save succeeds.
    saved_ = false;
    auto table = Value::object();
    // The whole table is encoded each time, which is how a change left over from a failed save
    // reaches the disk with the next one.
    for (const auto& [key, bytes] : values_)
        table.set(std::string_view(key), Value(std::make_shared<ByteArray>(bytes)));
    std::vector<std::uint8_t> encoded;
    try {
        encoded = amf3::encode(table);
    } catch (const std::exception&) {
        return false;
    }
    // The order matters: the link check runs before any folder is created, and the folder is
    // narrowed before the file is written into it.
    if (!folderInside() || !makePrivateFolder(file_.parent_path())) return false;
    saved_ = AtomicFile::write(file_, encoded, AtomicFile::Durability::Synced, kFileMode);
    return saved_;
}

}  // namespace pf::io
