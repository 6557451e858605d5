// MyResourceVersion: versions and updated copies in app storage.
#include "net/MyResourceVersion.h"

#include <cstring>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/io/Files.h"

std::shared_ptr<MyResourceVersion> MyResourceVersion::instance;

namespace {
pf::io::Files& files() { return pf::io::Files::instance(); }
constexpr auto kStorage = pf::io::Root::Storage;
}  // namespace

MyResourceVersion::MyResourceVersion() {
    versions_ = pf::Value::null();
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, kVersionFile, pf::io::ReadLimit::kVersionMap);
    if (!bytes) return;
    std::optional<pf::Value> map = pf::amf3::decode(*bytes);
    if (!map) return;
    // A decoded graph may be cyclic: one nobody keeps is released, or it is
    // never freed.
    if (map->isObject())
        versions_ = *map;
    else
        pf::Amf3Reader::release(*map);
}

MyResourceVersion& MyResourceVersion::getInstance() {
    if (!instance) instance = std::shared_ptr<MyResourceVersion>(new MyResourceVersion());
    return *instance;
}

void MyResourceVersion::clearAllVersions() {
    if (files().exists(kStorage, kVersionFile)) files().removeFile(kStorage, kVersionFile);
    instance = nullptr;
}

double MyResourceVersion::getVertion(const std::string& id) {
    if (!versions_.isObject()) return 0;
    pf::Value entry = versions_.asObject()->get(id);
    if (entry.isObject()) entry = entry.asObject()->get("ver");
    return entry.isNumber() ? entry.toNumber() : 0;
}

std::shared_ptr<pf::gpu::BitmapData> MyResourceVersion::readPicture(const std::string& file) {
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, file);
    if (!bytes) return nullptr;
    const std::size_t headerLength = kWrappedHeader.size();
    if (bytes->size() >= 2 + headerLength + 4 && (((*bytes)[0] << 8) | (*bytes)[1]) == static_cast<int>(headerLength) &&
        std::memcmp(bytes->data() + 2, kWrappedHeader.data(), headerLength) == 0) {
        const std::uint8_t* w = bytes->data() + 2 + headerLength;
        std::uint32_t width = (std::uint32_t(w[0]) << 24) | (w[1] << 16) | (w[2] << 8) | w[3];
        // Compressed texture data has no form the renderer can upload.
        if (width == 0) return nullptr;
        return pf::gpu::BitmapData::decode(std::span(*bytes).subspan(2 + headerLength + 4));
    }
    return pf::gpu::BitmapData::decode(*bytes);
}

std::shared_ptr<pf::gpu::BitmapData> MyResourceVersion::getBitmapdata(const std::string& name) {
    return readPicture(name.find(".png") == std::string::npos ? name + ".png" : name);
}

std::shared_ptr<pf::gpu::BitmapData> MyResourceVersion::getSWF_BitmapData(const std::string& name) {
    return readPicture("swf/" + name + "/" + name + ".png");
}

std::optional<std::vector<std::uint8_t>> MyResourceVersion::getSWF_Bytes(const std::string& name) {
    return files().read(kStorage, "swf/" + name + "/" + name + ".bytes");
}

std::optional<std::string> MyResourceVersion::getSWF_XML(const std::string& name) {
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, "swf/" + name + "/" + name + ".xml");
    if (!bytes) return std::nullopt;
    std::optional<pf::Value> value = pf::amf3::decode(*bytes);
    if (!value || value->isNullish()) return std::nullopt;
    std::string text = value->toString();
    pf::Amf3Reader::release(*value);
    return text;
}

std::string MyResourceVersion::getKMCPath(const std::string& name) { return "/kmc/" + name + "/" + name + ".kmc"; }

std::optional<std::string> MyResourceVersion::getDataSource(const std::string& file) {
    const std::string key = file.substr(0, file.find('.'));
    if (getVertion(key) <= 0) return std::nullopt;
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, file);
    if (!bytes) {
        // The copy is gone: forget its version so the packaged file is used
        // from now on, and report the failed read to the caller.
        if (versions_.isObject()) versions_.asObject()->remove(key);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

void MyResourceVersion::onClearAllVer() {
    versions_ = pf::Value::null();
    clearAllVersions();
}
