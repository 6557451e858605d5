// KAssetManager: the load queue, the library lookup and the releases.
#include "engine/foundation/KAssetManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/TextureRestore.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/dyn/TypedVector.h"
#include "platform/io/SafePath.h"
#include "platform/runtime/Runtime.h"

namespace {

// Loads resources one after another, finds them by name and releases them together with their
// dependencies. addLoad builds a path and addLoadPath queues an entry in loadv_; loadContinue
// picks the next entry, which goes through readCurrent, readDone and decodeCurrent to currLoadFin,
// and that schedules the callbacks and calls loadContinue again. currLoad_ marks the entry in
// work, and readSerial_ tells a current read's answer from an outdated one. Requests do not run by
// themselves: loadStart or loadQueue must follow them. Releases work on the same tables, so an
// entry can vanish while its read is still out.
std::unique_ptr<KAssetManager>& sharedManager() {
    static std::unique_ptr<KAssetManager> manager;
    return manager;
}

std::string lower(std::string s) {
    // Changes ASCII letters only, so the bytes of UTF-8 characters such as Chinese names pass
    // through untouched.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The text holds `what` after its first character.
bool holdsAfterFirst(std::string_view text, std::string_view what) {
    std::size_t at = text.find(what);
    // Looks at the first match alone: "ui.kmc" passes, while a bare ".kmc" does not, as no name
    // stands before it.
    return at != std::string_view::npos && at > 0;
}

std::string extensionOf(const std::string& path) {
    // The text after the last dot, in its own case: "ui/a.png" gives "png". A path with no dot, or
    // with its last dot at the very start, counts as "dir".
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot == 0) return "dir";
    return path.substr(dot + 1);
}

std::string errorText(const std::exception& e) { return e.what(); }

void disposeRestore(const pf::Value& v) {
    if (std::shared_ptr<TextureRestore> tr = v.asHost<TextureRestore>()) tr->dispose();
}

}  // namespace

KAssetManager::KAssetManager() = default;

// Delayed callbacks hold alive_ weakly and give up once it has expired, so they do not touch a
// manager that is gone.
KAssetManager::~KAssetManager() { *alive_ = false; }

KAssetManager& KAssetManager::getInstance() {
    std::unique_ptr<KAssetManager>& manager = sharedManager();
    if (!manager) manager = std::make_unique<KAssetManager>();
    return *manager;
}

KAssetManager* KAssetManager::instance() { return sharedManager().get(); }

void KAssetManager::log(std::string_view str, int type) {
    Log::debug(str, type);
    if (!logFun) return;
    // log() is called from catch blocks, so an error thrown by the hook must not escape from here.
    try {
        logFun(std::string(str), type);
    } catch (...) {
    }
}

// ----- queuing -----

void KAssetManager::addLoad(const std::string& fileNameIn, const pf::Value& fileDir, RetFun retFun, pf::Value cs,
                            pf::Value par, const pf::Value& resDir, bool isAbsPath, int isSyncLoad, int loadType,
                            bool isAutoToPinin) {
    std::string fileName = fileNameIn;
    if (isAutoToPinin) {
        fileName = PinYinUtil::toPinyin(fileName);
        if (fileName.find('.') == std::string::npos) fileName += ".kmc";
    }
    if (holdsAfterFirst(fileName, ".kmc")) {
        pf::Value lib = getLibObj(fileName, false);
        if (!lib.isNullish()) {
            // The library is wanted again: without a disposeNum, disposeCatchLib no longer counts
            // it among the libraries waiting for release.
            lib.remove(pf::Value("disposeNum"));
            pf::Value rely = getRely(fileName, false);
            if (std::shared_ptr<pf::Array> list = rely.asArray()) {
                std::vector<pf::Value> items = list->items();
                // getRely lists the dependencies in reverse, so walking its list backwards queues
                // them in the order of the text: "a;b" comes back as b, a and is queued as a, b.
                for (auto it = items.rbegin(); it != items.rend(); ++it)
                    addLoad(it->get("fileName").toString(), it->get("dir"));
            }
        }
    }
    std::string path;
    if (isAbsPath) {
        path = fileName;
    } else {
        if (!resDir.isNullish()) path = resDir.toString() + "/";
        if (!fileDir.isNullish() && !fileDir.toString().empty()) {
            std::string dir = fileDir.toString();
            // Avoids a double slash: resDir "/res" and directory "/ui" with "a.kmc" give
            // "/res/ui/a.kmc". parseRely compares paths built in the same form, so the two must
            // stay in step.
            if (dir.front() == '/' && !path.empty() && path.back() == '/') path.pop_back();
            path += dir + "/";
        }
        path += fileName;
    }
    // A direct request takes the name off the list of automatic dependencies, so releasing a
    // library that relies on it no longer releases it too.
    autoRelyAddLoad_.erase(fileName);
    pf::Value record = pf::Value::object({{"fileName", pf::Value(fileName)},
                                          {"fileDir", fileDir},
                                          {"par", par},
                                          {"resDir", resDir},
                                          {"isAbsPath", isAbsPath},
                                          {"isSyncLoad", isSyncLoad}});
    loadCatch_.set(std::string_view(path), record);
    dispatchEventWith(EVENT_ADD_LOAD, false, record);
    addLoadPath(path, std::move(retFun), std::move(cs), std::move(par), isAbsPath, pf::Value(fileName), isSyncLoad,
                loadType);
}

