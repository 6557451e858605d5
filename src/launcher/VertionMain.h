#pragma once
// VertionMain: the launcher's reader of the version map "VerCon.data" in app
// storage, enough to tell whether hot update stored a newer main module.
#include "platform/dyn/Value.h"
#include "platform/io/Files.h"

namespace pf {

class VertionMain {
public:
    static constexpr const char* kFileName = "VerCon.data";

    // Reads the map at once; a missing or undecodable file leaves no map. An
    // entry that cannot be read at all (not a regular file, a link, larger
    // than io::ReadLimit::kVersionMap) leaves no map and is removed.
    explicit VertionMain(io::Files& files = io::Files::instance());

    // 0 without a map or entry; the entry when it is a number; else its "ver".
    double getVer(std::string_view id) const;
    // Deletes the map file and forgets the map, only when one was read.
    void clearMain();

    bool hasMap() const { return !Dic_Ver.isNull() && !Dic_Ver.isUndefined(); }

    Value Dic_Ver;

private:
    io::Files& files_;
};

}  // namespace pf
