#pragma once
// How the game sprite and the scene's hit check read box records and
// sprites: a box without `type` is an attack box, `areaType` 0 a plain box;
// persons are the sprites whose class code is "BP" or "SCBP".
#include <string>
#include <string_view>

#include "engine/foundation/KSetTimeout.h"
#include "engine/movie/KMovieClip.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Value.h"

namespace fight_detail {

// Library or symbol names from content become one file name: nothing that
// leaves its folder.
inline bool safeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A missing key reads as undefined: one look-up answers both.
inline bool hasType(const pf::Value& o) { return !o.get("type").isNullish(); }
inline int boxType(const pf::Value& o) {
    const pf::Value v = o.get("type");
    return v.isNullish() ? 0 : v.toInt32();
}
inline int areaTypeOf(const pf::Value& o) {
    const pf::Value v = o.get("areaType");
    return v.isNullish() ? 0 : v.toInt32();
}
inline bool isPerson(const KGameSprite& s) { return s.cn == "BP" || s.cn == "SCBP"; }
inline bool isCurrLabel(const KGameSprite& s, std::string_view label) {
    auto cur = s.getCurrLabel();
    return cur && *cur == label;
}
// The engine clock (stops with the engine), else the wall clock.
inline double engineNow() {
    KSetTimeout* t = KSetTimeout::instance();
    return t ? t->getNow() : KMovieClip::nowMs();
}

// In debug mode: a quad over the box on the scene's top layer for 3 s.
void showDebugBox(double x, double y, double x2, double y2, std::uint32_t color, double alpha);

}  // namespace fight_detail
