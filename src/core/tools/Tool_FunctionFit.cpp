// Tool_Function: the older layout of a sprite's children for the visible area
// of fit type 2, by the "适配" rules of the sprite's bundle metadata. Unlike
// Tool_ViewFit it uses the unrounded visible size, moves children without
// scaling them unless a rule asks for a scale or a distance, spaces groups
// evenly, and reports rules that name no child.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Rectangle.h"

namespace {

using pf::gpu::DisplayObject;
using pf::gpu::DisplayObjectContainer;
using pf::gpu::Rectangle;

constexpr double kEdgeZone = 50;

// The visible area (unrounded) and the design stage.
struct Area {
    double w, h, W, H;
    double wRatio() const { return w / W; }
    double hRatio() const { return h / H; }
    bool fat() const { return w / h >= W / H; }
};

Area visibleArea() {
    Area a{};
    a.W = Config::stageW;
    a.H = Config::stageH;
    std::tie(a.w, a.h) = Config::visibleSize();
    return a;
}

std::string text(const pf::Value& rec, const char* key) {
    const pf::Value v = rec.get(key);
    return v.isString() ? v.toString() : std::string();
}

bool present(const pf::Value& rec, const char* key) { return rec.isObject() && !rec.get(key).isNullish(); }

// The UTF-8 character at `index` (0 or 1) of an anchor word.
std::string charAt(const std::string& s, int index) {
    std::size_t pos = 0;
    for (int i = 0; i <= index && pos < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[pos]);
        const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i == index) return s.substr(pos, len);
        pos += len;
    }
    return {};
}

Rectangle measure(const DisplayObject& child, const DisplayObject& space) { return child.getBounds(&space); }

// Only the array form of "强制rec" counts here: its non-null entries replace
// x, y, width and height of the caller's rectangle.
void applyForcedRec(Rectangle& r, const pf::Value& rec) {
    const pf::Value forced = rec.get("强制rec");
    if (!forced.isArray()) return;
    double* slots[4] = {&r.x, &r.y, &r.width, &r.height};
    for (std::size_t i = 0; i < 4 && i < forced.length(); ++i)
        if (!forced.at(i).isNullish()) *slots[i] = forced.at(i).toNumber();
}

struct Anchors {
    std::string x, y;
};

// Edge zones pick the anchors ("中" when neither edge is touched); the
// record's "x", "y" and then "类型" override them.
Anchors anchorsOf(const Rectangle& r, const pf::Value& rec, const Area& a) {
    const bool left = r.x < kEdgeZone, right = r.right() > a.W - kEdgeZone;
    const bool top = r.y < kEdgeZone, bottom = r.bottom() > a.H - kEdgeZone;
    Anchors an{left == right ? "中" : left ? "左" : "右", top == bottom ? "中" : top ? "上" : "下"};
    if (rec.get("x").isString()) an.x = text(rec, "x");
    if (rec.get("y").isString()) an.y = text(rec, "y");
    const std::string kind = text(rec, "类型");
    if (!kind.empty()) an = Anchors{charAt(kind, 0), charAt(kind, 1)};
    return an;
}

// Where a rectangle's left edge goes: the margin or the centre stays
// proportional; `size` is the width the element has once placed.
std::optional<double> placedX(const std::string& anchor, const Rectangle& r, double size, const Area& a) {
    if (anchor == "左") return r.x / a.W * a.w;
    if (anchor == "右") return a.w - (a.W - r.right()) / a.W * a.w - size;
    if (anchor == "中") return a.w / 2 + (r.x + r.width / 2 - a.W / 2) / a.W * a.w - size / 2;
    return std::nullopt;
}

double placedY(const std::string& anchor, const Rectangle& r, double size, const Area& a) {
    if (anchor == "上") return r.y / a.H * a.h;
    if (anchor == "下") return a.h - (a.H - r.bottom()) / a.H * a.h - size;
    return a.h / 2 + (r.y + r.height / 2 - a.H / 2) / a.H * a.h - size / 2;
}

