// The launcher's store, named by the application id.
#include "core/util/LSOManager_package.h"

#include "core/CoreHooks.h"
#include "core/RuntimeDescription.h"
#include "core/util/LSOStore.h"

LSOStore& LSOManager_package::store() {
    static LSOStore instance("LSOManager_package", [] {
        const RuntimeDescription runtime =
            CoreHooks::describeRuntime ? CoreHooks::describeRuntime() : RuntimeDescription::ofThisDevice();
        return runtime.applicationId;
    });
    return instance;
}

const std::optional<std::string>& LSOManager_package::NAME() { return store().NAME(); }
pf::Value LSOManager_package::get(std::string_view key) { return store().get(key); }
pf::Value LSOManager_package::put(std::string_view key, const pf::Value& value) { return store().put(key, value); }
bool LSOManager_package::has(std::string_view key) { return store().has(key); }
bool LSOManager_package::del(std::string_view key) { return store().del(key); }
bool LSOManager_package::saveSO() { return store().saveSO(); }
bool LSOManager_package::isSaved() { return store().isSaved(); }
pf::Value LSOManager_package::dbObj() { return store().dbObj(); }
pf::Value LSOManager_package::getItem_Encrypted(std::string_view key) { return store().getItem_Encrypted(key); }
pf::Value LSOManager_package::setItem_Encrypted(std::string_view key, const pf::Value& bytes) {
    return store().setItem_Encrypted(key, bytes);
}
void LSOManager_package::clearF() { store().clearF(); }
void LSOManager_package::restoreDefaults() { store().restoreDefaults(); }
