// The app's store: a name that survives runtime updates, and the one-time
// move of a store an earlier build named by the runtime's version.
#include "core/util/LSOManager.h"

#include <cctype>
#include <optional>
#include <vector>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/RuntimeDescription.h"
#include "core/util/LSOStore.h"
#include "platform/dyn/Object.h"
#include "platform/io/Files.h"
#include "platform/io/LocalStore.h"

namespace {

RuntimeDescription describeRuntime() {
    return CoreHooks::describeRuntime ? CoreHooks::describeRuntime() : RuntimeDescription::ofThisDevice();
}

// Moves the newest store of an earlier runtime into `store`, which has no
// file yet. The old files go only once the values are safely written.
void moveStoreOfEarlierRuntime(pf::io::LocalStore& store) {
    std::string applicationId;
    try {
        applicationId = describeRuntime().applicationId;
    } catch (const std::exception&) {
        return;
    }
    if (applicationId.empty()) return;

    auto& files = pf::io::Files::instance();
    const auto listing = files.list(pf::io::Root::Storage, pf::io::LocalStore::kFolder);
    if (!listing) return;
    const std::string_view extension = pf::io::LocalStore::kExtension;

    std::vector<std::string> oldFiles;
    std::optional<std::string> newestName;
    double newestTime = 0;
    for (const auto& entry : *listing) {
        if (entry.isFolder || !entry.name.ends_with(extension)) continue;
        const std::string name = entry.name.substr(0, entry.name.size() - extension.size());
        if (!LSOManager::isNameBeforeUpdate(name, applicationId)) continue;
        const std::string file = std::string(pf::io::LocalStore::kFolder) + "/" + entry.name;
        oldFiles.push_back(file);
        const double time = files.modificationTime(pf::io::Root::Storage, file).value_or(0);
        if (!newestName || time > newestTime) {
            newestName = name;
            newestTime = time;
        }
    }
    if (!newestName) return;

    {
        const auto old = pf::io::LocalStore::open(*newestName);
        const auto values = old ? old->data().asObject() : nullptr;
        if (!values) return;
        for (const auto& [key, value] : *values)
            if (!store.has(key)) store.set(key, value);
    }
    if (!store.flush()) {
        Config::Log("LSOManager.saveSo", "旧版本地存储迁移未能写入:", store.file().string());
        return;
    }
    for (const auto& file : oldFiles) files.removeFile(pf::io::Root::Storage, file);
    Config::Log("LSOManager", "已迁移旧版本地存储:", *newestName);
}

}  // namespace

bool LSOManager::isNameBeforeUpdate(std::string_view name, std::string_view applicationId) {
    const std::string suffix = "." + std::string(applicationId);
    if (applicationId.empty() || !name.ends_with(suffix)) return false;
    const std::string_view version = name.substr(0, name.size() - suffix.size());
    if (version.size() < 5 || version[3] != ' ') return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!std::isupper(static_cast<unsigned char>(version[i]))) return false;
    bool digit = false;
    for (const char c : version.substr(4)) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != ',')
            return false;
    }
    return digit;
}

LSOStore& LSOManager::store() {
    static LSOStore instance(
        "LSOManager",
        [] {
            const std::string id = describeRuntime().applicationId;
            return id.empty() ? std::string() : id + std::string(kNameSuffix);
        },
        moveStoreOfEarlierRuntime);
    return instance;
}

const std::optional<std::string>& LSOManager::NAME() { return store().NAME(); }
pf::Value LSOManager::get(std::string_view key) { return store().get(key); }
pf::Value LSOManager::put(std::string_view key, const pf::Value& value) { return store().put(key, value); }
bool LSOManager::has(std::string_view key) { return store().has(key); }
bool LSOManager::del(std::string_view key) { return store().del(key); }
bool LSOManager::saveSO() { return store().saveSO(); }
bool LSOManager::isSaved() { return store().isSaved(); }
pf::Value LSOManager::dbObj() { return store().dbObj(); }
pf::Value LSOManager::getItem_Encrypted(std::string_view key) { return store().getItem_Encrypted(key); }
pf::Value LSOManager::setItem_Encrypted(std::string_view key, const pf::Value& bytes) {
    return store().setItem_Encrypted(key, bytes);
}
void LSOManager::restoreDefaults() { store().restoreDefaults(); }
