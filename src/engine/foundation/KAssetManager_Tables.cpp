// KAssetManager's synchronous data reads: table files, raw bytes, movement
// libraries and libraries read ahead, through the host's whole-file hook,
// app storage first, then the install directory.
//
// The table cache keys a table by its cleaned full path, so tables of the
// same file name in two folders stay apart; the file name is kept as a
// second key only for lookups by name (getLibObj), where the first table
// read under that name answers.
#include <unordered_map>
#include <vector>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/io/SafePath.h"

namespace {

// Movement libraries may name movement libraries; a loop among them stops
// here instead of recursing for ever.
constexpr int kMaxMoveDataDepth = 8;
int moveDataDepth = 0;

std::optional<Util::Bytes> readFromRoots(const std::string& relative) {
    if (!Util::getFileByteArray) return std::nullopt;
    std::optional<Util::Bytes> bytes = Util::getFileByteArray(Util::tmpDirectoryPath + "/" + relative);
    if (!bytes) bytes = Util::getFileByteArray(Util::applicationDirectoryPath + "/" + relative);
    return bytes;
}

std::string stripSlash(std::string path) {
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    return path;
}

// True when a container of the value holds itself, directly or further
// down. A table is plain rows; only a hostile AMF 3 file can make a cycle,
// which the copies the fight takes of rows would carry on and never free.
bool holdsCycle(const pf::Value& root) {
    struct Visit {
        const void* id;
        std::vector<pf::Value> children;
        std::size_t next = 0;
    };
    std::unordered_map<const void*, bool> finished;  // false while on the path
    std::vector<Visit> path;
    auto enter = [&](const pf::Value& v) {
        const void* id = v.identity();
        std::vector<pf::Value> children;
        if (std::shared_ptr<pf::Array> a = v.asArray()) {
            children = a->items();
            for (const auto& [key, item] : a->named()) children.push_back(item);
        } else if (std::shared_ptr<pf::Object> o = v.asObject()) {
            for (const auto& [key, item] : *o) children.push_back(item);
        } else if (std::shared_ptr<pf::Dictionary> d = v.asDictionary()) {
            for (const auto& [key, item] : *d) {
                children.push_back(key);
                children.push_back(item);
            }
        } else {
            return;
        }
        finished[id] = false;
        path.push_back({id, std::move(children)});
    };
    enter(root);
    while (!path.empty()) {
        Visit& top = path.back();
        if (top.next == top.children.size()) {
            finished[top.id] = true;
            path.pop_back();
            continue;
        }
        const pf::Value child = top.children[top.next++];
        const void* id = child.identity();
        if (!id) continue;
        if (auto seen = finished.find(id); seen != finished.end()) {
            if (!seen->second) return true;
            continue;
        }
        enter(child);
    }
    return false;
}

}  // namespace

std::string KAssetManager::tableKey(std::string path) const {
    path = stripSlash(std::move(path));
    return pf::io::SafePath::relative(path).value_or(std::string());
}

std::optional<pf::Value> KAssetManager::decodeTable(std::span<const std::uint8_t> bytes) {
    std::optional<pf::Value> value = pf::amf3::decode(bytes);
    if (!value) return pf::Json::parse(pf::TextEncoding::utf8FromBytes(bytes));
    if (holdsCycle(*value)) {
        // Refused: nothing of it is kept, so its cycles are broken here.
        releaseTree(*value);
        return std::nullopt;
    }
    return value;
}

void KAssetManager::cacheTable(const std::string& key, const pf::Value& value) {
    if (!readJsonCatch_.isObject()) readJsonCatch_ = pf::Value::object();
    readJsonCatch_.set(std::string_view(key), value);
    if (value.isNullish()) return;
    std::size_t slash = key.rfind('/');
    std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
    if (!readJsonCatch_.has(std::string_view(name)) || readJsonCatch_.get(std::string_view(name)).isNullish()) readJsonCatch_.set(std::string_view(name), value);
    std::size_t kmc = name.find(".kmc");
    if (kmc != std::string::npos && kmc > 0) {
        std::string cut = name.substr(0, kmc);
        if (!readJsonCatch_.has(std::string_view(cut)) || readJsonCatch_.get(std::string_view(cut)).isNullish()) readJsonCatch_.set(std::string_view(cut), value);
    }
}

