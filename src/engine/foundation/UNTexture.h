#pragma once
// UNTexture: cuts an atlas texture into the named sub-textures its XML
// describes and puts them into a movie library's texture table `ts`:
// name -> {t: sub-texture, rect: {x, y, width, height} in the atlas
// texture's points, src_t: the atlas texture}.
//
// Child attributes: name, x, y, width, height (pixels of the atlas
// picture, divided by the library scale); fx, fy, fw, fh, a trimmed
// picture's frame (-fx, -fy, fw, fh), used when fw is a number; sw, the
// source width, which makes the sub-texture's scale (width / scale) / sw.
// Of two children with one name the first in the XML wins.
#include <string_view>

#include "platform/dyn/Value.h"

class UNTexture {
public:
    UNTexture() = delete;

    // False when the XML does not parse (nothing added).
    static bool unTexture(const pf::Value& texture, std::string_view xml, const pf::Value& table, double scale);
};
