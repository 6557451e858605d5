#pragma once
// SHA-256 as lower-case hex, the form the SMS request signature and the
// update details' file hashes are written in.
#include <string>
#include <string_view>

namespace pf {

std::string sha256Hex(std::string_view bytes);

}  // namespace pf
