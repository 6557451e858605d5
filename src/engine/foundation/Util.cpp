// Util: the engine's shared state: stage metrics, settings, registries,
// hold rules.
#include "engine/foundation/Util.h"

#include <algorithm>

#include "engine/foundation/KAssetManager.h"
#include "hanzi/ZHCharTrans.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Stage.h"
#include "platform/io/LocalStore.h"
#include "platform/runtime/Runtime.h"

// Keeps the engine's process-wide state and the rules that read it. Settings go through a cache in
// which 0, or NaN for the image level, means not read yet: a getter fills it from the "config"
// store on first use, a setter changes cache and store together. Registries pair an object's
// address with its dispose function and are searched by that address. The library hold check draws
// on a cached setting and on the shared `staticObj` table, which it also rewrites.
std::string Util::twToCN(std::string_view str) { return ZHCharTrans::TWToCN(str); }

pf::Runtime& Util::runtime() { return hostRuntime ? hostRuntime() : pf::Runtime::instance(); }

void Util::setStage(pf::gpu::Stage* s) {
    std::shared_ptr<pf::io::LocalStore> config = configStore();
    // The mere presence of the key turns skipping off, whatever value it holds, and this happens
    // even when the stage is null.
    if (config && config->has("isAutoSkip")) movieClipAutoSkip = false;
    stage = s;
    if (!s) return;
    // A stage 768 high gives 768 / 1536 = 0.5. The NaN test keeps a value already set, so a later
    // stage of another size changes nothing here.
    if (std::isnan(powerScale)) powerScale = s->stageHeight() / kDesignStageHeight;
    if (std::isnan(stageH)) {
        stageH = s->stageHeight();
        stageW = s->stageWidth();
    }
    if (startStrokeRecogniser) startStrokeRecogniser();
}

// ----- settings -----

std::shared_ptr<pf::io::LocalStore> Util::configStore() { return pf::io::LocalStore::open("config"); }

void Util::writeSetting(std::string_view key, pf::Value value) {
    std::shared_ptr<pf::io::LocalStore> config = configStore();
    // Without a store, the value the setter cached still holds until `resetSettings` or the end of
    // the process.
    if (!config) return;
    config->set(key, std::move(value));
    config->flush();
}

namespace {

// A tri-state read from the store: 1 on, -1 off.
int storedSwitch(const std::shared_ptr<pf::io::LocalStore>& config, std::string_view key, bool onWhenAbsent,
                 bool storedAsInt) {
    if (!config || !config->has(key)) return onWhenAbsent ? 1 : -1;
    pf::Value v = config->get(key);
    // Stored as a number, only -1 is off; 0, 1 or a value that is no number count as on.
    if (storedAsInt) return v.toNumber() == -1 ? -1 : 1;
    return v.toBoolean() ? 1 : -1;
}

}  // namespace

bool Util::isPlaySound() {
    if (playSoundType_ == 0) playSoundType_ = storedSwitch(configStore(), "playSoundType", true, true);
    return playSoundType_ != -1;
}

void Util::isPlaySound(bool value) {
    // The cache changes before the hook runs, so a hook that asks `isPlaySound` gets the new
    // value.
    playSoundType_ = value ? 1 : -1;
    writeSetting("playSoundType", playSoundType_);
    if (onPlaySoundChanged) onPlaySoundChanged();
}

bool Util::isShowParticle() {
    if (isShowParticle_ == 0) {
        std::shared_ptr<pf::io::LocalStore> config = configStore();
        // Off only for a stored false value.
        bool off = config && config->has("isShowParticle") && !config->get("isShowParticle").toBoolean();
        isShowParticle_ = off ? -1 : 1;
    }
    return isShowParticle_ == 1;
}

void Util::isShowParticle(bool value) {
    isShowParticle_ = value ? 1 : -1;
    writeSetting("isShowParticle", value);
}

bool Util::isHoldDirLib() {
    if (isHoldDirLib_ == 0) isHoldDirLib_ = storedSwitch(configStore(), "isHoldDirLib", false, false);
    return isHoldDirLib_ == 1;
}

void Util::isHoldDirLib(bool value) {
    isHoldDirLib_ = value ? 1 : -1;
    writeSetting("isHoldDirLib", value);
}

bool Util::isHoldAllLib() {
    if (isHoldAllLib_ == 0) isHoldAllLib_ = storedSwitch(configStore(), "isHoldAllLib", false, false);
    return isHoldAllLib_ == 1;
}

void Util::isHoldAllLib(bool value) {
    isHoldAllLib_ = value ? 1 : -1;
    writeSetting("isHoldAllLib", value);
    // Holding everything switches on and stores the folder switch as well; turning this one off
    // again leaves that switch as it is.
    if (value) isHoldDirLib(true);
}

