// Feeds arbitrary bytes to the AMF 3 decoder, value after value, and writes
// back what it reads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Amf3Writer.h"
#include "platform/dyn/ScriptError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pf::Amf3Reader reader(std::span<const std::uint8_t>(data, size));
    while (reader.remaining() > 0) {
        auto value = reader.readValue();
        if (!value) break;
        std::vector<std::uint8_t> out;
        pf::Amf3Writer writer(out);
        try {
            writer.writeValue(*value);
        } catch (const pf::ScriptError&) {
            // Some decoded values have no encoding (see Amf3Writer).
        }
        pf::Amf3Reader::release(*value);
    }
    return 0;
}
