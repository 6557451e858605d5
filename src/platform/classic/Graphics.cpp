// Turning classic drawing calls into triangles for the GPU layer.
#include "platform/classic/Graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gpu/Mesh.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RedrawTracker.h"

namespace pf::classic {

namespace {

// Segments per full turn of a circle: smooth at the sizes the screens use
// (radii up to a few hundred pixels) and cheap.
constexpr int kCircleSegments = 64;
// Segments of a quadratic curve.
constexpr int kCurveSegments = 16;
// Vertices of one mesh handed to the painter; well under its 16-bit index
// range so a batch always has room.
constexpr std::size_t kMeshVertexLimit = 4096;

// Twice the signed area of triangle o, a, b: positive when the turn from o→a to o→b goes from the
// x axis towards the y axis. (0,0), (1,0), (0,1) gives 1. The winding, convexity and ear tests in
// fillPolygon all rest on this sign.
double cross(const gpu::Point& o, const gpu::Point& a, const gpu::Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Works for either winding, since only a mix of signs puts p outside. A point on an edge gives a
// zero, which is neither sign, and so counts as inside.
bool inTriangle(const gpu::Point& p, const gpu::Point& a, const gpu::Point& b, const gpu::Point& c) {
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Appends segments + 1 points with both ends included, so a full turn ends where it began. Angles
// grow from the x axis towards the y axis, which is clockwise on a y-down screen.
void ellipseOutline(std::vector<gpu::Point>& out, double cx, double cy, double rx, double ry, double from,
                    double to, int segments) {
    for (int i = 0; i <= segments; ++i) {
        const double t = from + (to - from) * i / segments;
        out.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
}

// Blends each 8-bit channel by itself so that none spills into its neighbour; this holds for t
// from 0 to 1, as colourAt passes it. Black to 0xFF0000 at 0.5 gives 127.5, rounded to 128, so
// 0x800000.
std::uint32_t lerpColor(std::uint32_t a, std::uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        return static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

}  // namespace

Graphics::Graphics() = default;
Graphics::~Graphics() = default;

// Code that alters vertices_ or indices_ has to end up here: rebuildMeshes keeps its old meshes
// while meshesDirty_ is false.
void Graphics::changed() {
    meshesDirty_ = true;
    gpu::RedrawTracker::touch();
}

// The open path is dropped rather than flushed, so its points are never drawn. Fill and line
// settings go too and must be set again before the next shape.
void Graphics::clear() {
    fill_ = {};
    line_ = {};
    path_.clear();
    vertices_.clear();
    indices_.clear();
    changed();
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
    // The points gathered so far belong to the old fill and have to become triangles before fill_
    // is replaced.
    flushPath();
    fill_ = {};
    fill_.active = true;
    fill_.color = color & 0xFFFFFF;
    // The finite test comes first because clamp would let a NaN through; such an alpha counts as
    // opaque.
    fill_.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}

void Graphics::beginGradientFill(GradientType type, std::vector<std::uint32_t> colors, std::vector<double> alphas,
                                 std::vector<double> ratios, const GradientBox& box) {
    flushPath();
    // Reset before the lists are checked, so a rejected gradient leaves no fill instead of the
    // previous one. colourAt relies on this check: it reads the first stop and indexes all three
    // lists alike without testing them.
    fill_ = {};
    if (colors.empty() || colors.size() != alphas.size() || colors.size() != ratios.size()) return;
    fill_.active = true;
    fill_.gradient = true;
    fill_.type = type;
    fill_.colors = std::move(colors);
    fill_.alphas = std::move(alphas);
    fill_.ratios = std::move(ratios);
    // Values are clamped but not sorted; the search in colourAt expects the ratios in ascending
    // order.
    for (auto& r : fill_.ratios) r = std::isfinite(r) ? std::clamp(r, 0.0, 255.0) : 0.0;
    for (auto& a : fill_.alphas) a = std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 1.0;
    fill_.box = box;
}

void Graphics::endFill() {
    flushPath();
    fill_ = {};
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, gpu::StrokeStyle::Caps caps,
                         gpu::StrokeStyle::Joints joints, double miterLimit) {
    flushPath();
    // Written as a negation so that NaN, for which each comparison is false, also lands here.
    if (!(thickness >= 0)) {
        line_ = {};
        return;
    }
    line_.active = true;
    // Lines are never thinner than one unit: 0 and 0.25 both become 1.
    line_.style.thickness = std::max(thickness, 1.0);
    line_.style.caps = caps;
    line_.style.joints = joints;
    line_.style.miterLimit = std::isfinite(miterLimit) ? miterLimit : 3;
    line_.color = color & 0xFFFFFF;
    line_.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}

// Each moveTo finishes the path before it, so subpaths are filled one by one and do not cut holes
// in each other.
void Graphics::moveTo(double x, double y) {
    flushPath();
    path_.push_back({x, y});
}

void Graphics::lineTo(double x, double y) {
    // Without a moveTo the path starts at the origin. That also holds after a closed shape, since
    // drawing one empties path_.
    if (path_.empty()) path_.push_back({0, 0});
    path_.push_back({x, y});
}

void Graphics::curveTo(double cx, double cy, double ax, double ay) {
    if (path_.empty()) path_.push_back({0, 0});
    // A copy, not a reference: the push_back calls below may move the vector's storage.
    const gpu::Point p0 = path_.back();
    // Starts at 1 because p0 is already in the path. Step 8 has t = 0.5 and weighs start, control
    // and anchor by 0.25, 0.5 and 0.25; step 16 has t = 1 and lands on the anchor.
    for (int i = 1; i <= kCurveSegments; ++i) {
        const double t = double(i) / kCurveSegments, u = 1 - t;
        path_.push_back({u * u * p0.x + 2 * u * t * cx + t * t * ax, u * u * p0.y + 2 * u * t * cy + t * t * ay});
    }
}

// Turns the gathered points into triangles with the current fill and line, which is why each style
// change calls it first. The fill goes in before the stroke so that the line lies on top. A lone
// point draws nothing.
void Graphics::flushPath() {
    if (path_.size() >= 2) {
        if (fill_.active) fillPolygon(path_);
        // The fill closes the outline by itself, the stroke only when both ends are exactly equal.
        // (0,0), (10,0), (10,10) fills a triangle but strokes two sides; a further lineTo(0,0)
        // adds the third.
        const bool closed = path_.front() == path_.back();
        if (line_.active) strokePolyline(path_, closed);
        changed();
    }
    path_.clear();
}

void Graphics::addClosedShape(const std::vector<gpu::Point>& outline) {
    // An open path was begun earlier, so it has to come first in the triangle order and end up
    // beneath this shape.
    flushPath();
    if (fill_.active) fillPolygon(outline);
    if (line_.active) strokePolyline(outline, true);
    changed();
}

void Graphics::drawRect(double x, double y, double w, double h) {
    // One test covers all four: a NaN or infinity in any of them makes the sum non-finite.
    if (!std::isfinite(x + y + w + h)) return;
    addClosedShape({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    // eh is left out of the test: NaN or a negative value falls back to ew, and an infinite one is
    // capped by the min below.
    if (!std::isfinite(x + y + w + h + ew)) return;
    if (!(eh >= 0)) eh = ew;
    // The ellipse sizes are full widths, hence the halves, and a radius cannot pass half its side.
    // With w = 100, ew = 20 gives rx = 10, while ew = 300 is held at 50.
    const double rx = std::min(std::abs(ew) / 2, std::abs(w) / 2), ry = std::min(std::abs(eh) / 2, std::abs(h) / 2);
    if (rx <= 0 || ry <= 0) return drawRect(x, y, w, h);
    constexpr double q = std::numbers::pi / 2;
    constexpr int seg = kCircleSegments / 4;
    std::vector<gpu::Point> o;
    // The four arcs run top right, bottom right, bottom left, top left for positive sizes. The
    // straight sides arise between the end of one arc and the start of the next, so this order
    // must match the direction of the angles.
    ellipseOutline(o, x + w - rx, y + ry, rx, ry, -q, 0, seg);
    ellipseOutline(o, x + w - rx, y + h - ry, rx, ry, 0, q, seg);
    ellipseOutline(o, x + rx, y + h - ry, rx, ry, q, 2 * q, seg);
    ellipseOutline(o, x + rx, y + ry, rx, ry, 2 * q, 3 * q, seg);
    addClosedShape(o);
}

// A negative radius gives the same circle, since the box keeps its centre and drawEllipse takes
// absolute sizes.
void Graphics::drawCircle(double x, double y, double r) { drawEllipse(x - r, y - r, 2 * r, 2 * r); }

void Graphics::drawEllipse(double x, double y, double w, double h) {
    if (!std::isfinite(x + y + w + h) || w == 0 || h == 0) return;
    std::vector<gpu::Point> o;
    ellipseOutline(o, x + w / 2, y + h / 2, std::abs(w) / 2, std::abs(h) / 2, 0, 2 * std::numbers::pi,
                   kCircleSegments);
    // The point at 2π repeats the first, but rounding may make it differ slightly, and then the
    // exact comparison in fillPolygon would not remove it.
    o.pop_back();
    addClosedShape(o);
}

// Gives the fill's colour at one point. For gradients it undoes the box's placement and turn,
// finds how far along the gradient the point lies on the 0..255 scale of the ratios, and blends
// the two stops around it.
void Graphics::colourAt(const gpu::Point& p, std::uint32_t& rgb, float& alpha) const {
    if (!fill_.gradient) {
        rgb = fill_.color;
        alpha = float(fill_.alpha);
        return;
    }
    // Into the box's unit space: x from -1 to 1 across, y likewise.
    const GradientBox& b = fill_.box;
    const double cx = b.tx + b.width / 2, cy = b.ty + b.height / 2;
    const double dx = p.x - cx, dy = p.y - cy;
    const double cs = std::cos(-b.rotation), sn = std::sin(-b.rotation);
    // Dividing by half the size makes the box's edges -1 and 1. A size that is not positive
    // divides by 1 instead, which avoids a division by zero.
    const double ux = (dx * cs - dy * sn) / (b.width > 0 ? b.width / 2 : 1);
    const double uy = (dx * sn + dy * cs) / (b.height > 0 ? b.height / 2 : 1);
    // For an unturned box 200 wide at tx = 0, a point at x = 150 on the middle line has ux = 0.5:
    // linear gives 0.75, radial 0.5.
    double t = fill_.type == GradientType::Linear ? (ux + 1) / 2 : std::sqrt(ux * ux + uy * uy);
    // Points outside the box take the colour of the nearer end.
    t = std::clamp(t, 0.0, 1.0) * 255.0;
    const auto& r = fill_.ratios;
    // Moves to the last stop whose ratio lies below t. With ratios 0, 128, 255 and t = 191.25, i
    // stops at 1 and the blend factor is 63.25 / 127, about 0.5.
    std::size_t i = 0;
    while (i + 1 < r.size() && t > r[i + 1]) ++i;
    if (t <= r.front() || i + 1 >= r.size()) {
        const std::size_t k = t <= r.front() ? 0 : r.size() - 1;
        rgb = fill_.colors[k] & 0xFFFFFF;
        alpha = float(fill_.alphas[k]);
        return;
    }
    const double span = r[i + 1] - r[i];
    const double f = span > 0 ? (t - r[i]) / span : 0;
    rgb = lerpColor(fill_.colors[i], fill_.colors[i + 1], f);
    alpha = float(fill_.alphas[i] + (fill_.alphas[i + 1] - fill_.alphas[i]) * f);
}

void Graphics::addVertex(const gpu::Point& p, std::uint32_t rgb, float alpha) {
    gpu::Vertex v;
    v.x = float(p.x);
    v.y = float(p.y);
    v.color = rgb;
    v.alpha = alpha;
    vertices_.push_back(v);
}

// Appends one vertex per corner, coloured by colourAt, then triangles over them: a fan around the
// gradient's centre where that works, ear clipping otherwise. It works on a copy, since the
// outline may lose its repeated end point or be reversed.
void Graphics::fillPolygon(const std::vector<gpu::Point>& input) {
    std::vector<gpu::Point> poly = input;
    if (poly.size() >= 2 && poly.front() == poly.back()) poly.pop_back();
    if (poly.size() < 3) return;
    double area = 0;
    // The shoelace sum, twice the signed area: the unit square (0,0), (1,0), (1,1), (0,1) gives 2.
    // Zero means there is nothing to fill or that opposite lobes cancel out.
    for (std::size_t i = 0; i < poly.size(); ++i) area += cross({0, 0}, poly[i], poly[(i + 1) % poly.size()]);
    if (area == 0) return;
    // The tests below take positive turns as convex, so the other winding is reversed first.
    if (area < 0) std::reverse(poly.begin(), poly.end());

    // A radial gradient needs a vertex at its centre to show as rings.
    const bool radial = fill_.gradient && fill_.type == GradientType::Radial;
    // Corner k of poly becomes vertex base + k, so this has to be read before any vertex is added.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (const auto& p : poly) {
        std::uint32_t rgb;
        float a;
        colourAt(p, rgb, a);
        addVertex(p, rgb, a);
    }
    if (radial) {
        gpu::Point c{fill_.box.tx + fill_.box.width / 2, fill_.box.ty + fill_.box.height / 2};
        bool inside = false;
        // A convex outline holding the centre is fanned from it.
        bool convex = true;
        for (std::size_t i = 0; i < poly.size() && convex; ++i)
            convex = cross(poly[i], poly[(i + 1) % poly.size()], poly[(i + 2) % poly.size()]) >= 0;
        if (convex) {
            inside = true;
            // The centre must lie on the inner side of every edge or on it; otherwise the fan's
            // triangles would reach outside the outline. Such a shape is ear clipped and coloured
            // from its corners alone.
            for (std::size_t i = 0; i < poly.size() && inside; ++i)
                inside = cross(poly[i], poly[(i + 1) % poly.size()], c) >= 0;
        }
        if (inside) {
            std::uint32_t rgb;
            float a;
            colourAt(c, rgb, a);
            addVertex(c, rgb, a);
            const auto centre = static_cast<std::uint32_t>(vertices_.size() - 1);
            for (std::uint32_t i = 0; i < poly.size(); ++i) {
                indices_.push_back(centre);
                indices_.push_back(base + i);
                indices_.push_back(base + (i + 1) % static_cast<std::uint32_t>(poly.size()));
            }
            return;
        }
    }

    // Ear clipping of a simple polygon, counter-clockwise in y-down space
    // meaning positive cross products here.
    std::vector<std::uint32_t> idx(poly.size());
    // idx holds the corners not yet clipped, as positions in poly, so that removing one leaves the
    // vertices alone.
    for (std::uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::size_t guard = idx.size() * idx.size() + 8;
    while (idx.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const std::size_t ip = (i + idx.size() - 1) % idx.size(), in = (i + 1) % idx.size();
            const gpu::Point &a = poly[idx[ip]], &b = poly[idx[i]], &c = poly[idx[in]];
            // A straight or inward corner cannot be an ear.
            if (cross(a, b, c) <= 0) continue;
            bool ear = true;
            for (std::size_t j = 0; j < idx.size() && ear; ++j) {
                if (j == ip || j == i || j == in) continue;
                const gpu::Point& p = poly[idx[j]];
                // An outline that touches itself has several corners at one place. inTriangle
                // would count such a twin as inside and block a good ear.
                if (p == a || p == b || p == c) continue;
                ear = !inTriangle(p, a, b, c);
            }
            if (!ear) continue;
            indices_.insert(indices_.end(), {base + idx[ip], base + idx[i], base + idx[in]});
            // Erasing shifts the later positions, so the search starts over from the first corner.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        // A self-touching outline has no ear left: fan the rest.
        if (!clipped) break;
    }
    // After normal clipping three corners remain and this adds the last triangle; a rest of n
    // corners gives n - 2.
    for (std::size_t i = 1; i + 1 < idx.size(); ++i)
        indices_.insert(indices_.end(), {base + idx[0], base + idx[i], base + idx[i + 1]});
}

void Graphics::strokePolyline(const std::vector<gpu::Point>& pts, bool closed) {
    gpu::StrokeTriangles t;
    gpu::strokePath(pts, closed, line_.style, t);
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const float a = float(line_.alpha);
    for (const gpu::Point& p : t.points) addVertex(p, line_.color, a);
    // The stroker numbers its points from 0, so each index is shifted by the vertex count taken
    // before they were added.
    for (std::uint32_t i : t.indices) indices_.push_back(base + i);
}

// Taken from the finished triangles, so line widths are included, while a path still open does not
// count until it is flushed.
gpu::Rectangle Graphics::bounds() const {
    if (vertices_.empty()) return {};
    double x0 = vertices_[0].x, y0 = vertices_[0].y, x1 = x0, y1 = y0;
    for (const auto& v : vertices_) {
        x0 = std::min(x0, double(v.x));
        y0 = std::min(y0, double(v.y));
        x1 = std::max(x1, double(v.x));
        y1 = std::max(y1, double(v.y));
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Hits on lines count like hits on fills, and alpha is not looked at: a fill with alpha 0 still
// catches the point.
bool Graphics::containsPoint(const gpu::Point& p) const {
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const auto& a = vertices_[indices_[i]];
        const auto& b = vertices_[indices_[i + 1]];
        const auto& c = vertices_[indices_[i + 2]];
        if (inTriangle(p, {a.x, a.y}, {b.x, b.y}, {c.x, c.y})) return true;
    }
    return false;
}

void Graphics::rebuildMeshes() {
    // Comes before the dirty test because flushing an open path may itself set the flag.
    flushPath();
    if (meshesDirty_) {
        meshesDirty_ = false;
        meshes_.clear();
        silhouettes_.clear();
        // Split into meshes of whole triangles within the vertex limit.
        std::size_t i = 0;
        while (i < indices_.size()) {
            std::vector<gpu::Vertex> verts;
            std::vector<std::uint16_t> local;
            // Maps a shared vertex index to its place in this mesh, -1 while not copied. It starts
            // afresh per mesh, so a vertex used by two meshes is copied into both.
            std::vector<std::int64_t> remap(vertices_.size(), -1);
            // A triangle may bring three new vertices, so room for three is required: a mesh at
            // 4093 takes one more, a mesh at 4094 is closed.
            while (i + 2 < indices_.size() && verts.size() + 3 <= kMeshVertexLimit) {
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t g = indices_[i + k];
                    if (remap[g] < 0) {
                        remap[g] = static_cast<std::int64_t>(verts.size());
                        verts.push_back(vertices_[g]);
                    }
                    local.push_back(static_cast<std::uint16_t>(remap[g]));
                }
                i += 3;
            }
            // Fewer than three indices left would add nothing and keep the outer loop running
            // forever.
            if (local.empty()) break;
            meshes_.push_back(std::make_shared<gpu::Mesh>(std::move(verts), std::move(local)));
        }
    }
}

void Graphics::render(gpu::Painter& painter) {
    rebuildMeshes();
    for (const auto& m : meshes_) painter.batchMesh(*m);
}

void Graphics::renderSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha) {
    rebuildMeshes();
    // The recoloured copies are kept until colour or alpha changes. New geometry needs no test
    // here, as rebuildMeshes empties the list when it builds meshes.
    if (silhouettes_.empty() || color != silhouetteColor_ || alpha != silhouetteAlpha_) {
        silhouettes_.clear();
        silhouetteColor_ = color;
        silhouetteAlpha_ = alpha;
        for (const auto& m : meshes_) {
            std::vector<gpu::Vertex> verts = m->vertices();
            for (auto& v : verts) {
                v.color = color & 0xFFFFFF;
                // Multiplied, not replaced, so see-through parts stay fainter: 0.5 under an alpha
                // of 0.4 becomes 0.2.
                v.alpha = float(v.alpha * alpha);
            }
            silhouettes_.push_back(std::make_shared<gpu::Mesh>(std::move(verts), m->indices()));
        }
    }
    for (const auto& m : silhouettes_) painter.batchMesh(*m);
}

}  // namespace pf::classic
