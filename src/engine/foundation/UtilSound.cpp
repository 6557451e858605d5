// Util's sound lookup: reference strings, aliases, engine libraries,
// platform movie libraries and streamed files.
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/io/SafePath.h"

namespace {

bool holdsAfterFirst(std::string_view text, std::string_view what) {
    std::size_t at = text.find(what);
    return at != std::string_view::npos && at > 0;
}

std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        std::size_t next = text.find(sep, at);
        parts.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// Engine lines go through the asset manager's log when there is one, so the
// host's log hook sees them.
void logLine(const std::string& text, int level) {
    if (KAssetManager* assets = KAssetManager::instance())
        assets->log(text, level);
    else
        Log::debug(text, level);
}

pf::Value aliasOf(const std::string& name) {
    if (!Util::soundMixer.alias) return pf::Value::null();
    pf::Value entry = Util::soundMixer.alias(name);
    return entry.isObject() ? entry : pf::Value::null();
}

}  // namespace

std::optional<pf::Value> Util::parseSoundReference(const pf::Value& v) {
    if (std::shared_ptr<pf::Array> parsed = v.asArray()) {
        if (parsed->length() == 0) return std::nullopt;
        return v;
    }
    if (!v.isString()) return std::nullopt;
    const std::string text = v.toString();
    pf::Value names;
    pf::Value library = pf::Value::null();
    if (holdsAfterFirst(text, ":")) {
        std::vector<std::string> parts = split(text, ':');
        library = pf::Value(parts[0]);
        const std::string& list = parts[1];
        if (holdsAfterFirst(list, "|")) {
            names = pf::Value::array();
            for (const std::string& n : split(list, '|')) names.asArray()->push(pf::Value(n));
        } else {
            names = pf::Value(list);
        }
    } else {
        std::vector<std::string> parts = split(text, ';');
        names = pf::Value(parts[0]);
        if (parts.size() > 1) library = pf::Value(parts[1]);
    }
    return pf::Value::array({names, library});
}

pf::Value Util::playSoundFromStr(const pf::Value& obj, std::string_view name, double vs) {
    try {
        if (!obj.isObject()) return pf::Value::null();
        std::optional<pf::Value> ref = parseSoundReference(obj.get(name));
        if (!ref) return pf::Value::null();
        obj.set(name, *ref);
        pf::Value names = ref->get(pf::Value(0));
        pf::Value library = ref->get(pf::Value(1));
        if (library.isUndefined()) library = pf::Value::null();
        SoundPlay play;
        play.volume = vs;
        pf::Value pick = names.isArray() ? getRandomStr(names) : names;
        if (!pick.isString()) return pf::Value::null();
        return playSound(pick.toString(), library, play);
    } catch (...) {
        return pf::Value::null();
    }
}

pf::Value Util::playSoundByString(std::string_view str) {
    try {
        std::vector<std::string> parts = split(str, ':');
        if (parts.size() < 2) return pf::Value::null();
        return playSound(parts[1], pf::Value(parts[0]));
    } catch (...) {
        return pf::Value::null();
    }
}

pf::Value Util::playSound(const std::string& soundName, const pf::Value& libName, SoundPlay play) {
    const bool ambient = play.group.isString() && play.group.toString() == kAroundSoundGroup;
    if (play.volume == 0 && play.type == 0 && !ambient) return pf::Value::null();
    if (ambient) play.group = pf::Value::null();
    pf::Value sound = getSound(soundName, libName);
    if (sound.isNullish()) {
        logLine("没有找到Sound", Log::ERROR);
        return pf::Value::null();
    }
    pf::Value alias = aliasOf(soundName);
    if (alias.isObject() && alias.has("volume")) play.volume *= alias.get("volume").toNumber();
    if (!soundMixer.play) return pf::Value::null();
    return soundMixer.play(sound, play);
}

pf::Value Util::getSound(const std::string& soundNameIn, const pf::Value& libNameIn, bool isCheckOnly) {
    std::string soundName = soundNameIn;
    pf::Value libName = libNameIn;
    if (libName.isNullish()) {
        pf::Value alias = aliasOf(soundName);
        if (alias.isObject()) {
            soundName = alias.get("soundName").toString();
            libName = alias.get("libName");
        }
    }
    std::string lib = libName.isNullish() ? std::string() : libName.toString();
    if (!lib.empty() && lib.find(".swf") == std::string::npos) {
        pf::Value library = KAssetManager::getInstance().getLibObj(lib, false);
        pf::Value bytes = library.isObject() ? library.get("sObj").get(std::string_view(soundName)) : pf::Value();
        if (bytes.isByteArray())
            return soundMixer.getSoundByByteArray ? soundMixer.getSoundByByteArray(bytes) : bytes;
    }
    if (lib.empty()) lib = std::string(kDefaultSoundLib);
    pf::Value loader = KAssetManager::getInstance().getLibObj(lib, false);
    // This host loads platform movie libraries only through the mixer's
    // seam; anything else under that name holds no sounds.
    if (loader.isNullish() || !soundMixer.soundOfLibrary) {
        if (!isCheckOnly)
            logLine("获取声音错误，声音没有找到 声音名:" + soundName + " 隶属库文件:" + lib, Log::ERROR);
        return pf::Value::null();
    }
    try {
        pf::Value sound = soundMixer.soundOfLibrary(loader, soundName);
        return sound.isNullish() ? pf::Value::null() : sound;
    } catch (const std::exception& e) {
        if (!isCheckOnly)
            logLine("获取声音异常 声音名:" + soundName + " 隶属库文件:" + lib + " " + e.what(), Log::ERROR);
        return pf::Value::null();
    }
}

pf::Value Util::playSoundFromPath(const std::string& soundPath, SoundPlay play) {
    pf::Value sound;
    for (const auto& [path, cached] : soundPathCatch_)
        if (path == soundPath) sound = cached;
    if (sound.isUndefined()) {
        if (!soundMixer.streamSound) return pf::Value::null();
        sound = soundMixer.streamSound(soundPath);
        if (sound.isNullish()) return pf::Value::null();
        soundPathCatch_.emplace_back(soundPath, sound);
    }
    if (!soundMixer.play) return pf::Value::null();
    return soundMixer.play(sound, play);
}

pf::Value Util::playSoundFromName(const std::string& soundNameIn, SoundPlay play) {
    std::string soundName = soundNameIn;
    std::string lowered = soundName;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lowered.find(".mp3") == std::string::npos) soundName += ".mp3";
    // The name comes from content: it must stay inside the sound folder.
    std::optional<std::string> clean = pf::io::SafePath::relative("res/sound/" + soundName);
    if (!clean || clean->rfind("res/sound/", 0) != 0) return pf::Value::null();
    return playSoundFromPath(tmpDirectoryPath + "/" + *clean, std::move(play));
}

void Util::disposeAllSoundCatch() {
    std::vector<std::pair<std::string, pf::Value>> all = std::move(soundPathCatch_);
    soundPathCatch_.clear();
    for (const auto& [path, sound] : all) {
        try {
            if (soundMixer.closeSound) soundMixer.closeSound(sound);
        } catch (...) {
        }
    }
}