void KAssetManager::addLoadPath(const std::string& path, RetFun retFun, pf::Value cs, pf::Value par, bool isAbsPath,
                                const pf::Value& fileName, int isSyncLoad, int loadType) {
    // A table already in the cache needs no entry. Its answer waits in startLoadCatch_ until the
    // next loadStart, so the callback does not run inside the request.
    if (readJsonCatch_.isObject()) {
        std::string key = tableKey(path);
        pf::Value cached = readJsonCatch_.get(std::string_view(key));
        if (!cached.isNullish()) {
            if (retFun) startLoadCatch_.push_back({retFun, cached, cs});
            return;
        }
    }
    if (std::shared_ptr<Entry> same = entryByPath(path)) {
        // isLoading is cleared in currLoadFin, so from then on the result is ready in obj, null
        // after a failure. Until then a further request joins the entry's callbacks instead of
        // reading the file twice.
        if (!same->isLoading) {
            if (retFun) startLoadCatch_.push_back({retFun, same->obj, cs});
            return;
        }
        if (!same->retArr) same->retArr.emplace();
        for (Ret& r : *same->retArr) {
            // One callback asked for with several cs values is kept once and called once per
            // distinct value; repeating the same pair adds nothing.
            if (r.ret == retFun) {
                bool known = std::any_of(r.csArr.begin(), r.csArr.end(),
                                         [&](const pf::Value& c) { return strictEquals(c, cs); });
                if (!known) r.csArr.push_back(cs);
                return;
            }
        }
        same->retArr->push_back({retFun, {cs}, par});
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->id = nextEntry_++;
    entry->path = path;
    entry->fileName = fileName.isNullish() ? pf::Value::null() : fileName;
    entry->type = extensionOf(path);
    entry->loadType = loadType;
    entry->isSyncLoad = isSyncLoad;
    entry->isAbsPath = isAbsPath;
    entry->par = par;
    entry->retArr = std::vector<Ret>{{retFun, {cs}, par}};
    loadv_.push_back(entry);
}

std::shared_ptr<KAssetManager::Entry> KAssetManager::entryByPath(const std::string& path) const {
    for (const auto& e : loadv_)
        if (e->path == path) return e;
    return nullptr;
}

std::shared_ptr<KAssetManager::Entry> KAssetManager::entryOf(const pf::Value& obj) const {
    // Null is refused first, since entries without a result would otherwise be compared with it.
    if (obj.isNullish()) return nullptr;
    for (const auto& e : loadv_)
        if (e->loaded && !e->obj.isNullish() && strictEquals(e->obj, obj)) return e;
    return nullptr;
}

// ----- running the queue -----

void KAssetManager::loadStart() {
    // The list is moved out before the calls, so a callback that requests more fills a fresh list,
    // answered by the next loadStart. Answers run from the newest request to the oldest.
    std::vector<Waiting> answers = std::move(startLoadCatch_);
    startLoadCatch_.clear();
    for (auto it = answers.rbegin(); it != answers.rend(); ++it) {
        try {
            it->ret(it->obj, it->cs);
        } catch (const std::exception& e) {
            log(errorText(e), Log::ERROR);
        }
    }
    loadContinue();
}

void KAssetManager::loadQueue(Progress onProgress) {
    if (onProgress) {
        ProgressRun run;
        run.id = nextProgress_++;
        run.fun = onProgress;
        for (const auto& e : loadv_)
            if (!e->loaded && !e->loadErr) run.counted.insert(e->id);
        run.total = run.counted.size();
        progress_.push_back(std::move(run));
        callProgress(onProgress, 0);
    }
    loadStart();
}

void KAssetManager::callProgress(const Progress& fun, double value) {
    try {
        fun(value);
    } catch (const std::exception& e) {
        log(errorText(e), Log::ERROR);
    } catch (...) {
        log("progress", Log::ERROR);
    }
}

void KAssetManager::loadContinue() {
    // One entry is in work at a time; currLoadFin calls back here once the slot is free.
    if (currLoad_) return;
    double now = Util::runtime().now();
    // A negative parentLoadTime_ means that no run is under way, so the first step of a run logs
    // no duration.
    if (parentLoadTime_ >= 0) log("总耗时:" + pf::Value(now - parentLoadTime_).toString());
    parentLoadTime_ = now;

    std::shared_ptr<Entry> next;
    std::shared_ptr<Entry> syncOnly;
    // Failed entries leave here, so a later request for the same path makes a new entry and reads
    // again.
    std::erase_if(loadv_, [](const std::shared_ptr<Entry>& e) { return e->loadErr; });
    for (const auto& e : loadv_) {
        if (e->loaded) continue;
        // Entries with isSyncLoad 1 wait until no other kind is left. With A (1), B (0) and C (2)
        // queued in that order, B and C load first and A last.
        if (e->isSyncLoad != 1) {
            next = e;
            break;
        }
        if (!syncOnly) syncOnly = e;
    }
    if (!next) next = syncOnly;
    if (!next) {
        done();
        return;
    }
    currLoad_ = next;
    readCurrent(next);
}

void KAssetManager::readCurrent(const std::shared_ptr<Entry>& entry) {
    // A library already loaded under this name is used again without reading the file; this entry
    // then shares the object with the earlier one, and the object's path becomes this entry's.
    if (entry->type == "kmc" && !entry->fileName.isNullish()) {
        pf::Value lib = getLibObj(entry->fileName.toString(), false);
        if (!lib.isNullish()) {
            if (!entry->isAbsPath) isLoadTmp_ = entry->loadType != 2;
            entry->relyLibObj = pf::Value();
            try {
                kmcNext(lib, 2);
            } catch (...) {
            }
            entry->obj = lib;
            entry->loaded = true;
            entry->fromTmp = isLoadTmp_;
            lib.set("path", pf::Value(entry->path));
            loadCurrTexture(entry);
            return;
        }
    }
    // getRely may have read and decoded this library while looking for its dependencies; the copy
    // is taken off the entry, used once and not decoded again.
    if (!entry->relyLibObj.isNullish()) {
        isLoadTmp_ = true;
        pf::Value lib = entry->relyLibObj;
        entry->relyLibObj = pf::Value();
        try {
            kmcNext(lib, 0);
            entry->obj = lib;
            entry->loaded = true;
            entry->fromTmp = true;
            lib.set("path", pf::Value(entry->path));
            loadCurrTexture(entry);
        } catch (const std::exception& e) {
            log("解析kmc错误:" + errorText(e), Log::ERROR);
            failEntry(entry);
        }
        return;
    }

    // Each read gets its own number. stopLoad and currRemove raise it, so an answer to an
    // abandoned read is dropped even if it arrives after the queue has moved on.
    const std::uint64_t serial = ++readSerial_;
    std::weak_ptr<bool> alive = alive_;
    auto answer = [this, alive, entry, serial](bool fromTmp) {
        return [this, alive, entry, serial, fromTmp](const LoadFile::Result& result, const pf::Value&) {
            if (alive.expired() || !isCurrentReadFor(entry, serial)) return;
            readDone(entry, result, fromTmp);
        };
    };
    if (entry->isAbsPath) {
        loadFile_.load(entry->path, answer(false));
        return;
    }
    // A path that would leave the resource roots is never read.
    std::string relative = entry->path;
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    std::optional<std::string> clean = pf::io::SafePath::relative(relative);
    if (!clean || clean->empty()) {
        log("加载资源错误,没有找到文件:" + entry->path, Log::ERROR);
        failEntry(entry);
        return;
    }
    std::string path = "/" + *clean;
    // loadType 2 reads the application folder alone. Other values start with the temporary folder,
    // and readDone falls back to the application folder for loadType 0 only.
    if (entry->loadType == 2) {
        isLoadTmp_ = false;
        loadFile_.loadApplicationPath(path, answer(false));
    } else {
        isLoadTmp_ = true;
        loadFile_.loadTmpApplicationPath(path, answer(true));
    }
}

bool KAssetManager::isCurrentReadFor(const std::shared_ptr<Entry>& entry, std::uint64_t serial) const {
    return currLoad_ == entry && serial == readSerial_;
}

void KAssetManager::readDone(const std::shared_ptr<Entry>& entry, const LoadFile::Result& result, bool fromTmp) {
    if (result.code != LoadFile::READ_SUCCESS) {
        // The second attempt passes fromTmp false, so a miss there ends in failEntry instead of a
        // further fallback. It takes a new serial, which makes a repeated answer to the first read
        // void.
        if (fromTmp && entry->loadType == 0) {
            isLoadTmp_ = false;
            std::string relative = entry->path;
            while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
            const std::uint64_t serial = ++readSerial_;
            std::weak_ptr<bool> alive = alive_;
            loadFile_.loadApplicationPath("/" + pf::io::SafePath::relative(relative).value_or(relative),
                                          [this, alive, entry, serial](const LoadFile::Result& r, const pf::Value&) {
                                              if (alive.expired() || !isCurrentReadFor(entry, serial)) return;
                                              readDone(entry, r, false);
                                          });
            return;
        }
        log("加载资源错误,没有找到文件:" + entry->path, Log::ERROR);
        failEntry(entry);
        return;
    }
    entry->fromTmp = fromTmp;
    decodeCurrent(entry, result.bytes);
}

void KAssetManager::decodeInWorker(const std::shared_ptr<Entry>& entry, std::shared_ptr<Util::Bytes> bytes,
                                   bool scriptsTrusted) {
    // The worker decodes the library on its own thread; its answer comes on
    // the frame thread and finishes the entry as a decode here would.
    const double start = Util::runtime().now();
    // Keeps the number of the read that brought the bytes instead of raising it, so stopLoad
    // during the decoding voids the worker's answer too.
    const std::uint64_t serial = readSerial_;
    std::weak_ptr<Entry> weak = entry;
    // Moves the contents out of the shared buffer; whoever else holds it sees it emptied, so the
    // caller must have finished with the bytes.
    pf::Value data(std::make_shared<pf::ByteArray>(bytes ? std::move(*bytes) : Util::Bytes{}));
    pf::Value done = pf::Value(pf::Fn([this, weak, serial, start, scriptsTrusted](std::span<const pf::Value> args) -> pf::Value {
        std::shared_ptr<Entry> e = weak.lock();
        if (!e || currLoad_ != e || serial != readSerial_) return pf::Value();
        const pf::Value lib = args.empty() ? pf::Value::null() : args[0];
        std::optional<pf::Value> got;
        // An answer that is not an object leaves got empty, and kmcDecoded then fails the entry
        // with the text "worker".
        if (lib.isObject()) got = lib;
        kmcDecoded(e, std::move(got), "worker", start, scriptsTrusted);
        return pf::Value();
    }, 2));
    Util::workerExec(data, "kmc", done, pf::Value::null(), entry->isSyncLoad);
}

void KAssetManager::kmcDecoded(const std::shared_ptr<Entry>& entry, std::optional<pf::Value> lib, const std::string& error,
                               double start, bool scriptsTrusted) {
    // Both ways of decoding end here, the worker's and the direct one. An empty lib means that
    // decoding failed, and error says why.
    if (!lib) {
        log("解析kmc错误:" + error, Log::ERROR);
        failEntry(entry);
        return;
    }
    try {
        kmcNext(*lib, 0);
    } catch (const std::exception& e) {
        // The library will not enter loadv_, so no later disposeLib could empty it; its containers
        // may refer to each other and would then stay in memory.
        releaseTree(*lib);
        log("解析kmc错误:" + errorText(e), Log::ERROR);
        failEntry(entry);
        return;
    }
    // Done before the entry is marked as loaded, because getLibObj hands out the object of a
    // loaded entry.
    if (!scriptsTrusted && dropFrameScripts(*lib))
        log("帧脚本未验证:" + entry->path, Log::ERROR);
    log("转换耗时:" + pf::Value(Util::runtime().now() - start).toString());
    entry->obj = *lib;
    // loaded is set before the textures are in, while isLoading stays until currLoadFin. In
    // between, getLibObj already finds the library, and addLoadPath still joins new callbacks to
    // the entry.
    entry->loaded = true;
    lib->set("path", pf::Value(entry->path));
    loadCurrTexture(entry);
}

void KAssetManager::decodeCurrent(const std::shared_ptr<Entry>& entry, std::shared_ptr<Util::Bytes> bytes) {
    const Util::Bytes empty;
    const Util::Bytes& data = bytes ? *bytes : empty;
    const std::string& type = entry->type;
    if (type == "kmc") {
        // Frame scripts run only from packaged libraries or from stored ones
        // whose own signature checks over the bytes read.
        const std::string& appDir = Util::applicationDirectoryPath;
        // An absolute path counts as packaged when it lies under the application folder and the
        // rest passes SafePath. With "/app" as the folder, "/app/res/a.kmc" leaves "res/a.kmc",
        // while "/apple/a.kmc" fails on the added slash. An empty folder is ruled out, as its
        // prefix "/" would match any absolute path.
        const bool packaged = !entry->fromTmp && (!entry->isAbsPath || (!appDir.empty() && entry->path.rfind(appDir + "/", 0) == 0 &&
                                                                        pf::io::SafePath::relative(entry->path.substr(appDir.size() + 1))));
        // Must be settled before decodeInWorker, which moves the bytes out of the buffer that data
        // refers to.
        const bool scriptsTrusted = packaged || (storedScriptsTrusted && storedScriptsTrusted(entry->path, data));
        if (!Util::workByteArray.isNullish() && entry->isSyncLoad != 0) {
            decodeInWorker(entry, std::move(bytes), scriptsTrusted);
            return;
        }
        const double start = Util::runtime().now();
        std::string error;
        std::optional<pf::Value> lib = decodeLibrary(data, &error);
        // Gives up this hold on the file's bytes before the next stage; data must not be read
        // after this line.
        bytes.reset();
        kmcDecoded(entry, std::move(lib), error, start, scriptsTrusted);
        return;
    }
    if (type == "png" || type == "jpg" || type == "atf") {
        decodePicture(entry, std::move(bytes));
        return;
    }
    if (type == "json") {
        std::string error;
        std::optional<pf::Value> value = pf::Json::parse(pf::TextEncoding::utf8FromBytes(data), &error);
        if (!value) {
            log(error.empty() ? "json" : error, Log::ERROR);
            failEntry(entry);
            return;
        }
        entry->obj = *value;
    } else if (type == "obj" || type == "jobj" || type == "kbook") {
        std::string error;
        std::optional<pf::Value> value = pf::amf3::decode(data, &error);
        if (!value) {
            log(error.empty() ? "amf3" : error, Log::ERROR);
            failEntry(entry);
            return;
        }
        entry->obj = *value;
    } else {
        // Other extensions are kept as raw bytes. A read that brought no buffer becomes an empty
        // ByteArray, not a failure.
        entry->obj = pf::Value(std::make_shared<pf::ByteArray>(bytes ? std::move(*bytes) : Util::Bytes{}));
    }
    entry->loaded = true;
    currLoadFin(entry);
}

void KAssetManager::failEntry(const std::shared_ptr<Entry>& entry) {
    entry->loadErr = true;
    // The callbacks still run after a failure and get null, which is how a requester learns of it.
    entry->obj = pf::Value::null();
    currLoadFin(entry);
}

void KAssetManager::currLoadFin(const std::shared_ptr<Entry>& entry) {
    pf::Value obj = entry->obj;
    if (!obj.isNullish() && !entry->par.isNullish() && obj.isObject()) obj.set("par", entry->par);
    entry->isLoading = false;
    try {
        if (obj.isObject()) {
            pf::Value name = obj.get("fileName");
            // getLibObj looks libraries up in lower case, so the name stored in the object has to
            // be lower case as well.
            if (name.isString()) obj.set("fileName", pf::Value(lower(name.toString())));
            pf::Value alias = obj.get("aliasImg");
            pf::Value ts = obj.get("ts");
            // Gives aliases the value of their target: aliasImg {b: "a"} makes ts.b the same value
            // as ts.a. An alias whose target is not in ts is skipped.
            if (alias.isObject() && ts.isObject()) {
                for (const auto& [key, target] : *alias.asObject())
                    if (std::string t = target.toString(); ts.has(std::string_view(t))) ts.set(std::string_view(key), ts.get(std::string_view(t)));
            }
        }
    } catch (...) {
    }
    if (entry->retArr) {
        // The callbacks leave the entry at once and run from a timer, outside the loading step,
        // while the queue goes on. They run from the last registered to the first, and an error in
        // one does not keep the others from their call.
        std::vector<Ret> rets = std::move(*entry->retArr);
        entry->retArr.reset();
        std::weak_ptr<bool> alive = alive_;
        Util::runtime().setTimeout(kAnswerDelayMs, [this, alive, rets, obj] {
            if (alive.expired()) return;
            for (auto r = rets.rbegin(); r != rets.rend(); ++r) {
                if (!r->ret) continue;
                for (auto c = r->csArr.rbegin(); c != r->csArr.rend(); ++c) {
                    try {
                        r->ret(obj, *c);
                    } catch (const std::exception& e) {
                        log(errorText(e), Log::ERROR);
                    } catch (...) {
                        log("retFun", Log::ERROR);
                    }
                }
            }
        });
    }
    // The fractions are gathered before the calls because a progress callback may start or stop
    // loads and so change progress_ during the walk. With 4 counted entries the calls are 0.25,
    // 0.5 and 0.75; the 1 is left to done(). A failed entry counts as finished.
    std::vector<std::pair<Progress, double>> fractions;
    for (ProgressRun& run : progress_) {
        if (!run.counted.erase(entry->id)) continue;
        ++run.done;
        double fraction = static_cast<double>(run.done) / static_cast<double>(run.total);
        if (fraction < 1) fractions.emplace_back(run.fun, fraction);
    }
    for (auto& [fun, fraction] : fractions) callProgress(fun, fraction);
    // A progress callback may have stopped the queue or started another entry; then this one no
    // longer holds the slot and must not advance the queue.
    if (currLoad_ == entry) {
        currLoad_.reset();
        loadContinue();
    }
}

void KAssetManager::done() {
    parentLoadTime_ = -1;
    // Taken out of the member first, so a callback that calls loadQueue adds its run to an empty
    // list and does not get this run's 1.
    std::vector<ProgressRun> runs = std::move(progress_);
    progress_.clear();
    for (ProgressRun& run : runs) callProgress(run.fun, 1);
}

void KAssetManager::stopLoad() {
    // The callbacks of entries dropped here are not called, and the progress runs end without a
    // final 1. Loaded entries stay available.
    std::erase_if(loadv_, [](const std::shared_ptr<Entry>& e) { return !e->loaded; });
    currLoad_.reset();
    ++readSerial_;
    loadFile_.cancelLoad();
    progress_.clear();
}

void KAssetManager::currRemove() {
    // Forgets the loaded entries too but releases nothing: their textures and objects are left to
    // whoever holds them.
    loadv_.clear();
    currLoad_.reset();
    ++readSerial_;
}

// ----- lookup -----

pf::Value KAssetManager::getLibObj(const std::string& fileNameIn, bool isGetReadJson) {
    std::string name = fileNameIn;
    // "UI.kmc" is looked up as "ui". A name with another extension keeps its case, since the next
    // line lowers names without a dot only.
    if (holdsAfterFirst(name, ".kmc") && name.size() >= 4) name.resize(name.size() - 4);
    if (name.find('.') == std::string::npos) name = lower(name);
    name = PinYinUtil::toPinyin(name);

    // The debug library hides a loaded one of the same name.
    if (debugLib.isObject() && lower(debugLib.get("fileName").toString()) == name) return debugLib;
    for (const auto& e : loadv_) {
        if (!e->loaded || e->obj.isNullish()) continue;
        const pf::Value& obj = e->obj;
        std::string entryName = e->fileName.isNullish() ? std::string() : e->fileName.toString();
        bool byEntry = !entryName.empty() && (entryName == name || entryName == name + ".kmc");
        // Raw bytes and host objects such as textures are matched by the entry's file name alone,
        // without asking for a fileName property.
        if (obj.isByteArray() || obj.isHost()) {
            if (byEntry) return obj;
            continue;
        }
        pf::Value own = obj.get("fileName");
        if ((own.isString() && own.toString() == name) || byEntry) return obj;
    }
    if (holdsAfterFirst(name, ".jobj")) {
        std::string key = name;
        while (!key.empty() && key.front() == '/') key.erase(0, 1);
        if (readJsonCatch_.isObject()) {
            // A table is looked for first under its default resource path and then under its bare
            // name. A file is read only when isGetReadJson allows it; the lookups in this file
            // pass false and stay within memory.
            std::string defaultKey = tableKey("res/" + Util::vmDir + "/" + key);
            pf::Value byDefaultPath = readJsonCatch_.get(std::string_view(defaultKey));
            if (!byDefaultPath.isNullish()) return byDefaultPath;
            pf::Value byName = readJsonCatch_.get(std::string_view(key));
            if (!byName.isNullish()) return byName;
        }
        if (isGetReadJson) return readJson("res/" + Util::vmDir + "/" + key);
    }
    return pf::Value::null();
}

pf::Value KAssetManager::getLibName(const pf::Value& libObj) {
    if (libObj.isString()) return libObj;
    for (const auto& e : loadv_)
        if (e->loaded && !e->obj.isNullish() && strictEquals(e->obj, libObj) && !e->fileName.isNullish())
            return e->fileName;
    if (readJsonCatch_.isObject()) {
        for (const auto& [key, value] : *readJsonCatch_.asObject()) {
            if (!strictEquals(value, libObj) || value.isNullish()) continue;
            // The cache is keyed by path, so the last part is the name: "res/x/a.jobj" gives
            // "a.jobj".
            std::size_t slash = key.rfind('/');
            return pf::Value(slash != std::string::npos && slash > 0 ? key.substr(slash + 1) : key);
        }
    }
    return pf::Value::null();
}

// ----- dependencies -----

std::vector<std::string> KAssetManager::splitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t at = 0;
    while (true) {
        std::size_t semi = text.find(';', at);
        // Empty pieces are kept: "a;;b" gives three items, and an empty text gives one empty item.
        // Callers must skip blanks themselves.
        items.push_back(text.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
        if (semi == std::string::npos) return items;
        at = semi + 1;
    }
}

pf::Value KAssetManager::getRely(const std::string& fileNameIn, bool isAutoToPinin) {
    std::string fileName = fileNameIn;
    if (isAutoToPinin) {
        fileName = PinYinUtil::toPinyin(fileName);
        if (fileName.find('.') == std::string::npos) fileName += ".kmc";
    }
    std::shared_ptr<Entry> entry;
    for (const auto& e : loadv_)
        if (!e->fileName.isNullish() && e->fileName.toString() == fileName) {
            entry = e;
            break;
        }
    // Only files that already have an entry can be asked about, because the entry supplies the
    // path to read.
    if (!entry) return pf::Value::null();
    pf::Value lib = getLibObj(fileName, false);
    if (lib.isNullish()) {
        std::optional<Util::Bytes> bytes = readByteArray(entry->path, false);
        if (bytes) {
            std::optional<pf::Value> read = decodeLibrary(*bytes);
            if (read) {
                // Kept on the entry so that readCurrent can use this decoded copy instead of
                // reading the file a second time.
                entry->relyLibObj = *read;
                lib = *read;
            }
        }
    }
    if (!lib.isObject() || !lib.get("rely").isString()) return pf::Value::null();
    std::string rely = lib.get("rely").toString();
    pf::Value out = pf::Value::array();
    std::vector<std::string> items = splitList(rely);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        std::string item = *it;
        if (item.find_first_not_of(" \t") == std::string::npos) continue;
        std::size_t slash = item.rfind('/');
        std::string file = slash == std::string::npos ? item : item.substr(slash + 1);
        // "/ui/Btn" splits into file "Btn" and directory "ui"; the leading slash is dropped from
        // the directory.
        std::string dir = slash == std::string::npos ? std::string() : item.substr(0, slash);
        if (!dir.empty() && dir.front() == '/') dir.erase(0, 1);
        out.asArray()->push(pf::Value::object({{"fileName", pf::Value(PinYinUtil::toPinyin(file))},
                                               {"dir", pf::Value(dir)}}));
    }
    return out;
}

