// Bezier: the arc length comes in closed form once per curve; each step's
// parameter is found by Newton's method from the evenly spaced guess.
#include "core/tools/Bezier.h"

#include <cmath>
#include <numbers>

namespace {

// Coefficients are kept as 32-bit integers; out-of-range values saturate
// rather than overflow.
double truncInt32(double v) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v > 2147483647.0) return 2147483647.0;
    if (v < -2147483648.0) return -2147483648.0;
    return v;
}

}  // namespace

std::uint32_t Bezier::init(const pf::Value& p0, const pf::Value& p1, const pf::Value& p2, double speed) {
    return init(p0.get("x").toNumber(), p0.get("y").toNumber(), p1.get("x").toNumber(), p1.get("y").toNumber(),
                p2.get("x").toNumber(), p2.get("y").toNumber(), speed);
}

std::uint32_t Bezier::init(double x0, double y0, double x1, double y1, double x2, double y2, double speed) {
    x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
    const double ax = truncInt32(x0 - 2 * x1 + x2);
    const double ay = truncInt32(y0 - 2 * y1 + y2);
    const double bx = truncInt32(2 * x1 - 2 * x0);
    const double by = truncInt32(2 * y1 - 2 * y0);
    A_ = 4 * (ax * ax + ay * ay);
    B_ = 4 * (ax * bx + ay * by);
    C_ = bx * bx + by * by;
    length_ = std::trunc(arcLength(1));
    if (!std::isfinite(length_) || length_ < 0) length_ = 0;
    step = 0;
    if (speed > 0 && std::isfinite(speed)) {
        double steps = std::floor(length_ / speed);
        if (std::fmod(length_, speed) > speed / 2) steps += 1;
        step = steps >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(steps);
    }
    return step;
}

double Bezier::speedAt(double t) const { return std::sqrt(A_ * t * t + B_ * t + C_); }

double Bezier::arcLength(double t) const {
    const double s = speedAt(t);
    const double sa = std::sqrt(A_);
    const double sc = std::sqrt(C_);
    const double v = (2 * sa * (2 * A_ * t * s + B_ * (s - sc)) +
                      (B_ * B_ - 4 * A_ * C_) * (std::log(B_ + 2 * sa * sc) - std::log(B_ + 2 * A_ * t + 2 * sa * s))) /
                     (8 * std::pow(A_, 1.5));
    return std::isnan(v) ? 0 : v;
}

double Bezier::invertL(double t, double l) const {
    // Bounded so a curve where Newton cannot settle still answers.
    for (int i = 0; i < 100; ++i) {
        if (std::isnan(t)) t = 0;
        double next = t - (arcLength(t) - l) / speedAt(t);
        if (std::isnan(next)) next = 0;
        if (std::abs(t - next) < 0.000001) return next;
        t = next;
    }
    return t;
}

std::optional<Bezier::Anchor> Bezier::anchor(double index) const {
    if (!(index >= 0 && index <= step)) return std::nullopt;
    double t = 0;
    if (step > 0) {
        const double u = index / step;
        t = invertL(u, u * length_);
    }
    const double m = 1 - t;
    const double x = m * m * x0_ + 2 * m * t * x1_ + t * t * x2_;
    const double y = m * m * y0_ + 2 * m * t * y1_ + t * t * y2_;
    const double qx0 = m * x0_ + t * x1_, qy0 = m * y0_ + t * y1_;
    const double qx1 = m * x1_ + t * x2_, qy1 = m * y1_ + t * y2_;
    return Anchor{x, y, std::atan2(qy1 - qy0, qx1 - qx0) * 180 / std::numbers::pi};
}

pf::Value Bezier::getAnchorPoint(double index) const {
    auto a = anchor(index);
    if (!a) return pf::Value::null();
    return pf::Value::array({pf::Value(a->x), pf::Value(a->y), pf::Value(a->degrees)});
}
