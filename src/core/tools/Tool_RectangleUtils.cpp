// Tool_RectangleUtils: centring, fitting and overlap of rectangles.
#include "core/tools/Tool_RectangleUtils.h"

#include <algorithm>

#include "core/tools/ScriptArgs.h"

namespace {

// Centres, fits and hit-tests rectangles held in script values, reading and writing their fields
// by name. Fitting may resize first and then hands over to centring, which reads the size again
// from the same value. Missing values leave the rectangles untouched and count as no hit.
double num(const pf::Value& v, const char* key) { return v.get(key).toNumber(); }

// Overlap on one axis, edges included.
bool overlaps(double aStart, double aSize, double bStart, double bSize) {
    // Whichever span starts first must reach the start of the other. A span from 0 of size 10 and
    // one starting at 10 overlap, as 10 >= 10.
    return aStart <= bStart ? aStart + aSize >= bStart : aStart <= bStart + bSize;
}

}  // namespace

void Tool_RectangleUtils::on居中对齐(const pf::Value& r, const pf::Value& outer) {
    if (r.isNullish() || outer.isNullish()) return;
    r.set("x", pf::Value(num(outer, "x") + (num(outer, "width") - num(r, "width")) / 2));
    r.set("y", pf::Value(num(outer, "y") + (num(outer, "height") - num(r, "height")) / 2));
}

void Tool_RectangleUtils::onFitAndScale(const pf::Value& r, const pf::Value& target) {
    if (r.isNullish() || target.isNullish()) return;
    const double w = num(r, "width"), h = num(r, "height");
    const double tw = num(target, "width"), th = num(target, "height");
    if (!(w <= tw && h <= th)) {
        // One factor for both sides keeps the proportions: 200 by 100 into 100 by 100 gives 0.5,
        // so 100 by 50.
        const double k = std::min({tw / w, th / h, 1.0});
        r.set("width", pf::Value(w * k));
        r.set("height", pf::Value(h * k));
    }
    // Must follow the resize, since the offset comes from the width and height now stored in `r`.
    on居中对齐(r, target);
}

bool Tool_RectangleUtils::isHit(const pf::Value& a, const pf::Value& b) {
    if (a.isNullish() || b.isNullish()) return false;
    return overlaps(num(a, "x"), num(a, "width"), num(b, "x"), num(b, "width")) &&
           overlaps(num(a, "y"), num(a, "height"), num(b, "y"), num(b, "height"));
}

// ----- by name, for scripts -----

void Tool_RectangleUtils::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.Tools.Tool_RectangleUtils");
    using S = ScriptArgs;
    S::action(r, "on居中对齐", [](const S& a) { on居中对齐(a.value(0), a.value(1)); });
    S::action(r, "onFitAndScale", [](const S& a) { onFitAndScale(a.value(0), a.value(1)); });
    S::method(r, "isHit", [](const S& a) { return isHit(a.value(0), a.value(1)); });
}
