#pragma once
// AMF 3, the binary form in which the system stores version maps, data tables,
// local stores and module wrappers: one value to bytes and back. Shared and
// cyclic structures keep their identity through a round trip; what decode
// gives encodes back to the same bytes. Amf3Reader and Amf3Writer hold the
// details; ByteArray.readObject and writeObject use them in place.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf::amf3 {

// Throws ScriptError for a value AMF 3 cannot carry (see Amf3Writer).
std::vector<std::uint8_t> encode(const Value& value);
// The first value of the bytes; bytes after it are ignored, as a single
// readObject of the source runtime ignored them. Nothing (and the reason in
// `error`) when the bytes do not hold a value.
std::optional<Value> decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

}  // namespace pf::amf3