void KAssetManager::parseRely(const std::string& str, const pf::Value& libObj) {
    std::vector<std::string> items = splitList(str);
    // relyArr on the library records the names it relies on; disposeLib reads it to decide which
    // dependencies can go as well.
    pf::Value relyArr = libObj.get("relyArr");
    if (!relyArr.isArray()) {
        relyArr = pf::Value::array();
        libObj.set("relyArr", relyArr);
    }
    // Dependencies inherit the loading mode of the entry in work, so they are looked for in the
    // same folders as the library that needs them.
    const int isSyncLoad = currLoad_ ? currLoad_->isSyncLoad : 0;
    const int loadType = currLoad_ ? currLoad_->loadType : 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const std::string& item = *it;
        std::size_t slash = item.rfind('/');
        std::string file = slash == std::string::npos ? item : item.substr(slash + 1);
        std::string folder = slash == std::string::npos ? std::string() : item.substr(0, slash);
        std::size_t first = file.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) continue;
        // A dependency must name a file inside the resource folder.
        std::string check = folder + "/" + file;
        while (!check.empty() && check.front() == '/') check.erase(0, 1);
        if (!pf::io::SafePath::relative(PinYinUtil::toPinyin(check))) {
            log("加载资源错误,没有找到文件:" + item, Log::ERROR);
            continue;
        }
        std::string normalized = PinYinUtil::toPinyin(file);
        if (normalized.find('.') == std::string::npos) normalized += ".kmc";
        // Must equal the path that addLoad builds, because loadCatch_ is keyed by it: folder "ui"
        // or "/ui" and name "btn.kmc" both give "/res/ui/btn.kmc". A mismatch would queue a
        // dependency that is already waiting.
        std::string full = "/res";
        if (!folder.empty()) full += (folder.front() == '/' ? "" : "/") + folder;
        full += "/" + normalized;
        if (getLibObj(normalized, false).isNullish() && !loadCatch_.has(std::string_view(full))) {
            addLoad(file, folder.empty() ? pf::Value::null() : pf::Value(folder), {}, pf::Value::null(),
                    pf::Value::null(), pf::Value("/res"), false, isSyncLoad, loadType);
            // Has to follow addLoad, which erases the name from this set; in the other order the
            // mark would be lost and the dependency would outlive its library.
            autoRelyAddLoad_.insert(normalized);
        }
        // Recorded even when the dependency was already there, so that releasing another library
        // that uses it does not take it away from this one.
        relyArr.asArray()->push(pf::Value(normalized));
    }
}

