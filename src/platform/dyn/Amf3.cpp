// One AMF 3 value to bytes and back.
#include "platform/dyn/Amf3.h"

#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Amf3Writer.h"

namespace pf::amf3 {

// The writer fills `out` through the reference it is given, so the finished bytes are there once
// writeValue returns.
std::vector<std::uint8_t> encode(const Value& value) {
    std::vector<std::uint8_t> out;
    Amf3Writer writer(out);
    writer.writeValue(value);
    return out;
}

std::optional<Value> decode(std::span<const std::uint8_t> bytes, std::string* error) {
    Amf3Reader reader(bytes);
    std::optional<Value> value = reader.readValue();
    // After a success `error` keeps whatever it held before.
    if (!value && error) *error = reader.error();
    return value;
}

}  // namespace pf::amf3