// The fit step's corner of a group's union under scale s.
std::pair<double, double> groupCorner(const Anchors& an, const Rectangle& r, double s, const Area& a) {
    double fx, fy;
    if (an.x == "左") fx = r.x / a.W * a.w;
    else if (an.x == "右") fx = a.w - (a.W - r.right()) / a.W * a.w - r.width * s;
    else fx = (r.x + r.width / 2) / a.W * a.w - r.width * s / 2;
    if (an.y == "上") fy = r.y / a.H * a.h;
    else if (an.y == "下") fy = a.h - (a.H - r.bottom()) / a.H * a.h - r.height * s;
    else fy = (r.y + r.height / 2) / a.H * a.h - r.height * s / 2;
    return {fx, fy};
}

void scaleBy(DisplayObject& c, double sx, double sy) {
    c.setScaleX(c.scaleX() * sx);
    c.setScaleY(c.scaleY() * sy);
}

struct Scale {
    double x = 1, y = 1;
};

// Even spacing of a group's members along one axis (`vertical` or not):
// members keep their size when they fit the mapped span, otherwise all
// shrink to one cell each. `u` is the group's union, shrunk with them.
void spaceGroup(const std::vector<std::shared_ptr<DisplayObject>>& members, const DisplayObject& space, Rectangle& u,
                bool vertical, const Area& a) {
    const double n = static_cast<double>(members.size());
    const double screen = vertical ? a.h : a.w, design = vertical ? a.H : a.W;
    const double from = vertical ? u.y : u.x, span = vertical ? u.height : u.width;
    const double top = std::trunc(screen * from / design);
    const double bottom = std::trunc(screen * (from + span) / design);
    const Rectangle last = measure(*members.back(), space);
    const double size = vertical ? last.height : last.width;
    auto put = [vertical](DisplayObject& m, double v) { vertical ? m.setY(v) : m.setX(v); };
    const double step = std::trunc((bottom - top - size) / (n - 1));
    if (step >= size || size <= 0) {
        for (std::size_t i = 0; i < members.size(); ++i) put(*members[i], top + static_cast<double>(i) * step);
        return;
    }
    const double cell = std::trunc((bottom - top) / n);
    const double k = cell / size;
    for (std::size_t i = 0; i < members.size(); ++i) {
        scaleBy(*members[i], k, k);
        put(*members[i], top + static_cast<double>(i) * cell);
        u.width *= k;
        u.height *= k;
    }
}

void fitGroup(DisplayObjectContainer& target, const pf::Value& rec, std::set<std::string>& grouped, const Area& a) {
    const pf::Value names = rec.get("包含");
    if (!names.isArray()) return;
    std::vector<std::shared_ptr<DisplayObject>> members;
    for (std::size_t i = 0; i < names.length(); ++i) {
        const std::string name = names.at(i).toString();
        grouped.insert(name);
        // A listed member that is missing is left out rather than trusted.
        if (auto c = target.getChildByName(name)) members.push_back(c);
    }
    if (members.empty()) return;
    Rectangle u = measure(*members.front(), target);
    for (const auto& m : members) u = u.unionWith(measure(*m, target));
    const bool spacedY = present(rec, "间隔y"), spacedX = present(rec, "间隔x");
    if (spacedY || spacedX) {
        if (members.size() < 2) return;
        if (spacedY) spaceGroup(members, target, u, true, a);
        if (spacedX) spaceGroup(members, target, u, false, a);
        return;
    }
    applyForcedRec(u, rec);
    double s = 1;
    const std::string byDistance = text(rec, "s");
    if (present(rec, "缩放")) s = a.fat() ? a.hRatio() : a.wRatio();
    else if (byDistance == "x距离") s = a.wRatio();
    else if (byDistance == "y距离") s = a.hRatio();
    const auto [fx, fy] = groupCorner(anchorsOf(u, rec, a), u, s, a);
    for (const auto& m : members) {
        const Rectangle r = measure(*m, target);
        m->setX(m->x() + (fx - u.x) - (r.x - u.x) * (1 - s));
        m->setY(m->y() + (fy - u.y) - (r.y - u.y) * (1 - s));
        scaleBy(*m, s, s);
    }
}