// ----- releasing -----

void KAssetManager::removeEntry(const std::shared_ptr<Entry>& entry, const std::string& fileName) {
    log("销毁:" + fileName);
    autoRelyAddLoad_.erase(fileName);
    if (entry) {
        // With the path forgotten, parseRely can queue the file again later.
        loadCatch_.remove(pf::Value(entry->path));
        std::erase(loadv_, entry);
        // Frees the slot. A read still out for this entry is ignored when it answers, since it no
        // longer matches currLoad_.
        if (currLoad_ == entry) currLoad_.reset();
    }
    dispatchEventWith(EVENT_REMOVE_LOAD, false, pf::Value(fileName));
}

void KAssetManager::disposeLib(const pf::Value& libObjIn, bool forceDispose) {
    try {
        if (libObjIn.isNullish()) return;
        pf::Value libObj = libObjIn.isString() ? getLibObj(libObjIn.toString(), false) : libObjIn;
        if (libObj.isNullish()) return;
        // Without force a release can be refused. checkIsHoldLib refuses silently;
        // checkHoldDirLib, and isHoldAllLib further down, add one to disposeNum, the count by
        // which disposeCatchLib later chooses what to release.
        if (!forceDispose) {
            if (Util::checkIsHoldLib && Util::checkIsHoldLib(libObj)) return;
            if (Util::checkHoldDirLib(libObj)) {
                libObj.set("disposeNum", libObj.get("disposeNum").toInt32() + 1);
                return;
            }
        }
        // Looked up before the release, because removeEntry takes the entry out of loadv_ and it
        // could not be found afterwards.
        std::shared_ptr<Entry> entry = entryOf(libObj);
        if (std::shared_ptr<pf::gpu::Texture> texture = TextureValue::of(libObj)) {
            if (entry) disposeRestore(entry->tr);
            removeEntry(entry, entry && !entry->fileName.isNullish() ? entry->fileName.toString() : std::string());
            texture->dispose();
            return;
        }
        if (libObj.isByteArray() || libObj.isHost()) {
            removeEntry(entry, entry && !entry->fileName.isNullish() ? entry->fileName.toString() : std::string());
            // Empties the buffer itself, so code that still holds this ByteArray sees no data.
            if (std::shared_ptr<pf::ByteArray> bytes = libObj.asByteArray()) bytes->bytes().clear();
            return;
        }
        pf::Value path = libObj.get("path");
        bool isLibrary = path.isString() && path.toString().find(".kmc") != std::string::npos;
        if (isLibrary && !forceDispose && Util::isHoldAllLib()) {
            libObj.set("disposeNum", libObj.get("disposeNum").toInt32() + 1);
            return;
        }
        std::string fileName = libObj.get("fileName").isString() ? libObj.get("fileName").toString()
                               : entry && !entry->fileName.isNullish() ? entry->fileName.toString()
                                                                        : std::string();
        if (path.isString()) {
            std::shared_ptr<Entry> byPath = entryByPath(path.toString());
            removeEntry(byPath ? byPath : entry, fileName);
        } else {
            removeEntry(entry, entry && !entry->fileName.isNullish() ? entry->fileName.toString() : fileName);
            if (readJsonCatch_.isObject()) {
                // The keys are collected first, as removing them during the walk would upset the
                // iteration. One table can be cached under several keys, and all of them go.
                std::vector<std::string> keys;
                for (const auto& [key, value] : *readJsonCatch_.asObject())
                    if (strictEquals(value, libObj)) keys.push_back(key);
                for (const std::string& key : keys) readJsonCatch_.remove(pf::Value(key));
            }
        }
        if (!isLibrary) return;
        // The worker forgets its copy of a library it decoded.
        if (pf::Value tid = libObj.get("tid"); !tid.isNullish() && Util::workerRunning())
            Util::getWorkerObject(pf::Value::object({{"type", "dispose"}, {"tid", tid}}));
        pf::Value relyArr = libObj.get("relyArr");
        if (std::shared_ptr<pf::Array> list = relyArr.asArray()) {
            // Walks a copy of the list, because the nested disposeLib calls can empty containers
            // while this loop runs.
            std::vector<pf::Value> names = list->items();
            for (const pf::Value& n : names) {
                std::string dep = n.toString();
                // Files that were requested directly are not in this set and stay loaded.
                if (!autoRelyAddLoad_.contains(dep)) continue;
                bool stillNeeded = false;
                // This library has already left loadv_, so it does not count as a user of its own
                // dependency. If A and B both list "c.kmc", releasing A keeps it and releasing B
                // afterwards lets it go.
                for (const auto& e : loadv_) {
                    if (!e->loaded || !e->obj.isObject()) continue;
                    pf::Value other = e->obj.get("relyArr");
                    if (!other.isArray()) continue;
                    for (const pf::Value& o : other.asArray()->items())
                        if (o.toString() == dep) stillNeeded = true;
                }
                if (!stillNeeded) disposeLib(pf::Value(dep), forceDispose);
            }
        }
        // A library that still serves another one as its movement data, or
        // that the table cache holds, stays whole.
        bool shared = std::any_of(loadv_.begin(), loadv_.end(), [&](const std::shared_ptr<Entry>& e) {
            return e->loaded && e->obj.isObject() && strictEquals(e->obj.get("moveDataObj"), libObj);
        });
        if (readJsonCatch_.isObject())
            for (const auto& [key, value] : *readJsonCatch_.asObject()) shared |= strictEquals(value, libObj);
        if (!shared) {
            // Textures go first: releaseTree empties the containers through which they would be
            // found. It also empties relyArr, so the dependencies had to be handled above.
            disposeLibTextures(libObj);
            releaseTree(libObj);
        }
    } catch (const std::exception& e) {
        log("disposeLibErr:" + errorText(e), Log::ERROR);
    }
}

