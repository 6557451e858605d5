// Defaults and merging of classic text formats.
#include "platform/classic/TextFormat.h"

namespace pf::classic {

// Every field is set, so merging another format over this result can replace values but never
// leaves one unset.
TextFormat TextFormat::defaults() {
    TextFormat f;
    f.font = std::string("Times New Roman");
    f.size = 12;
    f.color = 0x000000;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.align = std::string("left");
    f.leading = 0;
    f.letterSpacing = 0;
    f.url = std::string();
    return f;
}

// Whether a field is set decides, not its value: `bold` set to false in `o` overrides true here,
// and a `leading` of 0 overrides 5. Neither operand changes.
TextFormat TextFormat::mergedWith(const TextFormat& o) const {
    TextFormat r = *this;
    if (o.font) r.font = o.font;
    if (o.size) r.size = o.size;
    if (o.color) r.color = o.color;
    if (o.bold) r.bold = o.bold;
    if (o.italic) r.italic = o.italic;
    if (o.underline) r.underline = o.underline;
    if (o.align) r.align = o.align;
    if (o.leading) r.leading = o.leading;
    if (o.letterSpacing) r.letterSpacing = o.letterSpacing;
    if (o.url) r.url = o.url;
    return r;
}

}  // namespace pf::classic