// Places one child of the direct pass; returns the scale it took when a
// rule asked for one ("缩放" or "距离").
std::optional<Scale> fitChild(DisplayObjectContainer& target, DisplayObject& c, const pf::Value& rec, bool ruled,
                              bool spriteHasRules, const Area& a) {
    Rectangle r = measure(c, target);
    if (ruled) applyForcedRec(r, rec);
    const Anchors an = anchorsOf(r, rec, a);
    if (!ruled && spriteHasRules && c.x() == 0 && c.y() == 0 && an.x == "中" && an.y == "中") {
        // A full-screen backdrop stretches along the axis the device lacks.
        const double dw = Config::deviceWidth / a.W, dh = Config::deviceHeight / a.H;
        if (dw < dh) c.setScaleX(c.scaleX() * a.wRatio());
        else if (dw > dh) c.setScaleY(c.scaleY() * a.hRatio());
        return std::nullopt;
    }
    if (present(rec, "缩放")) {
        const std::string rule = text(rec, "缩放");
        double s;
        if (rule == "比例" || rule == "x比例") s = a.wRatio();
        else if (text(rec, "缩放y") == "y比例") s = a.hRatio();
        else s = a.fat() ? a.hRatio() : a.wRatio();
        scaleBy(c, s, s);
        const Rectangle b = measure(c, target);
        if (auto x = placedX(an.x, r, b.width, a)) c.setX(*x + (c.x() - b.x));
        c.setY(placedY(an.y, r, b.height, a) + (c.y() - b.y));
        return Scale{s, s};
    }
    const bool stretchX = text(rec, "缩放x") == "距离", stretchY = text(rec, "缩放y") == "距离";
    if (stretchX || stretchY) {
        // The design distances to both screen edges stay.
        double kx = r.width > 0 ? (a.w - r.x - (a.W - r.right())) / r.width : 1;
        double ky = r.height > 0 ? (a.h - r.y - (a.H - r.bottom())) / r.height : 1;
        if (!stretchY) ky = kx;
        if (!stretchX) kx = ky;
        scaleBy(c, kx, ky);
        const Rectangle b = measure(c, target);
        c.setX(r.x / a.W * a.w + (c.x() - b.x));
        c.setY(r.y / a.H * a.h + (c.y() - b.y));
        return Scale{kx, ky};
    }
    if (auto x = placedX(an.x, r, r.width, a)) c.setX(*x + (c.x() - r.x));
    c.setY(placedY(an.y, r, r.height, a) + (c.y() - r.y));
    return std::nullopt;
}

void saveAssociated(DisplayObjectContainer& target, const pf::Value& rec, DisplayObject& c, DisplayObject& t) {
    std::string mode = text(rec, "关联方式");
    if (mode.empty()) mode = "左上";
    const Rectangle b = measure(c, target), tb = measure(t, target);
    const std::string mx = charAt(mode, 0), my = charAt(mode, 1);
    if (mx == "左") rec.set("x", pf::Value(c.x() - t.x()));
    else if (mx == "右") rec.set("x", pf::Value(b.right() - tb.right()));
    else if (mx == "中") rec.set("x", pf::Value((b.x + b.width / 2) - (tb.x + tb.width / 2)));
    if (my == "上") rec.set("y", pf::Value(c.y() - t.y()));
    else if (my == "下") rec.set("y", pf::Value(b.bottom() - tb.bottom()));
    else if (my == "中") rec.set("y", pf::Value((b.y + b.height / 2) - (tb.y + tb.height / 2)));
}

