// Meshes: vertex access, bounds, triangle hit tests and batching.
#include "platform/gpu/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/Painter.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu {

// The parameters are moved from before the body runs, so the checks below work on the members.
// Subclasses that edit through mutableIndices pass none of these checks and must themselves keep
// indices below the vertex count and in threes.
Mesh::Mesh(std::vector<Vertex> vertices, std::vector<std::uint16_t> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)), style_(MeshStyle::standard()) {
    // Indices past the vertices would read outside them while batching.
    const auto n = vertices_.size();
    std::erase_if(indices_, [n](std::uint16_t i) { return i >= n; });
    // An incomplete last triangle is dropped: 7 indices give 7 / 3 * 3 = 6.
    indices_.resize(indices_.size() / 3 * 3);
}

Mesh::~Mesh() = default;

// As in the other per-vertex setters, an index out of range changes nothing and asks for no
// redraw.
void Mesh::setVertexPosition(int i, double x, double y) {
    if (i < 0 || i >= numVertices()) return;
    vertices_[static_cast<std::size_t>(i)].x = static_cast<float>(x);
    vertices_[static_cast<std::size_t>(i)].y = static_cast<float>(y);
    setRequiresRedraw();
}

void Mesh::setTexCoords(int i, double u, double v) {
    if (i < 0 || i >= numVertices()) return;
    vertices_[static_cast<std::size_t>(i)].u = static_cast<float>(u);
    vertices_[static_cast<std::size_t>(i)].v = static_cast<float>(v);
    setRequiresRedraw();
}

// An index out of range reads as white here and as alpha 1 in vertexAlpha, the values that leave a
// texture unchanged.
std::uint32_t Mesh::vertexColor(int i) const {
    if (i < 0 || i >= numVertices()) return 0xFFFFFF;
    return vertices_[static_cast<std::size_t>(i)].color;
}

void Mesh::setVertexColor(int i, std::uint32_t rgb) {
    if (i < 0 || i >= numVertices()) return;
    // Only the low 24 bits are kept: 0xFF112233 is stored as 0x112233.
    vertices_[static_cast<std::size_t>(i)].color = rgb & 0xFFFFFF;
    setRequiresRedraw();
}

double Mesh::vertexAlpha(int i) const {
    if (i < 0 || i >= numVertices()) return 1.0;
    return vertices_[static_cast<std::size_t>(i)].alpha;
}

void Mesh::setVertexAlpha(int i, double alpha) {
    if (i < 0 || i >= numVertices()) return;
    vertices_[static_cast<std::size_t>(i)].alpha = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    setRequiresRedraw();
}

std::uint32_t Mesh::color() const { return vertices_.empty() ? 0xFFFFFF : vertices_.front().color; }

// With no vertices there is nowhere to keep the colour, so color() goes on answering white.
void Mesh::setColor(std::uint32_t rgb) {
    for (auto& v : vertices_) v.color = rgb & 0xFFFFFF;
    setRequiresRedraw();
}

void Mesh::setTexture(std::shared_ptr<Texture> texture) {
    if (texture == texture_) return;
    texture_ = std::move(texture);
    setRequiresRedraw();
}

void Mesh::setTextureSmoothing(TextureSmoothing s) {
    smoothing_ = s;
    setRequiresRedraw();
}

void Mesh::setTextureRepeat(bool r) {
    repeat_ = r;
    setRequiresRedraw();
}

void Mesh::setStyle(std::shared_ptr<MeshStyle> style) {
    // Null selects the standard style, so style_ is never null and the batching code can
    // dereference style() unchecked.
    style_ = style ? std::move(style) : MeshStyle::standard();
    setRequiresRedraw();
}

// Transforms each vertex instead of a local box, so a rotated mesh still gets the tightest upright
// rectangle. Vertices that no triangle uses count too.
Rectangle Mesh::getBounds(const DisplayObject* targetSpace) const {
    const Matrix m = getTransformationMatrix(targetSpace);
    if (vertices_.empty()) {
        // Without vertices the bounds are an empty rectangle at the mesh's own origin, not one
        // made of infinities.
        const Point p = m.transformPoint(0, 0);
        return Rectangle{p.x, p.y, 0, 0};
    }
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vertex& v : vertices_) {
        const Point p = m.transformPoint(v.x, v.y);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rectangle{minX, minY, maxX - minX, maxY - minY};
}

bool Mesh::containsShapePoint(const Point& p) const {
    // A point on an edge counts as inside, as rectangle bounds do.
    auto side = [](const Vertex& a, const Vertex& b, const Point& q) {
        // The cross product of edge ab and the way from a to q: its sign tells the side of the
        // edge, and zero means on its line.
        return (double(b.x) - a.x) * (q.y - a.y) - (double(b.y) - a.y) * (q.x - a.x);
    };
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const Vertex& a = vertices_[indices_[i]];
        const Vertex& b = vertices_[indices_[i + 1]];
        const Vertex& c = vertices_[indices_[i + 2]];
        if (side(a, b, Point{c.x, c.y}) == 0) continue;  // no area, nothing to hit
        // For (0,0), (10,0), (0,10) the point (2,2) gives 20, 60, 20 and is inside; (12,0) gives
        // 0, -20, 120, and the mixed signs put it outside. Either winding works, as only a mix of
        // signs rejects.
        const double d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
        const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(hasNeg && hasPos)) return true;
    }
    return false;
}

void Mesh::render(Painter& painter) { painter.batchMesh(*this); }

}  // namespace pf::gpu
