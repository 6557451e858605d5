#pragma once
// A rectangle of one colour (or of four vertex colours): the mesh of two
// triangles spanning (0, 0) to (width, height). Images build on it.
#include "platform/gpu/Mesh.h"

namespace pf::gpu {

class Quad : public Mesh {
public:
    Quad(double width, double height, std::uint32_t color = 0xFFFFFF);
    ~Quad() override;

    // Resizes the quad to the given local size (no scaling).
    virtual void readjustSize(double width = -1, double height = -1);
    double localWidth() const { return width_; }
    double localHeight() const { return height_; }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    bool containsShapePoint(const Point& local) const override;
    std::string_view className() const override { return "Quad"; }

protected:
    // Places the four corners (and texture coordinates) for the local size.
    virtual void setupVertices();
    double width_;
    double height_;
};

}  // namespace pf::gpu
