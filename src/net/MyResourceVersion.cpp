// MyResourceVersion: versions and updated copies in app storage.
#include "net/MyResourceVersion.h"

#include <cstring>

#include "core/Config.h"

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/classic/ModuleSignature.h"
#include "platform/classic/StoredFile.h"
#include "platform/io/Files.h"
#include "net/AppStorage.h"
#include "net/NetSettings.h"
#include "platform/io/SafePath.h"

// Hands out downloaded resources from app storage, with the version map in memory deciding whether
// some of them may be used. Data texts and tables are read only when their id has a version above
// 0, and a failed read takes the id out of the map and saves it, so the caller's packaged data
// takes over. Pictures, sounds, modules and library files are read by path without asking the map.
// The single store is built on first use and built anew from storage after the map has been
// cleared.
std::shared_ptr<MyResourceVersion> MyResourceVersion::instance;

namespace {
pf::io::Files& files() { return pf::io::Files::instance(); }
constexpr auto kStorage = pf::io::Root::Storage;
}  // namespace

MyResourceVersion::MyResourceVersion() {
    versions_ = pf::Value::null();
    // A cut update's last file is the map: complete it before reading.
    recoverInterruptedUpdate();
    // The read is capped at the map's own limit. No file and an undecodable one end alike:
    // versions_ stays null and each id counts as version 0.
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, kVersionFile, pf::io::ReadLimit::kVersionMap);
    // A decoded graph may be cyclic: one nobody keeps is released there, or
    // it is never freed.
    if (bytes)
        if (std::optional<pf::Value> map = AppStorage::decodeVersionMap(*bytes)) versions_ = *map;
    // Without a usable map one is written straight away, so a full or read-only disk shows up in
    // the log at start rather than at the first update.
    if (!versions_.isObject() && !saveMes())
        Config::Log("VertionVo::initWriteF  报错", "无法保存更新文件，请检查硬盘空间后再试");
    Config::Log("初始化版本号：", versions_);
    if (const std::string_view notice = pf::classic::ModuleSignature::testKeyNotice(); !notice.empty())
        Config::Log(std::string(notice));
}

MyResourceVersion& MyResourceVersion::getInstance() {
    // The constructor is private, so make_shared cannot reach it. The pointer is set only after
    // construction ends: code run by the constructor must not call getInstance, or it would build
    // a second store without end.
    if (!instance) instance = std::shared_ptr<MyResourceVersion>(new MyResourceVersion());
    return *instance;
}

void MyResourceVersion::clearAllVersions() {
    if (files().exists(kStorage, kVersionFile)) files().removeFile(kStorage, kVersionFile);
    // This may destroy the store, so references from getInstance must not be used afterwards. The
    // next getInstance starts from storage again.
    instance = nullptr;
}

// An entry is either a plain number or an object with the number under "ver": 3 and {"ver": 3}
// both give 3. A missing id or any other form gives 0, which callers take as no stored copy.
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
    // A wrapped picture starts with a two-byte big-endian text length, the text and a four-byte
    // width. The text takes 12 bytes in UTF-8, so the width is at offset 14 and the picture at 18.
    // The size test comes first, since the later reads rely on it; a file that does not match is
    // decoded whole as a plain picture.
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
    // The text is its own copy by now, so the decoded graph can be released; cycles in it would
    // otherwise keep it alive.
    pf::Amf3Reader::release(*value);
    return text;
}

std::string MyResourceVersion::getKMCPath(const std::string& name) { return "/kmc/" + name + "/" + name + ".kmc"; }

// "/kmc/a/a.kmc" loses its leading slashes, is cleaned, and leads to the signature
// "kmc/a/a.kmc.sig". The folder is tested on the cleaned path, so the test and the read see the
// same name. A missing key, a missing signature or a path outside "kmc/" all give false. The
// signature is checked over the caller's bytes, which must therefore be the very ones that get
// run.
bool MyResourceVersion::storedLibraryIsSigned(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::size_t start = path.find_first_not_of('/');
    if (start == std::string::npos) return false;
    const std::optional<std::string> clean = pf::io::SafePath::relative(path.substr(start));
    if (!clean || clean->rfind("kmc/", 0) != 0) return false;
    const auto& key = NetSettings::updateKey();
    std::optional<pf::io::Files::Bytes> signature =
        files().read(kStorage, *clean + ".sig", pf::io::ReadLimit::kSignature);
    return key && signature && key->verify(bytes, *signature);
}

std::optional<std::string> MyResourceVersion::getDataSource(const std::string& file) {
    // The map knows the id without its ending: "a.txt" is looked up as "a", and a name without a
    // dot is used whole.
    const std::string key = file.substr(0, file.find('.'));
    if (getVertion(key) <= 0) return std::nullopt;
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, file);
    if (!bytes) {
        // The copy is gone: forget its version so the packaged file is used
        // from now on, and report the failed read to the caller.
        if (versions_.isObject()) versions_.asObject()->remove(key);
        saveMes();
        Config::Log("没有数据资源！" + file);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

// The map is emptied first because clearAllVersions can destroy this object; no member may be
// touched after that call.
void MyResourceVersion::onClearAllVer() {
    versions_ = pf::Value::null();
    clearAllVersions();
}

pf::Value MyResourceVersion::getDataTable(const std::string& name) {
    const bool dotted = name.find('.') != std::string::npos;
    const std::string key = name.substr(0, name.find('.'));
    // "a" reads "a数据.data", while "a.txt" is read under its own name; both use the version of "a".
    const std::string file = dotted ? name : name + "数据.data";
    if (getVertion(key) <= 0) return pf::Value::null();
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, file);
    std::optional<pf::Value> table;
    if (bytes) table = AppStorage::decodeDataTable(*bytes);
    // Unlike in getDataSource, a file that is present but does not decode also costs the id its
    // version.
    if (!table) {
        // Forget the version: the built-in table serves from now on, in
        // this run already.
        if (versions_.isObject()) versions_.asObject()->remove(key);
        saveMes();
        Config::Log("没有数据资源！" + file);
        return pf::Value::null();
    }
    return *table;
}

std::optional<std::vector<std::uint8_t>> MyResourceVersion::getMP3(const std::string& name) {
    return files().read(kStorage, "mp3/" + name + ".mp3");
}

std::optional<std::vector<std::uint8_t>> MyResourceVersion::getSWF(const std::string& name) {
    const std::string file = name.find(".swf") == std::string::npos ? name + ".swf" : name;
    std::optional<pf::io::Files::Bytes> bytes = files().read(kStorage, file, pf::io::ReadLimit::kModule);
    if (!bytes) return std::nullopt;
    return pf::classic::StoredFile::read(*bytes);
}
