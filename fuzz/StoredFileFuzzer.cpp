// Reads arbitrary bytes as a stored file (the wrapper of stored modules).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/classic/StoredFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    (void)pf::classic::StoredFile::read(std::span<const std::uint8_t>(data, size), &error);
    return 0;
}
