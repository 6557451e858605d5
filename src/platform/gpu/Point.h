#pragma once
// A point of the GPU display tree: stage, local or texture coordinates,
// depending on who hands it out.

namespace pf::gpu {

struct Point {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace pf::gpu