void KAssetManager::disposeCatchLib(bool isDisposeAll) {
    // Collected beforehand, since disposeLib removes entries from loadv_. Only libraries whose
    // release was refused and counted carry a disposeNum.
    std::vector<pf::Value> held;
    std::vector<double> counts;
    for (const auto& e : loadv_) {
        if (!e->loaded || !e->obj.isObject() || !e->obj.has("disposeNum")) continue;
        held.push_back(e->obj);
        counts.push_back(e->obj.get("disposeNum").toNumber());
    }
    std::set<double> released;
    if (!isDisposeAll) {
        std::vector<double> distinct = counts;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // Keeps the upper half of the distinct counts, rounded up. Counts 1, 1, 2 and 5 give 1, 2,
        // 5; two are kept, so both libraries with count 1 are released. If all counts are equal,
        // nothing is released.
        std::size_t keep = (distinct.size() + 1) / 2;
        released.insert(distinct.begin(), distinct.end() - static_cast<std::ptrdiff_t>(keep));
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!isDisposeAll && !released.contains(counts[i])) continue;
        try {
            // Forced, as the holds that refused the earlier release would otherwise refuse again
            // and just raise the count.
            disposeLib(held[i], true);
        } catch (...) {
        }
    }
}

void KAssetManager::disposeAll(const pf::Value& overcome, bool forceDispose) {
    debugLib = pf::Value();
    pf::Value story = Util::pluginObj().get("storyDisposeAll");
    // A plugin function replaces the whole release below; even when it throws, nothing more is
    // done here.
    if (story.isFunction()) {
        try {
            story.call();
        } catch (...) {
        }
        return;
    }
    std::shared_ptr<pf::Array> keep = overcome.asArray();
    if (keep) {
        for (pf::Value& k : keep->items()) {
            if (!k.isString()) continue;
            std::string text = k.toString();
            // Written back into the caller's array, so overcome holds the completed names
            // afterwards.
            if (text.find('.') == std::string::npos) k = pf::Value(text + ".kmc");
        }
    }
    auto kept = [&](const Entry& e) {
        if (!keep) return false;
        for (const pf::Value& k : keep->items()) {
            // Names are compared without regard to ASCII case; other values must be the very
            // object that the entry holds.
            if (k.isString()) {
                if (!e.fileName.isNullish() && lower(k.toString()) == lower(e.fileName.toString())) return true;
            } else if (!e.obj.isNullish() && strictEquals(k, e.obj)) {
                return true;
            }
        }
        return false;
    };
    // Releases remove entries (dependencies recursively), so walk a snapshot
    // and skip what an earlier release already took.
    std::vector<std::shared_ptr<Entry>> snapshot = loadv_;
    for (const auto& e : snapshot) {
        if (kept(*e)) continue;
        if (std::find(loadv_.begin(), loadv_.end(), e) == loadv_.end()) continue;
        if (currLoad_ == e) currLoad_.reset();
        try {
            if (e->loaded && !e->obj.isNullish())
                disposeLib(e->obj, forceDispose);
        } catch (...) {
        }
    }
    // Also drops unfinished entries whose names are on the keep list: being kept protects loaded
    // files, not pending loads.
    stopLoad();
    if (!keep) {
        autoRelyAddLoad_.clear();
        loadCatch_ = pf::Value::object();
        readJsonCatch_ = pf::Value();
    } else if (readJsonCatch_.isObject()) {
        pf::Value filtered = pf::Value::object();
        for (const auto& [key, value] : *readJsonCatch_.asObject())
            for (const pf::Value& k : keep->items())
                if (!k.isString() && strictEquals(k, value)) filtered.set(std::string_view(key), value);
        readJsonCatch_ = filtered;
    }
    Util::stage = nullptr;
    for (const auto& e : loadv_) {
        if (!e->loaded || !e->obj.isObject()) continue;
        // A library that stayed may use movement data whose own entry was released. The data is
        // put into the table cache under its name and path, where addLoadPath can find it and
        // disposeLib sees that it is still shared. This must follow the reset of the cache above,
        // which would discard it again.
        pf::Value move = e->obj.get("moveDataObj");
        if (!move.isObject()) continue;
        std::string name = move.get("fileName").toString();
        if (!getLibObj(name, false).isNullish()) continue;
        if (!readJsonCatch_.isObject()) readJsonCatch_ = pf::Value::object();
        readJsonCatch_.set(std::string_view(name), move);
        readJsonCatch_.set(std::string_view(name + ".kmc"), move);
        pf::Value movePath = move.get("path");
        if (movePath.isString()) readJsonCatch_.set(std::string_view(tableKey(movePath.toString())), move);
    }
    try {
        dispatchEventWith(EVENT_DISPOSE_ALL);
    } catch (const std::exception& e) {
        log("disposeAllErr:" + errorText(e), Log::ERROR);
    }
}

