// Quads.
#include "platform/gpu/Quad.h"

namespace pf::gpu {

namespace {
// Builds a rectangle from four vertices in the order top left, top right, bottom left, bottom
// right, joined as triangles 0-1-2 and 1-3-2. Construction and resizing store the size and then
// call setupVertices, which writes the corners from it. Bounds and hit tests read the stored size,
// not the vertices.
std::vector<Vertex> fourVertices(std::uint32_t color) {
    std::vector<Vertex> v(4);
    for (auto& x : v) x.color = color & 0xFFFFFF;
    return v;
}
}  // namespace

Quad::Quad(double width, double height, std::uint32_t color)
    : Mesh(fourVertices(color), {0, 1, 2, 1, 3, 2}), width_(width), height_(height) {
    // Runs Quad's own version even while a derived class is being constructed.
    setupVertices();
}

Quad::~Quad() = default;

void Quad::readjustSize(double width, double height) {
    // A negative side, the default, keeps its current value.
    if (width >= 0) width_ = width;
    if (height >= 0) height_ = height;
    setupVertices();
}

void Quad::setupVertices() {
    auto& v = mutableVertices();
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    v[0].x = 0, v[0].y = 0, v[0].u = 0, v[0].v = 0;
    v[1].x = w, v[1].y = 0, v[1].u = 1, v[1].v = 0;
    v[2].x = 0, v[2].y = h, v[2].u = 0, v[2].v = 1;
    v[3].x = w, v[3].y = h, v[3].u = 1, v[3].v = 1;
    vertexDataChanged();
}

Rectangle Quad::getBounds(const DisplayObject* targetSpace) const {
    // The whole local rectangle, also where a trimmed texture leaves part of
    // it without pixels.
    return getTransformationMatrix(targetSpace).transformRect(Rectangle{0, 0, width_, height_});
}

bool Quad::containsShapePoint(const Point& local) const {
    return Rectangle{0, 0, width_, height_}.contains(local);
}

}  // namespace pf::gpu
