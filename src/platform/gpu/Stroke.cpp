// Polyline widening: segment quads, caps and joins.
#include "platform/gpu/Stroke.h"

#include <cmath>
#include <numbers>

namespace pf::gpu {

namespace {

// Arc pieces per half turn of a round cap or join.
constexpr int kArcSteps = 12;

// Appends to the caller's lists. Indices count from the start of out.points, so several strokes
// can gather in one StrokeTriangles. Plain triangles share no points; only the pieces of an arc
// do.
struct Builder {
    StrokeTriangles& out;

    std::uint32_t add(const Point& p) {
        out.points.push_back(p);
        return static_cast<std::uint32_t>(out.points.size() - 1);
    }
    void triangle(const Point& a, const Point& b, const Point& c) {
        const std::uint32_t i = add(a), j = add(b), k = add(c);
        out.indices.insert(out.indices.end(), {i, j, k});
    }
    // A fan about `c` of radius r from angle a0 turning by `sweep`.
    void arc(const Point& c, double r, double a0, double sweep) {
        // A quarter turn takes 6 pieces and a full one 24; a sweep of 0 still takes one, which
        // keeps the division below valid.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / std::numbers::pi * kArcSteps)));
        const std::uint32_t centre = add(c);
        std::uint32_t prev = add({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
        for (int s = 1; s <= steps; ++s) {
            const double a = a0 + sweep * s / steps;
            const std::uint32_t next = add({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            out.indices.insert(out.indices.end(), {centre, prev, next});
            prev = next;
        }
    }
};

// The points must differ, or the length is 0 and the division fails. strokePath sees to that by
// dropping neighbours closer than 1e-9 before it calls this.
Point unit(const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return {dx / len, dy / len};
}

}  // namespace

StrokeStyle::Caps StrokeStyle::capsNamed(std::string_view name) {
    if (name == "none") return Caps::None;
    if (name == "square") return Caps::Square;
    // Unknown names count as round.
    return Caps::Round;
}

StrokeStyle::Joints StrokeStyle::jointsNamed(std::string_view name) {
    if (name == "bevel") return Joints::Bevel;
    if (name == "miter") return Joints::Miter;
    return Joints::Round;
}

// Cleans the points, then lays a rectangle along each segment, fills the gaps at the corners and
// closes the ends. The parts are added to whatever out already holds.
void strokePath(const std::vector<Point>& input, bool closed, const StrokeStyle& style, StrokeTriangles& out) {
    // NaN fails the first test, infinity the second.
    if (!(style.thickness > 0) || !std::isfinite(style.thickness)) return;
    std::vector<Point> pts;
    for (const Point& p : input) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9) pts.push_back(p);
    }
    // With the repeated first point gone, the modulo below joins the last point to the first: a
    // square given as 5 points becomes 4 points and 4 segments.
    if (closed && pts.size() > 2 && std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) <= 1e-9)
        pts.pop_back();
    const double hw = style.thickness / 2;
    Builder b{out};
    if (pts.size() == 1) {
        // A dot: what the caps make of a line of no length.
        const Point& p = pts[0];
        // With Caps::None neither branch applies, and a single point leaves no mark.
        if (style.caps == StrokeStyle::Caps::Round) b.arc(p, hw, 0, 2 * std::numbers::pi);
        if (style.caps == StrokeStyle::Caps::Square) {
            b.triangle({p.x - hw, p.y - hw}, {p.x + hw, p.y - hw}, {p.x + hw, p.y + hw});
            b.triangle({p.x - hw, p.y - hw}, {p.x + hw, p.y + hw}, {p.x - hw, p.y + hw});
        }
        return;
    }
    if (pts.size() < 2) return;
    // There and back along one line encloses nothing, so it is drawn as a single open segment with
    // caps.
    if (pts.size() == 2) closed = false;
    const std::size_t n = pts.size();
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Point p = pts[i], q = pts[(i + 1) % n];
        const Point d = unit(p, q);
        // The direction turned by a quarter and stretched to half the thickness: for (1, 0) and a
        // half width of 2 it is (0, 2).
        const Point nrm{-d.y * hw, d.x * hw};
        b.triangle({p.x + nrm.x, p.y + nrm.y}, {q.x + nrm.x, q.y + nrm.y}, {q.x - nrm.x, q.y - nrm.y});
        b.triangle({p.x + nrm.x, p.y + nrm.y}, {q.x - nrm.x, q.y - nrm.y}, {p.x - nrm.x, p.y - nrm.y});
    }
    // Joins: the wedge on the outer side of each corner.
    const std::size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? n : n - 1;
    for (std::size_t i = firstJoin; i < lastJoin; ++i) {
        // Adding n first keeps the unsigned index from wrapping below zero at i = 0.
        const Point& prev = pts[(i + n - 1) % n];
        const Point& c = pts[i];
        const Point& next = pts[(i + 1) % n];
        const Point d1 = unit(prev, c), d2 = unit(c, next);
        const double turn = d1.x * d2.y - d1.y * d2.x;  // > 0: turning clockwise on screen (y down)
        const double dot = d1.x * d2.x + d1.y * d2.y;
        // A path that doubles back also has a turn of 0, but its dot is -1, so it goes on and gets
        // a join.
        if (std::abs(turn) < 1e-12 && dot > 0) continue;  // straight on
        // The outer side is left of the way for a clockwise turn.
        const double side = turn > 0 ? -1 : 1;
        // The outer corners of the two segments that meet here. Going right and then down with a
        // half width of 1, turn is 1 and side -1, so o1 is one above c and o2 one to its right.
        const Point o1{c.x + side * -d1.y * hw, c.y + side * d1.x * hw};
        const Point o2{c.x + side * -d2.y * hw, c.y + side * d2.x * hw};
        if (style.joints == StrokeStyle::Joints::Round) {
            const double a1 = std::atan2(o1.y - c.y, o1.x - c.x);
            // The loops below bring the difference within half a turn, so the arc takes the short
            // way round: from 170° to -170° the raw -340° becomes 20°.
            double sweep = std::atan2(o2.y - c.y, o2.x - c.x) - a1;
            while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
            while (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
            b.arc(c, hw, a1, sweep);
            continue;
        }
        // The bevel is also the base of a miter, whose tip is added on top of it, so a miter over
        // its limit is left as a bevel.
        b.triangle(c, o1, o2);
        if (style.joints == StrokeStyle::Joints::Miter) {
            // The miter's tip lies along the bisector at hw / cos(half the turn).
            const double cosHalf = std::sqrt(std::max(0.0, (1 + dot) / 2));
            const double reach = cosHalf > 1e-9 ? 1 / cosHalf : 1e9;
            // The limit is measured in half widths, and values below 1 count as 1. A right angle
            // has dot 0 and reach 1.41, within a limit of 3; at dot -0.9 the reach is 4.47 and no
            // tip is added.
            if (reach <= std::max(1.0, style.miterLimit)) {
                const Point mid{(o1.x + o2.x) / 2 - c.x, (o1.y + o2.y) / 2 - c.y};
                const double len = std::hypot(mid.x, mid.y);
                // On a full reversal o1 and o2 lie opposite each other, the middle falls on c and
                // there is no direction for a tip.
                if (len > 1e-12) {
                    const Point tip{c.x + mid.x / len * hw * reach, c.y + mid.y / len * hw * reach};
                    b.triangle(o1, tip, o2);
                }
            }
        }
    }
    if (closed || style.caps == StrokeStyle::Caps::None) return;
    // Caps at both ends, facing away from the line.
    const struct {
        Point end;
        Point out;
    } ends[2] = {{pts.front(), unit(pts[1], pts[0])}, {pts.back(), unit(pts[n - 2], pts[n - 1])}};
    for (const auto& e : ends) {
        const Point nrm{-e.out.y * hw, e.out.x * hw};
        if (style.caps == StrokeStyle::Caps::Round) {
            // The negative half turn passes through the outward direction: for an end facing (1,
            // 0) it runs from 90° through 0° to -90°. A positive one would cover the line instead.
            b.arc(e.end, hw, std::atan2(nrm.y, nrm.x), -std::numbers::pi);
        } else {
            // A square cap lengthens the line by half its thickness: from 0 to 10 at thickness 4
            // it covers -2 to 12.
            const Point far{e.end.x + e.out.x * hw, e.end.y + e.out.y * hw};
            b.triangle({e.end.x + nrm.x, e.end.y + nrm.y}, {far.x + nrm.x, far.y + nrm.y}, {far.x - nrm.x, far.y - nrm.y});
            b.triangle({e.end.x + nrm.x, e.end.y + nrm.y}, {far.x - nrm.x, far.y - nrm.y}, {e.end.x - nrm.x, e.end.y - nrm.y});
        }
    }
}

}  // namespace pf::gpu