void KAssetManager::releaseTree(const pf::Value& root) {
    // Empties the containers instead of just dropping the root: they are reference counted, and
    // those that refer to each other would otherwise stay in memory. An explicit stack replaces
    // recursion, so deep nesting does not exhaust the call stack.
    std::vector<pf::Value> stack{root};
    std::set<const void*> seen;
    std::vector<pf::Value> held;  // emptied after the walk, so nothing frees mid-walk
    while (!stack.empty()) {
        pf::Value v = std::move(stack.back());
        stack.pop_back();
        const void* id = v.identity();
        // Values without an identity hold nothing to walk, and one already seen is skipped, which
        // ends the walk on cycles.
        if (!id || !seen.insert(id).second) continue;
        if (std::shared_ptr<pf::Array> a = v.asArray()) {
            for (const pf::Value& item : a->items()) stack.push_back(item);
            for (const auto& [key, item] : a->named()) stack.push_back(item);
            held.push_back(v);
        } else if (std::shared_ptr<pf::Object> o = v.asObject()) {
            for (const auto& [key, item] : *o) {
                // A movement library is shared with other skins and the table cache.
                if (key == "moveDataObj") continue;
                stack.push_back(item);
            }
            held.push_back(v);
        } else if (std::shared_ptr<pf::Dictionary> d = v.asDictionary()) {
            for (const auto& [key, item] : *d) {
                stack.push_back(key);
                stack.push_back(item);
            }
            held.push_back(v);
        } else if (std::shared_ptr<pf::TypedVector> vec = v.asHost<pf::TypedVector>();
                   vec && vec->elementKind() == pf::VectorKind::Object) {
            // A vector of objects may hold itself, as any container may.
            for (const pf::Value& item : vec->objects()) stack.push_back(item);
            held.push_back(v);
        }
    }
    // Everyone who still holds a container from this tree finds it empty afterwards, so shared
    // data has to be kept out before the call, as disposeLib does.
    for (const pf::Value& v : held) {
        if (std::shared_ptr<pf::TypedVector> vec = v.asHost<pf::TypedVector>()) vec->objects().clear();
        if (std::shared_ptr<pf::Array> a = v.asArray()) {
            a->items().clear();
            a->named().clear();
        }
        if (std::shared_ptr<pf::Object> o = v.asObject()) o->props().clear();
        if (std::shared_ptr<pf::Dictionary> d = v.asDictionary()) d->entries().clear();
    }
}

bool KAssetManager::dropFrameScripts(const pf::Value& libObj) {
    bool had = false;
    // Scripts sit in two places, under the symbols in mcObjs and under the entries in aliasObj.
    // Removing a property changes the inner object, not the table being walked, so the iteration
    // stays valid. The result tells the caller whether there was anything to report.
    if (std::shared_ptr<pf::Object> symbols = libObj.get("mcObjs").asObject())
        for (const auto& [name, symbol] : *symbols)
            if (symbol.isObject() && symbol.has("scriptObj2")) {
                symbol.remove("scriptObj2");
                had = true;
            }
    if (std::shared_ptr<pf::Object> skeletons = libObj.get("aliasObj").asObject())
        for (const auto& [name, entry] : *skeletons)
            if (entry.isObject() && entry.has("scriptObj")) {
                entry.remove("scriptObj");
                had = true;
            }
    return had;
}
