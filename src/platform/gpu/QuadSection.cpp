// The pie-slice mesh of radial progress.
#include "platform/gpu/QuadSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gpu/Texture.h"

namespace pf::gpu {

// Shows part of a rectangle as a triangle fan around its centre, built anew from the size, ratio
// and colour whenever the ratio changes. The constructors and setRatio go through rebuild, which
// clears the vertices and indices and fills them again; a slice that is too small or a side of
// zero leaves both empty. Bounds use the stored size and so do not depend on the fan.
QuadSection::QuadSection(std::shared_ptr<Texture> texture) : Mesh({}, {}) {
    width_ = texture ? texture->width() : 0;
    height_ = texture ? texture->height() : 0;
    setTexture(std::move(texture));
    rebuild();
}

QuadSection::QuadSection(double width, double height, std::uint32_t color) : Mesh({}, {}), width_(width),
                                                                                 height_(height), rgb_(color) {
    rebuild();
}

void QuadSection::setColor(std::uint32_t rgb) {
    // Kept here as well as in the mesh, because rebuild makes new vertices and colours them from
    // rgb_.
    rgb_ = rgb;
    Mesh::setColor(rgb);
}

void QuadSection::setRatio(double r) {
    // NaN is replaced first, since clamp would let it through.
    r = std::clamp(std::isnan(r) ? 0.0 : r, 0.0, 1.0);
    if (r == ratio_) return;
    ratio_ = r;
    rebuild();
}

Rectangle QuadSection::getBounds(const DisplayObject* targetSpace) const {
    // The whole rectangle, whatever the slice: layout does not jump while it fills.
    const Matrix m = getTransformationMatrix(targetSpace);
    Rectangle out;
    bool first = true;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {width_, 0.0}, {0.0, height_}, {width_, height_}}) {
        const Point p = m.transformPoint(x, y);
        const Rectangle r{p.x, p.y, 0, 0};
        // The first corner replaces the default rectangle; a union with it would pull the point
        // (0, 0) into the bounds.
        out = first ? r : out.unionWith(r);
        first = false;
    }
    return out;
}

void QuadSection::rebuild() {
    const std::uint32_t rgb = rgb_;
    const float alpha = 1.0f;
    auto& v = mutableVertices();
    auto& idx = mutableIndices();
    v.clear();
    idx.clear();
    const double hw = width_ / 2, hh = height_ / 2;
    auto add = [&](double x, double y) {
        Vertex p;
        p.x = float(x);
        p.y = float(y);
        p.u = width_ > 0 ? float(x / width_) : 0;
        p.v = height_ > 0 ? float(y / height_) : 0;
        p.color = rgb;
        p.alpha = alpha;
        v.push_back(p);
    };
    if (ratio_ >= kMinRatio && width_ > 0 && height_ > 0) {
        const double pi = std::numbers::pi;
        const double start = -pi / 2, end = (2 * ratio_ - 0.5) * pi;
        add(hw, hh);
        add(hw, 0);
        // Corners in sweep order: top right, bottom right, bottom left, top left.
        const std::pair<double, double> corners[] = {{width_, 0}, {width_, height_}, {0, height_}, {0, 0}};
        for (const auto& [cx, cy] : corners) {
            // Angles are lifted above the start, so they grow along the sweep: in a square the top
            // left corner comes as -3π/4 and becomes 5π/4.
            double a = std::atan2(cy - hh, cx - hw);
            while (a <= start) a += 2 * pi;
            if (a < end) add(cx, cy);
        }
        const double c = std::cos(end), s = std::sin(end);
        // Distance from the centre to the border along the moving edge: the nearer of the vertical
        // and horizontal sides. At ratio 0.25 the end angle is 0, so t is hw and the last point is
        // the middle of the right side.
        const double t = std::min(std::abs(c) > 1e-12 ? hw / std::abs(c) : 1e300,
                                  std::abs(s) > 1e-12 ? hh / std::abs(s) : 1e300);
        add(hw + c * t, hh + s * t);
        for (std::size_t k = 1; k + 1 < v.size(); ++k) {
            idx.push_back(0);
            idx.push_back(std::uint16_t(k));
            idx.push_back(std::uint16_t(k + 1));
        }
    }
    vertexDataChanged();
}

}  // namespace pf::gpu
