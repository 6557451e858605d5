#pragma once
// How the game sprite and the scene's hit check read box records and
// sprites: a box without `type` is an attack box, `areaType` 0 a plain box;
// persons are the sprites whose class code is "BP" or "SCBP".
#include <string>
#include <string_view>

#include "engine/foundation/KSetTimeout.h"
#include "engine/movie/KMovieClip.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/Value.h"

namespace fight_detail {

// Library or symbol names from content become one file name: nothing that
// leaves its folder.
inline bool safeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A member of a plain record, read where it stands (no copy of it, no
// reference taken): null when it is missing or the record is none. Use it at
// once; a change of the record may move it.
inline const pf::Value* field(const pf::Value& o, std::string_view key) {
    const pf::Object* r = o.objectPtr();
    return r ? r->props().find(key) : nullptr;
}
inline const pf::Value* field(const pf::Value* o, std::string_view key) { return o ? field(*o, key) : nullptr; }
// A member read as a flag, and as a number (missing, undefined or NaN: def),
// the same as reading it with get.
inline bool flagOf(const pf::Value& o, std::string_view key) {
    if (!o.objectPtr()) return o.get(key).toBoolean();
    const pf::Value* v = field(o, key);
    return v && v->toBoolean();
}
inline double numOf(const pf::Value* o, std::string_view key, double def) {
    if (o && o->isHost()) {
        const pf::Value v = o->get(key);
        if (v.isUndefined()) return def;
        const double n = v.toNumber();
        return n == n ? n : def;
    }
    const pf::Value* v = field(o, key);
    if (!v || v->isUndefined()) return def;
    const double n = v->toNumber();
    return n == n ? n : def;
}

// A missing key reads as undefined: one look-up answers both.
inline int intOf(const pf::Value& o, std::string_view key) {
    if (!o.objectPtr()) {
        const pf::Value v = o.get(key);
        return v.isNullish() ? 0 : v.toInt32();
    }
    const pf::Value* v = field(o, key);
    return !v || v->isNullish() ? 0 : v->toInt32();
}
inline bool hasType(const pf::Value& o) {
    if (!o.objectPtr()) return !o.get("type").isNullish();
    const pf::Value* v = field(o, "type");
    return v && !v->isNullish();
}
inline int boxType(const pf::Value& o) { return intOf(o, "type"); }
inline int areaTypeOf(const pf::Value& o) { return intOf(o, "areaType"); }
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
