// Set operations on rectangles.
#include "platform/gpu/Rectangle.h"

#include <algorithm>

namespace pf::gpu {

// Works on the edges of two rectangles; all comparisons here are strict, so rectangles that only
// touch do not intersect.
bool Rectangle::intersects(const Rectangle& other) const {
    return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
}

Rectangle Rectangle::intersection(const Rectangle& other) const {
    const double l = std::max(x, other.x);
    const double t = std::max(y, other.y);
    const double r = std::min(right(), other.right());
    const double b = std::min(bottom(), other.bottom());
    // Without overlap the result has no size but keeps a position: spans 0 to 10 and 20 to 30 give
    // x 20, width 0.
    if (r <= l || b <= t) return Rectangle{l, t, 0.0, 0.0};
    return Rectangle{l, t, r - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& other) const {
    const double l = std::min(x, other.x);
    const double t = std::min(y, other.y);
    const double r = std::max(right(), other.right());
    const double b = std::max(bottom(), other.bottom());
    return Rectangle{l, t, r - l, b - t};
}

}  // namespace pf::gpu
