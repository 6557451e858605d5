// Named key-value stores persisted as AMF 3 files under app storage.
#include "platform/io/LocalStore.h"

#include <exception>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Object.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/BadEntry.h"
#include "platform/io/Files.h"
#include "platform/io/SafePath.h"
#include "platform/io/WholeFile.h"

namespace pf::io {

namespace {

// Open stores by file, so a second open finds the first while it is held.
std::map<std::filesystem::path, std::weak_ptr<LocalStore>>& openStores() {
    static std::map<std::filesystem::path, std::weak_ptr<LocalStore>> stores;
    return stores;
}

std::optional<std::filesystem::path> storeFile(const std::filesystem::path& storageRoot, std::string_view name,
                                               std::string_view localPath) {
    // The name is one component: no folders hidden in it.
    const auto cleanName = SafePath::relative(name);
    if (!cleanName || cleanName->empty() || *cleanName != name || name.find('/') != std::string_view::npos)
        return std::nullopt;
    while (localPath.starts_with('/')) localPath.remove_prefix(1);
    const auto cleanPath = SafePath::relative(localPath);
    if (!cleanPath) return std::nullopt;

    std::string rel = LocalStore::kFolder;
    if (!cleanPath->empty()) rel += "/" + *cleanPath;
    rel += "/" + *cleanName + LocalStore::kExtension;
    return SafePath::join(storageRoot, rel);
}

}  // namespace

std::shared_ptr<LocalStore> LocalStore::open(const std::filesystem::path& storageRoot, std::string_view name,
                                             std::string_view localPath) {
    auto file = storeFile(storageRoot, name, localPath);
    if (!file) return nullptr;

    auto& stores = openStores();
    std::erase_if(stores, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = stores.find(*file); it != stores.end())
        if (auto held = it->second.lock()) return held;

    std::shared_ptr<LocalStore> store(new LocalStore(storageRoot, *file));
    store->load();
    stores[*file] = store;
    return store;
}

std::shared_ptr<LocalStore> LocalStore::open(std::string_view name, std::string_view localPath) {
    return open(Files::instance().roots().storage(), name, localPath);
}

LocalStore::LocalStore(std::filesystem::path root, std::filesystem::path file)
    : root_(std::move(root)), file_(std::move(file)), data_(Value::object()) {}

bool LocalStore::folderInside() const { return SafePath::staysInside(root_, file_.parent_path()); }

void LocalStore::load() {
    // A store whose folder leads out of app storage is not this app's: it
    // reads as empty and is never written.
    if (!folderInside()) return;
    AtomicFile::removeStaleTemporaries(file_);
    auto read = WholeFile::read(file_, ReadLimit::kStore);
    if (!read) {
        if (read.isBadEntry()) BadEntry::moveAside(file_);
        return;
    }
    auto value = amf3::decode(*read.bytes);
    if (value && value->isObject()) {
        data_ = std::move(*value);
        return;
    }
    // A decoded graph may be cyclic: one nobody keeps is released, or it is
    // never freed.
    if (value) Amf3Reader::release(*value);
    BadEntry::moveAside(file_);
}

bool LocalStore::remove(std::string_view key) {
    auto object = data_.asObject();
    return object && object->remove(key);
}

bool LocalStore::clear() {
    // Emptied in place: holders of data() see the same, now empty, table.
    if (auto object = data_.asObject()) object->props().clear();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    return !ec;
}

bool LocalStore::flush() {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = amf3::encode(data_);
    } catch (const std::exception&) {
        // A value the format cannot carry: nothing is written, and the
        // caller learns that the flush failed.
        return false;
    }
    return folderInside() && AtomicFile::write(file_, bytes);
}

}  // namespace pf::io
