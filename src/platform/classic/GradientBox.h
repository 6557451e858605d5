#pragma once
// Where a gradient fill lies: a box of `width` × `height` at (tx, ty),
// turned by `rotation` radians, as classic drawing code builds it with
// createGradientBox. A linear gradient runs along the box's x axis; a radial
// one from the box's centre out to its edge.
namespace pf::classic {

struct GradientBox {
    double width = 1;
    double height = 1;
    double rotation = 0;
    double tx = 0;
    double ty = 0;
};

}  // namespace pf::classic
