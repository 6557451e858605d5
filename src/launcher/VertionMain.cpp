// VertionMain: reads the version map once and answers version queries.
#include "launcher/VertionMain.h"

#include "platform/dyn/Amf3.h"

namespace pf {

VertionMain::VertionMain(io::Files& files) : files_(files) {
    if (auto bytes = files_.read(io::Root::Storage, kFileName)) {
        if (auto value = amf3::decode(*bytes)) Dic_Ver = std::move(*value);
    }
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
