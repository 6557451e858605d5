// Tool_ViewFit: the fit step anchors a rectangle by the design edges it
// touches (or by its rule) and keeps its margin or centre proportional.
#include "bundle/tools/Tool_ViewFit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Rectangle.h"

namespace {

using pf::gpu::DisplayObject;
using pf::gpu::Rectangle;

// Maps positions and sizes from the design stage to the visible area, for the children of a
// container and for whole windows. For a container, onViewFitF first records the offsets of
// associated children, then fits groups, then the remaining children, and last puts the associated
// children back beside their targets. That order matters, because offsets must be measured in the
// design layout and restored after the targets have moved. fitOne does the arithmetic for one
// rectangle, a single child or the union of a group. Windows take a separate path through
// fitWindow, where a mode number picks the formula.
constexpr double kEdgeZone = 50;

struct Visible {
    double w, h;          // unrounded
    double realW, realH;  // truncated
    double stageW, stageH;
};

// Reads Config anew on each call, so a changed screen size takes effect at the next fit.
Visible visible() {
    Visible v{};
    v.stageW = Config::stageW;
    v.stageH = Config::stageH;
    std::tie(v.w, v.h) = Config::visibleSize();
    v.realW = Config::stageRealW;
    v.realH = Config::stageRealH;
    return v;
}

// A missing or non-string entry reads as an empty string, which the callers take as no rule given.
std::string text(const pf::Value& rec, const char* key) {
    const pf::Value v = rec.get(key);
    return v.isString() ? v.toString() : std::string();
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The UTF-8 character at `index` (0 or 1) of an anchor word.
std::string charAt(const std::string& s, int index) {
    std::size_t pos = 0;
    for (int i = 0; i <= index && pos < s.size(); ++i) {
        // The first byte tells the length of the character: both characters of "左上" take 3 bytes,
        // so index 0 returns bytes 0 to 2 and index 1 bytes 3 to 5. A word that is too short falls
        // through to the empty string.
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(s[pos]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (i == index) return s.substr(pos, len);
        pos += len;
    }
    return {};
}

// The result of fitOne: s is the factor for the current scale, fx and fy the new top-left corner
// of the scaled rectangle, not of the object's origin.
struct Fit {
    double s = 1, fx = 0, fy = 0;
};

// Picks an anchor for each axis, then a scale, then the position. Later sources override earlier
// ones: first the edges touched, then string entries x and y, then 类型 for both axes at once.
Fit fitOne(Rectangle& r, const pf::Value& rec, const Visible& v) {
    double W = v.realW;
    const double H = v.realH;
    // With this flag set, parts smaller than the stage are laid out in a strip 100 narrower and
    // moved 50 to the right at the end: with a width of 2000 they use 50 to 1950. A part that
    // covers the stage keeps the full width.
    const bool notch = Config::iSWakongping && !(r.width >= v.stageW && r.height >= v.stageH);
    if (notch) W -= 100;
    Rectangle rr = r;
    const pf::Value forced = rec.get("强制rec");
    // The array form writes into r, which belongs to the caller, so the caller's later origin
    // offsets are taken from the forced values too; null entries keep the measured ones. The
    // object form replaces only the local rr, and the caller still works with the measured
    // rectangle.
    if (forced.isArray()) {
        double* slots[4] = {&r.x, &r.y, &r.width, &r.height};
        for (std::size_t i = 0; i < 4 && i < forced.length(); ++i) {
            const pf::Value e = forced.at(i);
            if (!e.isNullish()) *slots[i] = e.toNumber();
        }
        rr = r;
    } else if (forced.isObject() || forced.isHost()) {
        rr = Rectangle{forced.get("x").toNumber(), forced.get("y").toNumber(), forced.get("width").toNumber(),
                       forced.get("height").toNumber()};
    }
    // On a stage 2000 wide, a part at x 40 with width 300 touches only the left zone and is
    // anchored left. One from 10 to 1990 touches both zones and is centred, as is one that touches
    // neither.
    const bool left = rr.x < kEdgeZone, right = rr.x + rr.width > v.stageW - kEdgeZone;
    const bool top = rr.y < kEdgeZone, bottom = rr.y + rr.height > v.stageH - kEdgeZone;
    std::string ax = left && right ? "中" : left ? "左" : right ? "右" : "";
    std::string ay = top && bottom ? "中" : top ? "上" : bottom ? "下" : "";
    if (rec.get("x").isString()) ax = text(rec, "x");
    if (rec.get("y").isString()) ay = text(rec, "y");
    const std::string kind = text(rec, "类型");
    if (!kind.empty()) {
        // Both axes are replaced, even by a one-character word: its second character is empty,
        // which centres the vertical axis.
        ax = charAt(kind, 0);
        ay = charAt(kind, 1);
    }
    Fit f;
    const std::string scaleRule = text(rec, "缩放");
    // The x rule is tested first, so it wins when both letters appear. These two rules use the
    // unrounded visible size and ignore the narrower strip.
    if (contains(scaleRule, "x")) {
        f.s = v.w / v.stageW;
    } else if (contains(scaleRule, "y")) {
        f.s = v.h / v.stageH;
    } else {
        const double sx = W / v.stageW, sy = H / v.stageH;
        // A part that fills the stage to within 1 unit takes the larger ratio so that it covers
        // the screen; others take the smaller one so that they fit. With ratios 1.2 and 1.0, a
        // background scales by 1.2 and a button by 1.0.
        const bool full = rr.width >= v.stageW - 1 && rr.height >= v.stageH - 1;
        f.s = full ? std::max(sx, sy) : std::min(sx, sy);
    }
    const double rw = rr.width == 0 ? 1 : rr.width, rh = rr.height == 0 ? 1 : rr.height;
    // An anchored margin grows with the screen, while the part grows by s. On a stage 1000 wide
    // shown at 1200, a right-anchored part 100 wide with a margin of 100 gets a margin of 120, so
    // at scale 1 its left edge lands at 1200 - 120 - 100 = 980.
    if (ax == "左") f.fx = rr.x / v.stageW * W;
    else if (ax == "右") f.fx = W - (v.stageW - (rr.x + rw)) / v.stageW * W - rw * f.s;
    else f.fx = (rr.x + rw / 2) / v.stageW * W - rw * f.s / 2;
    if (ay == "上") f.fy = rr.y / v.stageH * H;
    else if (ay == "下") f.fy = H - (v.stageH - (rr.y + rh)) / v.stageH * H - rh * f.s;
    else f.fy = (rr.y + rh / 2) / v.stageH * H - rh * f.s / 2;
    if (notch) f.fx += 50;
    return f;
}

Rectangle measure(const DisplayObject& child, const DisplayObject& space) {
    return Tool_SpriteUtils::getBounds(child, &space);
}

void scaleBy(DisplayObject& c, double s) {
    c.setScaleX(c.scaleX() * s);
    c.setScaleY(c.scaleY() * s);
}

// Offsets of an associated child from its target, written into its record.
void saveAssociated(pf::gpu::DisplayObjectContainer& target, const pf::Value& rec, DisplayObject& c) {
    const auto t = target.getChildByName(text(rec, "tar"));
    if (!t) return;
    std::string mode = text(rec, "关联方式");
    if (mode.empty()) mode = "左上";
    // 左 and 上 store the distance between the two origins; the other words compare bounds, both
    // measured in the target container's space. restoreAssociated must use the same reference for
    // each word.
    const Rectangle b = measure(c, target), tb = measure(*t, target);
    const std::string mx = charAt(mode, 0), my = charAt(mode, 1);
    if (mx == "左") rec.set("x", pf::Value(c.x() - t->x()));
    else if (mx == "右") rec.set("x", pf::Value(b.right() - tb.right()));
    else if (mx == "中") rec.set("x", pf::Value((b.x + b.width / 2) - (tb.x + tb.width / 2)));
    if (my == "上") rec.set("y", pf::Value(c.y() - t->y()));
    else if (my == "下") rec.set("y", pf::Value(b.bottom() - tb.bottom()));
    else if (my == "中") rec.set("y", pf::Value((b.y + b.height / 2) - (tb.y + tb.height / 2)));
}

void restoreAssociated(pf::gpu::DisplayObjectContainer& target, const pf::Value& rec, DisplayObject& c,
                       const std::map<std::string, double>& scales) {
    const std::string tarName = text(rec, "tar");
    const auto t = target.getChildByName(tarName);
    if (!t) return;
    double k = 1;
    // The child follows its target's scale, and its offset grows by the same factor, unless the
    // record turns this off with 无.
    if (text(rec, "s") != "无") {
        if (auto it = scales.find(tarName); it != scales.end()) k = it->second;
    }
    scaleBy(c, k);
    std::string mode = text(rec, "关联方式");
    if (mode.empty()) mode = "左上";
    // Measured after scaleBy, because the right, bottom and centre cases place the child by its
    // final size.
    const Rectangle b = measure(c, target), tb = measure(*t, target);
    // An offset that is not a finite number leaves its axis where it is.
    const double ox = rec.get("x").toNumber(), oy = rec.get("y").toNumber();
    const std::string mx = charAt(mode, 0), my = charAt(mode, 1);
    // A centred child keeps its origin's offset from its bounds.
    if (std::isfinite(ox)) {
        if (mx == "左") c.setX(t->x() + ox * k);
        else if (mx == "右") c.setX(c.x() + (tb.right() + ox * k) - b.right());
        else if (mx == "中") c.setX(tb.x + tb.width / 2 - b.width / 2 + ox * k + (c.x() - b.x));
    }
    if (std::isfinite(oy)) {
        if (my == "上") c.setY(t->y() + oy * k);
        else if (my == "下") c.setY(c.y() + (tb.bottom() + oy * k) - b.bottom());
        else if (my == "中") c.setY(tb.y + tb.height / 2 - b.height / 2 + oy * k + (c.y() - b.y));
    }
}

}  // namespace

bool Tool_ViewFit::isFat() {
    const Visible v = visible();
    return v.w / v.h >= v.stageW / v.stageH;
}

double Tool_ViewFit::scaleAuto() {
    const Visible v = visible();
    return std::min(v.realW / v.stageW, v.realH / v.stageH);
}

void Tool_ViewFit::onViewFitF(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& target) {
    if (!target || Config::TypeFit != 2) return;
    const Visible v = visible();
    std::shared_ptr<pf::Object> rules;
    if (auto* sprite = dynamic_cast<SwfSprite*>(target.get())) {
        const pf::Value r = sprite->metaData.get("适配");
        if (r.isObject()) rules = r.asObject();
    }
    std::vector<std::pair<std::string, pf::Value>> entries;
    if (rules)
        for (const auto& [key, rec] : *rules) entries.emplace_back(key, rec);

    std::vector<std::string> associated;
    std::set<std::string> grouped, placed;
    std::map<std::string, double> scales;
    const pf::Value none = pf::Value::object();

    // Offsets are taken before anything moves, since the later passes change the positions and
    // scales they are measured from.
    for (const auto& [key, rec] : entries) {
        if (text(rec, "类型") != "关联") continue;
        associated.push_back(key);
        if (auto c = target->getChildByName(key)) saveAssociated(*target, rec, *c);
    }

    for (const auto& [key, rec] : entries) {
        if (key.rfind("合并", 0) != 0) continue;
        const pf::Value names = rec.get("包含");
        if (!names.isArray()) continue;
        // The whole group is measured before its first member moves, so that the union and the
        // offsets describe the design layout.
        std::vector<std::pair<std::shared_ptr<DisplayObject>, Rectangle>> members;
        for (std::size_t i = 0; i < names.length(); ++i) {
            const std::string name = names.at(i).toString();
            grouped.insert(name);
            if (auto c = target->getChildByName(name)) members.emplace_back(c, measure(*c, *target));
        }
        if (members.empty()) continue;
        Rectangle u = members.front().second;
        for (const auto& m : members) u = u.unionWith(m.second);
        const Fit f = fitOne(u, rec, v);
        for (auto& [c, m] : members) {
            // An object's origin need not be the corner of its bounds, so the distance between
            // them is kept and scaled with the object.
            const double offX = c->x() - m.x, offY = c->y() - m.y;
            scaleBy(*c, f.s);
            // A member 30 to the right of the union's left edge ends 36 to the right of fx at
            // scale 1.2, so the group keeps its inner arrangement.
            c->setX(f.fx + (m.x - u.x) * f.s + offX * f.s);
            c->setY(f.fy + (m.y - u.y) * f.s + offY * f.s);
            scales[c->name()] = f.s;
            placed.insert(c->name());
        }
    }

    const std::set<std::string> assocSet(associated.begin(), associated.end());
    const int n = target->numChildren();
    std::vector<std::shared_ptr<DisplayObject>> children;
    for (int i = 0; i < n; ++i) children.push_back(target->getChildAt(i));
    for (const auto& c : children) {
        if (!c) continue;
        const std::string& name = c->name();
        // Group members are already placed, and associated children must wait for their targets.
        // Unnamed children cannot have a rule and are fitted by their edges alone.
        if (!name.empty() && (grouped.count(name) || assocSet.count(name))) continue;
        Rectangle r = measure(*c, *target);
        const pf::Value rec = (!name.empty() && rules) ? rules->get(name) : none;
        const Fit f = fitOne(r, rec.isObject() ? rec : none, v);
        scaleBy(*c, f.s);
        c->setX(f.fx + (c->x() - r.x) * f.s);
        c->setY(f.fy + (c->y() - r.y) * f.s);
        if (!name.empty()) {
            scales[name] = f.s;
            placed.insert(name);
        }
    }

    // A target may itself be associated, so passes repeat until one of them places nothing. Each
    // successful pass shortens the list, so the loop ends even when targets are missing or refer
    // to each other; such children stay as they were.
    bool progress = true;
    while (progress && !associated.empty()) {
        progress = false;
        for (auto it = associated.begin(); it != associated.end();) {
            // The list is filled from the rules only, so rules cannot be null inside this loop.
            const pf::Value rec = rules->get(*it);
            if (!placed.count(text(rec, "tar"))) {
                ++it;
                continue;
            }
            placed.insert(*it);
            if (auto c = target->getChildByName(*it)) restoreAssociated(*target, rec, *c, scales);
            it = associated.erase(it);
            progress = true;
        }
    }
}

namespace {

// The window modes on either display tree: `Box` is the tree's container
// type, from which the backdrop (first child) is taken.
template <class Box, class Object>
void fitWindow(Object& win, double mode) {
    // NaN and infinite modes match no rule and leave the window unchanged.
    if (!std::isfinite(mode)) return;
    const Visible v = visible();
    const double w0 = v.w / v.stageW, h0 = v.h / v.stageH;
    auto scaleWin = [&win](double s) {
        win.setScaleX(win.scaleX() * s);
        win.setScaleY(win.scaleY() * s);
    };
    if (mode == 0) {
        win.setScaleX(win.scaleX() * w0);
        win.setScaleY(win.scaleY() * h0);
    } else if (mode == 1) {
        scaleWin(w0);
        // Centres the height left over after scaling by width: with a stage and screen 1000 high
        // and w0 of 0.8, y becomes 100. Mode 1.1 does the same with the axes exchanged.
        win.setY((v.realH - v.stageH * w0) / 2);
    } else if (mode == 1.1) {
        scaleWin(h0);
        win.setX((v.realW - v.stageW * h0) / 2);
    } else if (mode == 2 || mode == 3) {
        // Puts the window's origin, not its corner, at the middle of the screen, which suits
        // windows drawn around their origin.
        win.setX(v.w / 2);
        win.setY(v.h / 2);
        if (mode == 3) scaleWin(std::min(w0, h0));
    } else if (mode >= 4 && mode < 5) {
        const double dx = v.stageW - v.w, dy = v.stageH - v.h;
        if (dx == dy) return;
        const bool narrow = dx > dy;
        // The axis with the larger shortfall sets the scale. For a stage of 2000 by 1000 on a
        // screen of 1800 by 1000, dx is 200 and dy 0, so s is 0.9 and y becomes 50.
        const double s = narrow ? (v.stageW - dx) / v.stageW : (v.stageH - dy) / v.stageH;
        // These modes overwrite the window's scale, where the others multiply it.
        win.setScaleX(s);
        win.setScaleY(s);
        if (narrow) win.setY(v.stageH * (1 - s) / 2);
        else win.setX(v.stageW * (1 - s) / 2);
        if (mode == 4.1) return;
        auto* box = dynamic_cast<Box*>(&win);
        Object* back = box && box->numChildren() > 0 ? &*box->getChildAt(0) : nullptr;
        if (!back || s == 0) return;
        if (narrow) {
            // Undoes the window's shift and scale for the backdrop along the centred axis, so it
            // must follow setY and setScaleY. With y 50 and scale 0.9, the backdrop goes to about
            // -55.6 inside the window, which is the top of the screen.
            back->setY(-win.y() / win.scaleY());
            back->setScaleY(back->scaleY() / s);
        } else {
            back->setX(-win.x() / win.scaleX());
            back->setScaleX(back->scaleX() / s);
            if (mode == 4.2) {
                const double bh = back->getBounds(&win).height;
                back->setY(back->y() - (bh - v.h) / (2 * s));
            }
        }
    } else if (mode == 5) {
        scaleWin(w0);
    } else if (mode == 6) {
        scaleWin(h0);
    } else if (mode == 7) {
        scaleWin(h0);
        win.setX(win.x() + (v.stageW - v.stageW * h0) / 2 + (v.w - v.stageW));
    }
}

}  // namespace

void Tool_ViewFit::installHooks() {
    // A value that is not a bundle sprite yields a default-built layout.
    Tool_Function::FunBundleLayout = [](const pf::Value& sprite) {
        Tool_Function::BundleLayout layout;
        if (auto bundle = sprite.asHost<SwfSprite>()) layout = {bundle->metaData, bundle->classLink};
        return layout;
    };
}

void Tool_ViewFit::onWindowFitScreen(const std::shared_ptr<pf::gpu::DisplayObject>& window, double mode) {
    if (window) fitWindow<pf::gpu::DisplayObjectContainer>(*window, mode);
}

void Tool_ViewFit::onWindowFitScreen(const std::shared_ptr<pf::classic::DisplayObject>& window, double mode) {
    if (window) fitWindow<pf::classic::DisplayObjectContainer>(*window, mode);
}
