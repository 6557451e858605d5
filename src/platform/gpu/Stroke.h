#pragma once
// The outline of a drawn line: a polyline widened to triangles, with its
// caps at the open ends and its joins at the corners. The classic and the
// GPU shapes both stroke through it, once per path when the path ends, so a
// frame only draws the ready triangles.
//
// Triangles may overlap where a join meets its segments (the same colour
// drawn twice over a few pixels); a line of partial alpha shows slightly
// darker there, as each piece is blended on its own.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gpu/Point.h"

namespace pf::gpu {

struct StrokeStyle {
    enum class Caps { None, Round, Square };
    enum class Joints { Round, Bevel, Miter };

    double thickness = 1;
    Caps caps = Caps::Round;
    Joints joints = Joints::Round;
    // A miter longer than this many half-thicknesses from the corner is
    // cut to a bevel.
    double miterLimit = 3;

    // "none", "round", "square"; anything else is round.
    static Caps capsNamed(std::string_view name);
    // "round", "bevel", "miter"; anything else is round.
    static Joints jointsNamed(std::string_view name);
};

struct StrokeTriangles {
    std::vector<Point> points;
    std::vector<std::uint32_t> indices;  // triples into points
};

// Appends the stroke of `path` to `out`. A closed path joins its last point
// to its first and has no caps; repeated points are dropped first.
void strokePath(const std::vector<Point>& path, bool closed, const StrokeStyle& style, StrokeTriangles& out);

}  // namespace pf::gpu
