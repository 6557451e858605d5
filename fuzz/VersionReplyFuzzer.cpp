// Reads arbitrary text as the server's version list reply and plans a check
// of it against a small stored map, for group 0 and another group.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/AppStorage.h"
#include "net/MyResourceVersion.h"
#include "platform/dyn/Amf3Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pf::Value map = pf::Value::object({{"Main", pf::Value(1.1)},
                                                    {"page", AppStorage::makeEntry(2, 0, std::string("h5"))},
                                                    {"zipped", AppStorage::makeEntry(1, 99999, std::nullopt)}});
    const pf::Value reply(std::string(reinterpret_cast<const char*>(data), size));
    for (int group : {0, 5}) (void)MyResourceVersion::planVersions(reply, map, group);
    return 0;
}
