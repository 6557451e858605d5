// Feeds arbitrary text to the JSON reader and writes back what it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dyn/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = pf::Json::parse(text)) {
        (void)pf::Json::stringify(*value);
    }
    return 0;
}
