// SourceTuple: reading asset source tuples and their packaged places.
#include "bundle/source/SourceTuple.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManager_App.h"
#include "platform/dyn/Array.h"

// Turns a loosely typed list entry into a typed record, then derives from it the counting key and
// the packaged place for each kind of source. from() fills the fields once, and the path methods
// only read them. Those that apply DirMain or programDirStr read these statics at call time, so a
// change there shows in the next result. A missing path falls back to "assets/", to the name or to
// an empty string, depending on the kind.
std::optional<SourceTuple> SourceTuple::from(const pf::Value& entry) {
    if (!entry.isArray()) return std::nullopt;
    auto array = entry.asArray();
    SourceTuple t;
    t.tuple = entry;
    t.entries = array->length();
    pf::Value name = array->get(0);
    t.hasName = !name.isNullish();
    if (t.hasName) t.name = name.toString();
    pf::Value type = array->get(1);
    if (!type.isNullish()) t.type = type.toString();
    pf::Value path = array->get(2);
    if (!path.isNullish()) t.path = path.toString();
    // Only a real boolean true turns the prefix off; a 1 or the text "true" leaves it on.
    t.noAssetsPrefix = array->get(3).isBoolean() && array->get(3).toBoolean();
    return t;
}

bool SourceTuple::isTextType(const std::string& type) { return type == "json" || type == "txt" || type == "fnt"; }

std::string SourceTuple::keyOf(const std::string& name, const std::string& type) {
    if (!isTextType(type)) return name;
    // Without a dot, find gives npos and substr keeps the whole name; "a.b.json" is cut to "a".
    return name.substr(0, name.find('.'));
}

std::string SourceTuple::withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string SourceTuple::withDirMain(std::string path) {
    if (MySourceManager::DirMain.empty()) return path;
    return MySourceManager::DirMain + "/" + path;
}

std::string SourceTuple::pictureFile() const {
    std::string folder = path ? withSlash(*path) : std::string("assets/");
    return withDirMain(folder) + name + "." + type;
}

std::string SourceTuple::netUrl() const { return withDirMain(path ? *path : std::string("assets/")); }

std::string SourceTuple::atlasFolder() const { return withDirMain(path ? withSlash(*path) : std::string()); }

std::string SourceTuple::bundleFolder() const {
    std::string folder = path ? *path : name;
    if (!MySourceManager_App::programDirStr.empty()) folder = MySourceManager_App::programDirStr + "/" + folder;
    // The search covers the whole folder, so a prefix inside programDirStr counts too. Name "ui"
    // with programDirStr "p" and DirMain "m" ends as "m/assets/p/ui/".
    if (folder.find("assets/") == std::string::npos && !noAssetsPrefix) folder = "assets/" + folder;
    return withDirMain(withSlash(folder));
}

std::string SourceTuple::kmcFolder() const {
    std::string folder = path ? *path : name;
    if (folder.find("/assets/") == std::string::npos)
        folder = (!folder.empty() && folder.front() == '/') ? "/assets" + folder : "/assets/" + folder;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

// A tuple with a fourth entry gives "" here even when it has a path.
std::string SourceTuple::soundFolder() const { return entries == 3 && path ? *path : std::string(); }

std::string SourceTuple::textFile() const {
    if (entries == 3 && path) return withDirMain(*path);
    std::string file = "assets/" + name;
    // Name "a" of type "json" loads "assets/a.json", while "a.fnt" keeps the extension it has.
    if (name.find('.') == std::string::npos) file += "." + type;
    return withDirMain(file);
}
