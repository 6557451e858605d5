// Reads arbitrary bytes as each app-storage layout of the hot update: the
// version map (and every entry of it), a stored picture, a data table and a
// page's version file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/AppStorage.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto map = AppStorage::decodeVersionMap(bytes)) {
        for (const auto& [id, entry] : *map->asObject()) (void)AppStorage::readEntry(entry);
        (void)AppStorage::encodeVersionMap(*map);
        pf::Amf3Reader::release(*map);
    }
    (void)AppStorage::readPicture(bytes);
    if (auto table = AppStorage::decodeDataTable(bytes)) pf::Amf3Reader::release(*table);
    (void)AppStorage::readPageVersion(bytes);
    return 0;
}
