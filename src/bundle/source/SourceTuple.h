#pragma once
// SourceTuple: one asset source tuple [name, type, path, noAssetsPrefix] read
// from a list, with the rules that turn it into the key it is counted under
// and the packaged files it loads.
#include <optional>
#include <string>

#include "platform/dyn/Value.h"

class SourceTuple {
public:
    // Null for a null entry (or anything that is not an array).
    static std::optional<SourceTuple> from(const pf::Value& entry);

    // The key of counts, records and getters: a text source's name cut at its
    // first ".", every other name as it is.
    static std::string keyOf(const std::string& name, const std::string& type);
    static bool isTextType(const std::string& type);

    pf::Value tuple;      // the entry as given
    bool hasName = false;
    std::string name;
    std::string type;
    std::optional<std::string> path;
    bool noAssetsPrefix = false;
    std::size_t entries = 0;

    std::string key() const { return keyOf(name, type); }

    // Packaged places, relative to the application directory (`DirMain` and
    // `programDirStr` applied).
    std::string pictureFile() const;       // "png", "jpg", "atf"
    std::string netUrl() const;            // "net"
    std::string atlasFolder() const;       // "atlas": folder + name + ".png" / ".xml"
    std::string bundleFolder() const;      // "swf", ending in "/"
    std::string kmcFolder() const;         // "kmc", without trailing "/"
    std::string soundFolder() const;       // "mp3", "wav": "" or the sub-folder of "Sound/"
    std::string textFile() const;          // "json", "txt", "fnt"

private:
    static std::string withSlash(std::string folder);
    static std::string withDirMain(std::string path);
};
