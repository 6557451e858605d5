// The local key-value store behind LSOManager and LSOManager_package.
#include "core/util/LSOStore.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/Config.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Object.h"
#include "platform/io/LocalStore.h"
#include "platform/io/ProtectedStore.h"

LSOStore::LSOStore(std::string label, NameBuilder buildName, FirstOpen firstOpen)
    : label_(std::move(label)), buildName_(std::move(buildName)), firstOpen_(std::move(firstOpen)) {}

bool LSOStore::open() {
    if (store_) return true;
    if (!name_) {
        try {
            name_ = buildName_ ? buildName_() : std::string();
        } catch (const std::exception&) {
            name_.reset();
        }
        if (!name_ || name_->empty()) name_ = std::string(kFallbackName);
    }
    auto store = pf::io::LocalStore::open(std::string_view(*name_), PATH);
    if (!store) {
        if (!memory_.isObject()) memory_ = pf::Value::object();
        return false;
    }
    std::error_code ec;
    if (firstOpen_ && !std::filesystem::exists(store->file(), ec)) firstOpen_(*store);
    store_ = std::move(store);

    // Values put while the store could not be opened are newer than the file's.
    if (const auto kept = memory_.asObject(); kept && !kept->empty()) {
        for (const auto& [key, value] : *kept) store_->set(key, value);
        memory_ = pf::Value();
        flush();
    }
    memory_ = pf::Value();
    return true;
}

const pf::Value& LSOStore::table() { return store_ ? store_->data() : memory_; }

bool LSOStore::flush() {
    if (!store_) {
        saved_ = false;
        Config::Log(label_ + ".saveSo", "本地存储无法打开，数据暂存内存:", name_.value_or(std::string()));
        return false;
    }
    saved_ = store_->flush();
    if (!saved_) Config::Log(label_ + ".saveSo", "本地存储写入失败:", store_->file().string());
    return saved_;
}

pf::Value LSOStore::get(std::string_view key) {
    open();
    return table().get(key);
}

pf::Value LSOStore::put(std::string_view key, const pf::Value& value) {
    open();
    const pf::Value& data = table();
    pf::Value previous = data.get(key);
    data.set(key, value);
    flush();
    return previous;
}

bool LSOStore::has(std::string_view key) {
    open();
    return table().has(key);
}

bool LSOStore::del(std::string_view key) {
    open();
    table().remove(pf::Value(key));
    return flush();
}

bool LSOStore::saveSO() {
    open();
    return flush();
}

pf::Value LSOStore::dbObj() {
    open();
    return table();
}

std::shared_ptr<pf::io::ProtectedStore> LSOStore::openProtected() {
    open();
    auto store = pf::io::ProtectedStore::open(name_.value_or(std::string(kFallbackName)));
    if (!store) Config::Log(label_ + ".saveSo", "受保护存储无法打开:", name_.value_or(std::string()));
    return store;
}

pf::Value LSOStore::getItem_Encrypted(std::string_view key) {
    auto secrets = openProtected();
    if (!secrets) return pf::Value();
    if (auto bytes = secrets->get(key)) return pf::Value(std::make_shared<pf::ByteArray>(std::move(*bytes)));

    // An earlier build kept these in the plain store: move it, once it is safe.
    const pf::Value plain = table().get(key);
    const auto bytes = plain.asByteArray();
    if (!bytes) return pf::Value();
    if (secrets->set(key, bytes->bytes())) {
        table().remove(pf::Value(key));
        flush();
    }
    return plain;
}

pf::Value LSOStore::setItem_Encrypted(std::string_view key, const pf::Value& bytes) {
    pf::Value previous = getItem_Encrypted(key);
    auto secrets = openProtected();
    if (!secrets) return previous;
    if (bytes.isNullish()) {
        secrets->remove(key);
    } else if (const auto array = bytes.asByteArray()) {
        if (!secrets->set(key, array->bytes()))
            Config::Log(label_ + ".saveSo", "受保护存储写入失败:", secrets->file().string());
    } else {
        Config::Log(label_ + ".setItem_Encrypted", "只能保存字节数组:", std::string(key));
    }
    return previous;
}

void LSOStore::clearF() {
    store_.reset();
    memory_ = pf::Value();
}

void LSOStore::restoreDefaults() {
    clearF();
    name_.reset();
    saved_ = true;
}
