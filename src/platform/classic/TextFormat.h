#pragma once
// How a run of classic text looks. Unset fields (in a format handed to
// setTextFormat) leave the text's own value; a field's default format has
// them all set.
#include <cstdint>
#include <optional>
#include <string>

namespace pf::classic {

struct TextFormat {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    // "left", "center" or "right".
    std::optional<std::string> align;
    // Extra pixels between lines and between letters.
    std::optional<double> leading;
    std::optional<double> letterSpacing;
    std::optional<std::string> url;

    // The classic list's default: 12-pixel black Times-like text, left.
    static TextFormat defaults();
    // This format with every field that `over` sets taken from it.
    TextFormat mergedWith(const TextFormat& over) const;
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

}  // namespace pf::classic
