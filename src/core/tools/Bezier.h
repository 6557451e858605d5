#pragma once
// Bezier: walks a quadratic Bézier curve at constant speed, one equal arc step
// at a time, giving each step's point and direction of travel.
#include <cstdint>
#include <optional>

#include "platform/dyn/Value.h"

class Bezier {
public:
    struct Anchor {
        double x;
        double y;
        double degrees;  // from +x toward +y, in (−180, 180]
    };

    // Sets the curve (start, control, end; anything with numeric x and y) and
    // returns the number of steps of `speed` pixels, also kept in `step`.
    std::uint32_t init(const pf::Value& p0, const pf::Value& p1, const pf::Value& p2, double speed);
    std::uint32_t init(double x0, double y0, double x1, double y1, double x2, double y2, double speed);

    // The point after `index` steps, for 0 <= index <= step; empty otherwise.
    std::optional<Anchor> anchor(double index) const;
    // The same as a three-element array [x, y, degrees], or null.
    pf::Value getAnchorPoint(double index) const;

    double totalLength() const { return length_; }

    std::uint32_t step = 0;

private:
    double arcLength(double t) const;
    double speedAt(double t) const;
    double invertL(double t, double l) const;

    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    double A_ = 0, B_ = 0, C_ = 0;
    double length_ = 0;
};