bool Util::isShowLight() {
    if (isShowLight_ == 0) isShowLight_ = storedSwitch(configStore(), "isShowLight", true, true);
    return isShowLight_ != -1;
}

void Util::isShowLight(bool value) {
    isShowLight_ = value ? 1 : -1;
    writeSetting("isShowLight", isShowLight_);
}

int Util::imglevel() {
    if (std::isnan(imglevel_)) {
        std::shared_ptr<pf::io::LocalStore> config = configStore();
        double v = config && config->has("imglevel") ? config->get("imglevel").toNumber() : NaN;
        // An absent level and one that is no number both become 10. The cache is then no longer
        // NaN, so the store is not asked again.
        imglevel_ = std::isnan(v) ? 10 : v;
    }
    return pf::Value(imglevel_).toInt32();
}

void Util::imglevel(int value) {
    imglevel_ = value;
    writeSetting("imglevel", value);
}

void Util::resetSettings() {
    playSoundType_ = isShowParticle_ = isHoldDirLib_ = isHoldAllLib_ = isShowLight_ = 0;
    imglevel_ = NaN;
}

// ----- registries -----

void Util::addInstanceManage(const void* o, std::function<void()> dispose) {
    // Duplicates are not looked for: an object added twice has two entries, and
    // `removeInstanceManage` takes out only the first.
    instanceManage.push_back({o, std::move(dispose)});
}

void Util::removeInstanceManage(const void* o) {
    auto it = std::find_if(instanceManage.begin(), instanceManage.end(),
                           [o](const Registered& r) { return r.object == o; });
    if (it != instanceManage.end()) instanceManage.erase(it);
}

void Util::addTurnStageDispose(const void* o, std::function<void()> dispose) {
    if (!turnStageDispose) turnStageDispose.emplace();
    turnStageDispose->push_back({o, std::move(dispose)});
}

void Util::removeTurnStageDispose(const void* o) {
    if (!turnStageDispose) return;
    auto it = std::find_if(turnStageDispose->begin(), turnStageDispose->end(),
                           [o](const Registered& r) { return r.object == o; });
    if (it != turnStageDispose->end()) turnStageDispose->erase(it);
}

int Util::turnStageObjLen() { return turnStageDispose ? static_cast<int>(turnStageDispose->size()) : 0; }

pf::Value& Util::staticObj() {
    static pf::Value obj = pf::Value::object();
    return obj;
}

pf::Value& Util::pluginObj() {
    static pf::Value obj = pf::Value::object();
    return obj;
}

// ----- holds -----

bool Util::checkIsHold() {
    pf::Value fun = pluginObj().get("checkIsHold");
    if (!fun.isFunction()) return false;
    // A plug-in rule that throws answers as if there were no hold, so callers need no handler of
    // their own.
    try {
        return fun.call().toBoolean();
    } catch (...) {
        return false;
    }
}

// A library at "/res/effect/fire.swf" loses its first five characters, leaving "effect/fire.swf",
// whose first folder "effect" must equal a listed name exactly. Deeper folders are not compared,
// and an exception on the way means false.
bool Util::checkHoldDirLib(const pf::Value& libObj) {
    static constexpr std::string_view kResidentFolders = "常驻资源文件夹";
    static constexpr std::size_t kResPrefix = 5;  // "/res/"
    try {
        if (!isHoldDirLib()) return false;
        pf::Value& settings = staticObj();
        if (!settings.has(kResidentFolders)) return false;
        pf::Value v = settings.get(kResidentFolders);
        if (!v.isArray()) {
            if (!v.isString() || v.toString().empty()) {
                settings.remove(pf::Value(std::string(kResidentFolders)));
                return false;
            }
            std::string text = v.toString();
            pf::Value list = pf::Value::array();
            for (const std::string& item : KAssetManager::splitList(text)) list.asArray()->push(pf::Value(item));
            // The split list replaces the text in the shared table, so later calls find an array
            // and skip the splitting.
            settings.set(kResidentFolders, list);
            v = list;
        }
        pf::Value path = libObj.get("path");
        if (!path.isString()) return false;
        std::string p = path.toString();
        if (p.size() < kResPrefix) return false;
        p = p.substr(kResPrefix);
        // With no further slash `find` gives npos and the whole rest is taken, so a file directly
        // under "/res/" is compared by its file name.
        std::string folder = p.substr(0, p.find('/'));
        for (const pf::Value& item : v.asArray()->items())
            if (item.isString() && item.toString() == folder) return true;
        return false;
    } catch (...) {
        return false;
    }
}