pf::Value KAssetManager::readJson(const std::string& pathIn, bool) {
    if (!readJsonCatch_.isObject()) readJsonCatch_ = pf::Value::object();
    std::string key = tableKey(pathIn);
    if (key.empty()) {
        log("读取文件错误!:" + pathIn, Log::ERROR);
        return pf::Value::null();
    }
    pf::Value cached = readJsonCatch_.get(std::string_view(key));
    if (!cached.isNullish()) return cached;
    if (!Util::getFileByteArray) return pf::Value::null();
    pf::Value result = pf::Value::null();
    if (std::optional<Util::Bytes> bytes = readFromRoots(key)) {
        std::optional<pf::Value> value = decodeTable(*bytes);
        if (!value || value->isNullish()) {
            log("读取文件错误!:" + pathIn, Log::ERROR);
        } else {
            result = *value;
        }
    }
    cacheTable(key, result);
    return result;
}

std::optional<Util::Bytes> KAssetManager::readByteArray(const std::string& pathIn, bool isAddRes) {
    std::string path = stripSlash(pathIn);
    if (isAddRes) path = "res/" + path;
    std::optional<std::string> clean = pf::io::SafePath::relative(path);
    if (!clean || clean->empty()) return std::nullopt;
    return readFromRoots(*clean);
}

pf::Value KAssetManager::loadSkinData(const std::string& fileNameIn, const std::string& fileDir,
                                      const std::string& resDir) {
    std::string fileName = PinYinUtil::toPinyin(fileNameIn);
    std::string folder;
    std::size_t slash = fileName.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        folder = fileName.substr(0, slash + 1);
        fileName = fileName.substr(slash + 1);
    }
    pf::Value loaded = getLibObj(fileName, false);
    if (!loaded.isNullish()) return loaded;
    std::string path = resDir + fileDir + folder + fileName;
    if (moveDataDepth >= kMaxMoveDataDepth) throw pf::ScriptError("moveData:" + path);
    pf::Value lib = readJson(path);
    if (lib.isString()) {
        lib = pf::Json::parseOrNull(lib.toString());
        if (!lib.isNullish()) cacheTable(tableKey(path), lib);
    }
    if (!lib.isObject()) return pf::Value::null();
    if (lib.get("isMoveParse").toBoolean()) return lib;
    lib.set("path", pf::Value(path));
    ++moveDataDepth;
    try {
        kmcNext(lib, 1);
    } catch (...) {
        --moveDataDepth;
        throw;
    }
    --moveDataDepth;
    lib.set("isMoveParse", true);
    return lib;
}

pf::Value KAssetManager::readLibObj(const std::string& fileNameIn, const std::string& dir) {
    try {
        std::string fileName = PinYinUtil::toPinyin(fileNameIn);
        if (fileName.find('.') == std::string::npos) fileName += ".kmc";
        pf::Value loaded = getLibObj(fileName, false);
        if (!loaded.isNullish()) return loaded;
        std::optional<Util::Bytes> bytes = readByteArray(dir + "/" + fileName);
        if (!bytes) return pf::Value::null();
        std::optional<pf::Value> lib = decodeLibrary(*bytes);
        if (!lib) return pf::Value::null();
        for (const auto& e : loadv_) {
            if (!e->fileName.isNullish() && e->fileName.toString() == fileName) {
                e->relyLibObj = *lib;
                break;
            }
        }
        return *lib;
    } catch (...) {
        return pf::Value::null();
    }
}
