// VertionMain: reads the version map once and answers version queries.
#include "launcher/VertionMain.h"

#include "platform/dyn/Amf3.h"

namespace pf {

VertionMain::VertionMain(io::Files& files) : files_(files) {
    auto read = files_.readEntry(io::Root::Storage, kFileName, io::ReadLimit::kVersionMap);
    if (read) {
        if (auto value = amf3::decode(*read.bytes)) Dic_Ver = std::move(*value);
        return;
    }
    // A folder, a pipe, a link or a map far too large: gone, so that the next
    // start does not meet it again.
    if (read.isBadEntry()) files_.removeEntry(io::Root::Storage, kFileName);
}

double VertionMain::getVer(std::string_view id) const {
    if (!hasMap() || !Dic_Ver.has(id)) return 0;
    const Value entry = Dic_Ver.get(id);
    if (entry.isNumber()) return entry.toNumber();
    const Value ver = entry.get("ver");
    return ver.isNumber() ? ver.toNumber() : 0;
}

void VertionMain::clearMain() {
    if (!hasMap()) return;
    if (files_.exists(io::Root::Storage, kFileName)) files_.removeFile(io::Root::Storage, kFileName);
    Dic_Ver = Value();
}

}  // namespace pf
