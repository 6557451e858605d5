#pragma once
// How the game sprite and the scene's hit check read box records and
// sprites: a box without `type` is an attack box, `areaType` 0 a plain box;
// persons are the sprites whose class code is "BP" or "SCBP".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// Whether the record holds the key (the same as has).
inline bool hasKey(const pf::Value& o, std::string_view key) {
    return o.objectPtr() ? field(o, key) != nullptr : o.has(key);
}
// Whether the record holds option text, parsed or not (`oi` or `oiObj`).
inline bool holdsOptions(const pf::Value& o) {
    const pf::Object* r = o.objectPtr();
    if (!r) return o.has("oi") || o.has("oiObj");
    for (const auto& entry : *r) {
        const std::string& key = entry.first;
        if ((key.size() == 2 || key.size() == 5) && key.compare(0, 2, "oi") == 0 &&
            (key.size() == 2 || key.compare(2, 3, "Obj") == 0))
            return true;
    }
    return false;
}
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
// What sorting a frame's boxes reads of a plain record, in one scan of its
// members: the same answers as hasType, boxType, areaTypeOf, the floor box
// (an id holding "地面"), the mask box (oi "遮罩") and has("showCon").
// (BoxKind is in AreaBox.h.)
inline BoxKind boxKindOf(const pf::Value& o) {
    BoxKind k;
    const pf::Object* r = o.objectPtr();
    if (!r) return k;
    k.plain = true;
    auto number = [](const pf::Value& v) { return v.isNullish() ? 0 : v.toInt32(); };
    using namespace std::string_view_literals;
    // By length first: most members are none of these.
    for (const auto& [name, v] : *r) {
        const std::string_view key = name;
        switch (key.size()) {
            case 2:
                if (key == "id"sv) {
                    const auto text = v.asText();
                    k.floor = text && text->find("地面"sv) != std::string_view::npos;
                } else if (key == "oi"sv) {
                    const auto text = v.asText();
                    k.mask = text && *text == "遮罩"sv;
                }
                break;
            case 4:
                if (key == "type"sv) {
                    k.typed = !v.isNullish();
                    k.type = number(v);
                }
                break;
            case 7:
                if (key == "showCon"sv) k.showCon = true;
                break;
            case 8:
                if (key == "areaType"sv) k.areaType = number(v);
                break;
            default: break;
        }
    }
    return k;
}

// The members of an attack record that a pass and a check read
// (AttackOptions, AreaBox.h), in one scan of a plain record: the answers of
// flagOf, hasType and field.
inline int htypeOf(const pf::Value& v) {
    const std::string t = v.toString();
    return t == "1" ? 1 : t == "2" ? 2 : 0;
}
inline AttackOptions attackOptionsOf(const pf::Value& o) {
    AttackOptions a;
    const pf::Object* r = o.objectPtr();
    if (!r) {
        a.typed = hasType(o);
        a.ohac = flagOf(o, "ohac");
        a.checkMe = flagOf(o, "checkMe");
        a.isCross = flagOf(o, "isCross");
        a.ocp = flagOf(o, "ocp");
        a.p = flagOf(o, "p");
        a.past = flagOf(o, "past");
        a.nhc = flagOf(o, "nhc");
        if (o.has("htype")) a.htype = htypeOf(o.get("htype"));
        return a;
    }
    using namespace std::string_view_literals;
    for (const auto& [name, v] : *r) {
        const std::string_view key = name;
        switch (key.size()) {
            case 1:
                if (key == "p"sv) a.p = v.toBoolean();
                break;
            case 3:
                if (key == "ocp"sv) a.ocp = v.toBoolean();
                else if (key == "nhc"sv) a.nhc = v.toBoolean();
                break;
            case 4:
                if (key == "ohac"sv) a.ohac = v.toBoolean();
                else if (key == "past"sv) a.past = v.toBoolean();
                else if (key == "type"sv) a.typed = !v.isNullish();
                break;
            case 5:
                if (key == "onHit"sv) a.onHit = &v;
                else if (key == "htype"sv) a.htype = htypeOf(v);
                break;
            case 7:
                if (key == "checkMe"sv) a.checkMe = v.toBoolean();
                else if (key == "isCross"sv) a.isCross = v.toBoolean();
                break;
            default: break;
        }
    }
    return a;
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

// A vector kept from pass to pass (or check to check), lent to one: taken
// with what it holds, handed back emptied, so that one started inside it
// (a reaction's pass) finds none and makes its own, and none allocates once
// the sizes settle.
template <class T>
struct Lent {
    explicit Lent(std::vector<T>& home) : home(home), v(std::exchange(home, {})) {}
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    ~Lent() {
        v.clear();
        if (v.capacity() > home.capacity()) home = std::move(v);
    }
    std::vector<T>& home;
    std::vector<T> v;
};

// In debug mode: a quad over the box on the scene's top layer for 3 s.
void showDebugBox(double x, double y, double x2, double y2, std::uint32_t color, double alpha);

}  // namespace fight_detail
