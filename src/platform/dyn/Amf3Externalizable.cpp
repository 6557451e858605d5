// The table of externalizable-class handlers, by class name.
#include "platform/dyn/Amf3Externalizable.h"

#include <map>

namespace pf::amf3 {

namespace {

// Built on first use, so registration does not depend on the order of static initialisation. The
// transparent comparator allows lookup by string_view.
std::map<std::string, Amf3Externalizable, std::less<>>& handlers() {
    static std::map<std::string, Amf3Externalizable, std::less<>> table;
    return table;
}

}  // namespace

void registerExternalizable(const std::string& className, Amf3Externalizable handler) {
    handlers()[className] = std::move(handler);
}

void unregisterExternalizable(std::string_view className) {
    auto& table = handlers();
    if (auto it = table.find(className); it != table.end()) table.erase(it);
}

// The pointer refers into the table: erasing the entry invalidates it, and registering the same
// name again overwrites the handler behind it.
const Amf3Externalizable* findExternalizable(std::string_view className) {
    auto& table = handlers();
    auto it = table.find(className);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace pf::amf3