void restoreAssociated(DisplayObjectContainer& target, const pf::Value& rec, DisplayObject& c, DisplayObject& t,
                       const std::optional<Scale>& targetScale) {
    const double kx = targetScale && present(rec, "sx") ? targetScale->x : 1;
    const double ky = targetScale && present(rec, "sy") ? targetScale->y : 1;
    scaleBy(c, kx, ky);
    std::string mode = text(rec, "关联方式");
    if (mode.empty()) mode = "左上";
    const Rectangle b = measure(c, target), tb = measure(t, target);
    const double ox = rec.get("x").toNumber(), oy = rec.get("y").toNumber();
    const std::string mx = charAt(mode, 0), my = charAt(mode, 1);
    if (std::isfinite(ox)) {
        if (mx == "左") c.setX(t.x() + ox * kx);
        else if (mx == "右") c.setX(c.x() + (tb.right() + ox * kx) - b.right());
        else if (mx == "中") c.setX(tb.x + tb.width / 2 - b.width / 2 + ox * kx + (c.x() - b.x));
    }
    if (std::isfinite(oy)) {
        if (my == "上") c.setY(t.y() + oy * ky);
        else if (my == "下") c.setY(c.y() + (tb.bottom() + oy * ky) - b.bottom());
        else if (my == "中") c.setY(tb.y + tb.height / 2 - b.height / 2 + oy * ky + (c.y() - b.y));
    }
}

}  // namespace

void Tool_Function::onFitViewToScreen(const pf::Value& targetValue) {
    if (Config::TypeFit != 2) {
        Config::Log("不需要适配");
        return;
    }
    const std::shared_ptr<DisplayObjectContainer> target = targetValue.asHost<DisplayObjectContainer>();
    if (!target) return;
    const Area a = visibleArea();
    BundleLayout layout;
    if (FunBundleLayout) layout = FunBundleLayout(targetValue);
    const pf::Value rules = layout.metaData.get("适配");
    const bool hasRules = rules.isObject();

    // Rule keys in order; a key that names no child is reported and skipped.
    std::vector<std::pair<std::string, pf::Value>> groups, childRules;
    if (hasRules) {
        for (const auto& [key, rec] : *rules.asObject()) {
            if (key.rfind("合并", 0) == 0) {
                groups.emplace_back(key, rec);
            } else if (!target->getChildByName(key)) {
                Config::Log(layout.classLink + "的meta适配信息错误，没有" + key + "子对象");
            } else {
                childRules.emplace_back(key, rec);
            }
        }
    }
    std::map<std::string, pf::Value> ruleOf(childRules.begin(), childRules.end());

    // Associated children keep their design offsets from their targets.
    std::vector<std::pair<std::string, pf::Value>> associated;
    for (const auto& [key, rec] : childRules) {
        if (text(rec, "类型") != "关联") continue;
        const auto t = target->getChildByName(text(rec, "tar"));
        if (!t) {
            Config::Log(layout.classLink + "的meta适配信息错误，" + key + "的关联父对象为null");
            continue;
        }
        saveAssociated(*target, rec, *target->getChildByName(key), *t);
        associated.emplace_back(key, rec);
    }

    std::set<std::string> grouped;
    for (const auto& entry : groups) fitGroup(*target, entry.second, grouped, a);

    std::map<std::string, Scale> scales;
    const pf::Value none = pf::Value::object();
    std::vector<std::shared_ptr<DisplayObject>> children(target->children().begin(), target->children().end());
    for (const auto& c : children) {
        const std::string name = c->name();
        if (!name.empty() && grouped.count(name)) continue;
        const auto found = name.empty() ? ruleOf.end() : ruleOf.find(name);
        const bool ruled = found != ruleOf.end() && found->second.isObject();
        if (auto s = fitChild(*target, *c, ruled ? found->second : none, ruled, hasRules, a); s && !name.empty())
            scales[name] = *s;
    }

    for (const auto& [key, rec] : associated) {
        const auto c = target->getChildByName(key);
        const auto t = target->getChildByName(text(rec, "tar"));
        if (!c || !t) continue;
        const auto s = scales.find(t->name());
        restoreAssociated(*target, rec, *c, *t, s == scales.end() ? std::nullopt : std::optional<Scale>(s->second));
    }
}
