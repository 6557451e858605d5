// MyMap_objdata: records of the option's always-present list read and written.
#include "bundle/map/MyMap_objdata.h"

#include <cmath>

namespace {

// Conversions that give NaN or infinity become 0, so the coordinates and matrix fields read
// through this are finite.
double numberOr0(const pf::Value& v) {
    const double n = v.toNumber();
    return std::isfinite(n) ? n : 0;
}

}  // namespace

MyMap_objdata MyMap_objdata::fromValue(const pf::Value& record) {
    MyMap_objdata d;
    if (!record.isObject()) return d;
    d.x = numberOr0(record.get("x"));
    d.y = numberOr0(record.get("y"));
    const pf::Value pid = record.get("pid");
    // NaN fails both comparisons and leaves pid unset, as does a negative number. The upper bound
    // keeps the cast to int defined, and a fraction is cut off: 2.7 becomes 2.
    if (pid.isNumber() && pid.toNumber() >= 0 && pid.toNumber() < 2147483647.0)
        d.pid = static_cast<int>(pid.toNumber());
    const pf::Value self = record.get("selfInfo");
    if (self.isObject()) d.selfInfo = MyMap_presupposition::fromValue(self);
    const pf::Value name = record.get("name");
    if (name.isString()) d.name = name.toString();
    const pf::Value mt = record.get("mt");
    // Each missing matrix field becomes 0, not its identity value, so a record that gives mt has
    // to give a and d as well.
    if (mt.isObject() || mt.isHost())
        d.mt = pf::gpu::Matrix{numberOr0(mt.get("a")), numberOr0(mt.get("b")),  numberOr0(mt.get("c")),
                               numberOr0(mt.get("d")), numberOr0(mt.get("tx")), numberOr0(mt.get("ty"))};
    return d;
}

pf::Value MyMap_objdata::toValue() const {
    pf::Value v = pf::Value::object({{"x", pf::Value(x)}, {"y", pf::Value(y)}});
    // Unset optionals are left out, so fromValue reads them back as unset.
    if (pid) v.set("pid", pf::Value(*pid));
    if (selfInfo) v.set("selfInfo", selfInfo->toValue());
    if (name) v.set("name", pf::Value(*name));
    if (mt)
        v.set("mt", pf::Value::object({{"a", pf::Value(mt->a)},
                                       {"b", pf::Value(mt->b)},
                                       {"c", pf::Value(mt->c)},
                                       {"d", pf::Value(mt->d)},
                                       {"tx", pf::Value(mt->tx)},
                                       {"ty", pf::Value(mt->ty)}}));
    return v;
}

std::optional<MyMap_presupposition> MyMap_objdata::preset(const pf::Value& presuppositions) const {
    if (pid) {
        // A set pid is final: with 3 presets, pid 3 gives none even if selfInfo is filled.
        if (!presuppositions.isArray() || static_cast<std::size_t>(*pid) >= presuppositions.length()) return std::nullopt;
        const pf::Value p = presuppositions.at(static_cast<std::size_t>(*pid));
        if (!p.isObject()) return std::nullopt;
        return MyMap_presupposition::fromValue(p);
    }
    return selfInfo;
}
