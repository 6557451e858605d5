// Vector shapes: contours flattened to polygons, ear-clipped into triangles.
#include "platform/gpu/Shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf::gpu {

namespace {

// Turns drawing calls into coloured triangles in the mesh's vertex and index lists. moveTo, lineTo
// and the curve calls gather points in path_; endPath then makes triangles from them, with earClip
// for the fill and strokePath for the line, and both results pass through addTriangles. beginFill
// and lineStyle end the open path before they change the style, so a path is drawn in the style it
// was laid out under. pen_ follows the current point even while neither fill nor line is on.
constexpr int kCurveSegments = 12;
// Meshes index with 16 bits.
constexpr std::size_t kMaxVertices = std::numeric_limits<std::uint16_t>::max();

// Twice the signed area of the triangle o, a, b; the sign tells on which side of o→a the point b
// lies. With o (0,0), a (1,0) and b (0,1) it is 1, and swapping a and b gives -1.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A point is outside when it lies left of one edge and right of another. A zero counts for neither
// side, so points on an edge are inside, and either winding works.
bool inTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Triangles of a simple polygon as index triples into `poly`.
std::vector<int> earClip(const std::vector<Point>& poly) {
    std::vector<int> out;
    const int n = static_cast<int>(poly.size());
    if (n < 3) return out;
    // The shoelace sum gives twice the area, signed by the winding: the square (0,0), (1,0),
    // (1,1), (0,1) sums to 2, and its reverse to -2.
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const Point& p = poly[static_cast<std::size_t>(i)];
        const Point& q = poly[static_cast<std::size_t>((i + 1) % n)];
        area += p.x * q.y - q.x * p.y;
    }
    if (area == 0) return out;
    std::vector<int> idx(static_cast<std::size_t>(n));
    // The walk is reversed for a negative area, so that below a convex corner has a positive cross
    // product whichever way the outline was drawn.
    for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = area > 0 ? i : n - 1 - i;
    int guard = 0;
    while (idx.size() > 3 && guard < n * n) {
        ++guard;
        bool clipped = false;
        const std::size_t m = idx.size();
        for (std::size_t i = 0; i < m; ++i) {
            int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
            const Point &a = poly[static_cast<std::size_t>(ia)], &b = poly[static_cast<std::size_t>(ib)],
                        &c = poly[static_cast<std::size_t>(ic)];
            // Reflex and flat corners are no ears.
            if (cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (int j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                if (inTriangle(poly[static_cast<std::size_t>(j)], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            // The triple holds positions in poly, not in idx, so it stays right after the erase
            // below shifts idx.
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        // A self-touching outline leaves no ear: fan the rest.
        if (!clipped) break;
    }
    // Normally three corners are left here, which makes exactly one triangle; an outline of three
    // points comes straight to this line.
    for (std::size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    return out;
}

}  // namespace

Shape::Shape() : Mesh({}, {}) {}
Shape::~Shape() = default;

void Shape::beginFill(std::uint32_t color, double alpha) {
    // Ends a path that was only being stroked, before filling_ goes on; otherwise it would be
    // filled with the new colour. endFill returns early when no fill is on and would not do it.
    endPath();
    endFill();
    filling_ = true;
    color_ = color & 0xFFFFFF;
    alpha_ = static_cast<float>(alpha);
}

void Shape::lineStyle(double thickness, std::uint32_t color, double alpha, StrokeStyle::Caps caps,
                      StrokeStyle::Joints joints, double miterLimit) {
    endPath();
    // Written as a negation so that NaN also turns lines off.
    if (!(thickness >= 0)) {
        stroking_ = false;
        return;
    }
    stroking_ = true;
    stroke_.thickness = std::max(thickness, 1.0);
    stroke_.caps = caps;
    stroke_.joints = joints;
    stroke_.miterLimit = std::isfinite(miterLimit) ? miterLimit : 3;
    lineColor_ = color & 0xFFFFFF;
    lineAlpha_ = static_cast<float>(std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0);
}

void Shape::moveTo(double x, double y) {
    endPath();
    pen_ = Point{x, y};
    if (filling_ || stroking_) path_.push_back(pen_);
}

void Shape::lineTo(double x, double y) {
    if (!filling_ && !stroking_) {
        pen_ = Point{x, y};
        return;
    }
    // Without a moveTo the path starts at the pen, for instance when a lineTo follows a beginFill
    // that has just ended the previous path.
    if (path_.empty()) path_.push_back(pen_);
    path_.push_back(Point{x, y});
    pen_ = Point{x, y};
}

void Shape::curveTo(double cx, double cy, double ax, double ay) {
    // Copied because each lineTo below moves pen_, while the formula needs the curve's start
    // throughout.
    const Point p0 = pen_;
    for (int i = 1; i <= kCurveSegments; ++i) {
        // The loop starts at 1 because the start point is already the pen. At i = 12, t is 1 and u
        // is 0, so the last point is the anchor itself; at i = 6 a curve from x = 0 by 10 to 20
        // gives 0 + 5 + 5 = 10.
        double t = static_cast<double>(i) / kCurveSegments, u = 1 - t;
        lineTo(u * u * p0.x + 2 * u * t * cx + t * t * ax, u * u * p0.y + 2 * u * t * cy + t * t * ay);
    }
}

void Shape::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
    const Point p0 = pen_;
    for (int i = 1; i <= kCurveSegments; ++i) {
        double t = static_cast<double>(i) / kCurveSegments, u = 1 - t;
        lineTo(u * u * u * p0.x + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * ax,
               u * u * u * p0.y + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * ay);
    }
}

void Shape::addTriangles(const std::vector<Point>& points, const std::vector<std::uint32_t>& indices,
                         std::uint32_t color, float alpha) {
    auto& verts = mutableVertices();
    // A batch that would pass the 16-bit limit is dropped whole, never cut, so callers compare the
    // index count before and after to learn whether anything was added.
    if (indices.empty() || verts.size() + points.size() > kMaxVertices) return;
    const auto base = static_cast<std::uint16_t>(verts.size());
    for (const Point& p : points) {
        Vertex v;
        v.x = static_cast<float>(p.x);
        v.y = static_cast<float>(p.y);
        v.color = color;
        v.alpha = alpha;
        verts.push_back(v);
    }
    auto& out = mutableIndices();
    // Incoming indices count from the batch's own first point: with 8 vertices already in the
    // mesh, index 2 becomes 10.
    for (std::uint32_t i : indices) out.push_back(static_cast<std::uint16_t>(base + i));
    vertexDataChanged();
}

void Shape::endPath() {
    if (path_.size() < 2) {
        path_.clear();
        return;
    }
    std::vector<Point> path = std::move(path_);
    path_.clear();
    const bool closed = path.front().x == path.back().x && path.front().y == path.back().y;
    if (filling_) {
        std::vector<Point> poly = path;
        // The repeated end point would give the polygon an edge of no length. The stroke below
        // still gets the full path along with the closed flag.
        if (closed) poly.pop_back();
        std::vector<int> tris = earClip(poly);
        if (!tris.empty()) {
            const std::size_t before = mutableIndices().size();
            addTriangles(poly, std::vector<std::uint32_t>(tris.begin(), tris.end()), color_, alpha_);
            if (mutableIndices().size() > before) ++filledContours_;
        }
    }
    if (stroking_) {
        StrokeTriangles t;
        strokePath(path, closed, stroke_, t);
        const std::size_t before = mutableIndices().size();
        addTriangles(t.points, t.indices, lineColor_, lineAlpha_);
        if (mutableIndices().size() > before) ++strokes_;
    }
}

void Shape::endFill() {
    if (!filling_) return;
    // Must run while filling_ is still true, or the last contour would get no fill.
    endPath();
    filling_ = false;
}

void Shape::render(Painter& painter) {
    // A path still open is drawn as it stands, and ends there.
    endPath();
    Mesh::render(painter);
}

void Shape::clear() {
    // The open path is dropped undrawn. pen_ and the colours stay, so a later lineTo with no
    // moveTo starts from the old pen position.
    path_.clear();
    filling_ = false;
    stroking_ = false;
    mutableVertices().clear();
    mutableIndices().clear();
    filledContours_ = 0;
    strokes_ = 0;
    vertexDataChanged();
}

}  // namespace pf::gpu
