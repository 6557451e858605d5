// MyMap_presupposition: records of the option's lists read and written.
#include "bundle/map/MyMap_presupposition.h"

#include <algorithm>
#include <cmath>

namespace {

// The finite check matters because infinity would pass the other two.
bool isIndex(const pf::Value& v) { return v.isNumber() && v.toNumber() >= 0 && std::isfinite(v.toNumber()); }

std::string textOf(const pf::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// Entry `index` of an array, or undefined when it has none.
pf::Value entryAt(const pf::Value& list, const pf::Value& index) {
    if (!list.isArray() || !isIndex(index)) return pf::Value::undefined();
    // Fractions are cut off, so 1.9 picks entry 1. The length check is done in double, before the
    // cast, so a huge index cannot overflow.
    const double i = std::trunc(index.toNumber());
    if (i >= static_cast<double>(list.length())) return pf::Value::undefined();
    return list.at(static_cast<std::size_t>(i));
}

}  // namespace

MyMap_presupposition MyMap_presupposition::fromValue(const pf::Value& record) {
    MyMap_presupposition p;
    if (!record.isObject()) return p;
    p.swf = record.get("swf");
    p.url = record.get("url");
    const double layer = record.get("layer").toNumber();
    // Clamping comes before the cast, since converting an out-of-range double to int is undefined.
    // 2.7 gives layer 2, and NaN or infinity gives 0.
    p.layer = std::isfinite(layer) ? static_cast<int>(std::clamp(std::trunc(layer), -1e9, 1e9)) : 0;
    const pf::Value r = record.get("rec");
    if (r.isObject() || r.isHost())
        p.rec = MyMap_object::Rec{r.get("x").toNumber(), r.get("y").toNumber(), r.get("w").toNumber(),
                                  r.get("h").toNumber()};
    return p;
}

pf::Value MyMap_presupposition::toValue() const {
    pf::Value v = pf::Value::object({{"swf", swf}, {"url", url}, {"layer", pf::Value(layer)}});
    if (rec)
        v.set("rec", pf::Value::object({{"x", pf::Value(rec->x)},
                                        {"y", pf::Value(rec->y)},
                                        {"w", pf::Value(rec->w)},
                                        {"h", pf::Value(rec->h)}}));
    return v;
}

MyMap_presupposition::Source MyMap_presupposition::resolve(const pf::Value& swfs) const {
    // With the bundle given as text there is no entry to look in, so a numeric url has no list to
    // index and comes out empty.
    if (!swf.isNumber()) return {textOf(swf), url.isNumber() ? std::string() : textOf(url)};
    const pf::Value entry = entryAt(swfs, swf);
    // An index with no entry empties both texts, even when url is a text.
    if (!entry.isObject()) return {};
    Source s{textOf(entry.get("swf")), {}};
    // With swf 1, url 0 and swfs[1] holding swf "town" and url ["tree"], the result is "town" and
    // "tree". A url index past the list keeps the bundle and leaves the link empty.
    if (url.isNumber()) s.url = textOf(entryAt(entry.get("url"), url));
    else s.url = textOf(url);
    return s;
}
