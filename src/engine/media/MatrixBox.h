#pragma once
// The box around a w × h rectangle at the origin placed under a matrix:
// how the engine's resizable elements turn a placing matrix into a size.
#include <algorithm>
#include <cmath>

#include "platform/gpu/Matrix.h"
#include "platform/gpu/Rectangle.h"

inline pf::gpu::Rectangle boxUnderMatrix(const pf::gpu::Matrix& m, double w, double h) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const pf::gpu::Point p : {m.transformPoint(0, 0), m.transformPoint(w, 0), m.transformPoint(0, h),
                                   m.transformPoint(w, h)}) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}
