#pragma once
// An axis-aligned rectangle of the GPU display tree (bounds, regions, frames,
// view ports). Width and height may be zero; an empty rectangle still has a
// position, which bounds of empty containers rely on.
#include "platform/gpu/Point.h"

namespace pf::gpu {

struct Rectangle {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0.0 || height <= 0.0; }

    // Edges count as inside, so a point on the right or bottom edge hits.
    bool contains(double px, double py) const { return px >= x && py >= y && px <= right() && py <= bottom(); }
    bool contains(const Point& p) const { return contains(p.x, p.y); }
    bool intersects(const Rectangle& other) const;
    Rectangle intersection(const Rectangle& other) const;
    // The smallest rectangle holding both; an empty operand still counts with
    // its position (bounds of an empty container are a point).
    Rectangle unionWith(const Rectangle& other) const;

    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

}  // namespace pf::gpu
