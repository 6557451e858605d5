// hanzi::GbkEncoder: lookups in the GBK code table.
#include "hanzi/GbkEncoder.h"

#include <algorithm>

namespace hanzi {

// Tries the cheapest case first: ASCII is its own code, ideographs are indexed directly (U+4E01
// takes entry 1), and the rest needs a binary search, which relies on otherCodes being sorted by
// unit.
std::optional<std::uint16_t> GbkEncoder::encode(char16_t unit) noexcept {
    if (unit < 0x80) return unit;
    if (unit >= firstUnified && unit <= lastUnified) return unifiedCodes[unit - firstUnified];
    const Mapping* end = otherCodes + otherCount;
    const Mapping* found = std::lower_bound(otherCodes, end, unit,
                                            [](const Mapping& m, char16_t u) { return m.unit < u; });
    // lower_bound stops at the first unit not below the wanted one, so a neighbour must be ruled
    // out.
    if (found == end || found->unit != unit) return std::nullopt;
    return found->code;
}

}  // namespace hanzi
