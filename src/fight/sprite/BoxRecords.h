#pragma once
// How the game sprite and the scene's hit check read box records and
// sprites: a box without `type` is an attack box, `areaType` 0 a plain box;
// persons are the sprites whose class code is "BP" or "SCBP".
#include <cstdint>
#include <limits>
#include <memory>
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
inline int htypeOf(const pf::Value& v) {
    const std::string t = v.toString();
    return t == "1" ? 1 : t == "2" ? 2 : 0;
}

// What the sorting of a frame, a pass and a check read of a plain box record,
// made in one scan of its members and kept on the record (its memo) until
// one of them changes: every sprite of a symbol shows the same records on
// every frame, and most never change. The members a digest holds are the
// record's own; `options.onHit` points at the record's "onHit" member (the
// object itself is read where it is needed).
struct BoxDigest : pf::ObjectMemo {
    static constexpr char kTag = 0;
    BoxDigest() : pf::ObjectMemo(&kTag) {}
    BoxKind kind;
    AttackOptions options;
    bool grouped = false;  // holds "groupName"
    bool inGroup = false;  // "isInGroup" is true
    bool km = false;       // holds "km": the box is in another object's space
    // The members as numbers (get(key).toNumber()): NaN when missing.
    double x = 0, y = 0, w = 0, h = 0;
    double ss = 0;  // "ss" when it is a number, else NaN
    // Unique to this digest: a record whose members changed has a digest of
    // another serial, where its address may be the old one's.
    std::uint64_t serial = ++lastSerial;
    static inline std::uint64_t lastSerial = 0;
};

// Reads the record's members into a new digest and keeps it on the record.
[[gnu::noinline]] inline const BoxDigest* makeDigest(const pf::Object* r) {
    auto d = std::make_unique<BoxDigest>();
    d->kind.plain = true;
    d->x = d->y = d->w = d->h = d->ss = std::numeric_limits<double>::quiet_NaN();
    auto number = [](const pf::Value& v) { return v.isNullish() ? 0 : v.toInt32(); };
    using namespace std::string_view_literals;
    // By length first: most members are none of these.
    for (const auto& [name, v] : *r) {
        const std::string_view key = name;
        switch (key.size()) {
            case 1:
                if (key == "p"sv) d->options.p = v.toBoolean();
                else if (key == "x"sv) d->x = v.toNumber();
                else if (key == "y"sv) d->y = v.toNumber();
                else if (key == "w"sv) d->w = v.toNumber();
                else if (key == "h"sv) d->h = v.toNumber();
                break;
            case 2:
                if (key == "id"sv) {
                    const auto text = v.asText();
                    d->kind.floor = text && text->find("地面"sv) != std::string_view::npos;
                } else if (key == "oi"sv) {
                    const auto text = v.asText();
                    d->kind.mask = text && *text == "遮罩"sv;
                } else if (key == "km"sv) {
                    d->km = true;
                } else if (key == "ss"sv) {
                    if (v.isNumber()) d->ss = v.toNumber();
                }
                break;
            case 3:
                if (key == "ocp"sv) d->options.ocp = v.toBoolean();
                else if (key == "nhc"sv) d->options.nhc = v.toBoolean();
                break;
            case 4:
                if (key == "type"sv) {
                    d->kind.typed = d->options.typed = !v.isNullish();
                    d->kind.type = number(v);
                } else if (key == "ohac"sv) {
                    d->options.ohac = v.toBoolean();
                } else if (key == "past"sv) {
                    d->options.past = v.toBoolean();
                }
                break;
            case 5:
                if (key == "onHit"sv) d->options.onHit = &v;
                else if (key == "htype"sv) d->options.htype = htypeOf(v);
                break;
            case 7:
                if (key == "showCon"sv) d->kind.showCon = true;
                else if (key == "checkMe"sv) d->options.checkMe = v.toBoolean();
                else if (key == "isCross"sv) d->options.isCross = v.toBoolean();
                break;
            case 8:
                if (key == "areaType"sv) d->kind.areaType = number(v);
                break;
            case 9:
                if (key == "groupName"sv) d->grouped = true;
                break;
            case 10:
                if (key == "isInGroup"sv) d->inGroup = v.toBoolean();
                break;
            default: break;
        }
    }
    return &r->keepMemo(std::move(d));
}

// The record's digest; null for a record that is no plain object.
inline const BoxDigest* digestOf(const pf::Value& o) {
    const pf::Object* r = o.objectPtr();
    if (!r) return nullptr;
    if (const BoxDigest* d = r->memo<BoxDigest>()) [[likely]]
        return d;
    return makeDigest(r);
}

inline bool hasType(const pf::Value& o) {
    if (const BoxDigest* d = digestOf(o)) return d->kind.typed;
    return !o.get("type").isNullish();
}
inline int boxType(const pf::Value& o) {
    if (const BoxDigest* d = digestOf(o)) return d->kind.type;
    return intOf(o, "type");
}
inline int areaTypeOf(const pf::Value& o) {
    if (const BoxDigest* d = digestOf(o)) return d->kind.areaType;
    return intOf(o, "areaType");
}
// What sorting a frame's boxes reads of a record: the answers of hasType,
// boxType, areaTypeOf, the floor box (an id holding "地面"), the mask box
// (oi "遮罩") and has("showCon"); nothing for a record that is no plain
// object. (BoxKind is in AreaBox.h.)
inline BoxKind boxKindOf(const pf::Value& o) {
    const BoxDigest* d = digestOf(o);
    return d ? d->kind : BoxKind{};
}

// The members of an attack record that a pass and a check read
// (AttackOptions, AreaBox.h): the answers of flagOf, hasType and field.
inline AttackOptions attackOptionsOf(const pf::Value& o) {
    if (const BoxDigest* d = digestOf(o)) return d->options;
    AttackOptions a;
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
