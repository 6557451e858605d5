// Affine matrix arithmetic.
#include "platform/gpu/Matrix.h"

#include <algorithm>
#include <cmath>

namespace pf::gpu {

// Combines, inverts and applies affine matrices, changing them in place. concat carries the
// composition: prepend swaps its roles, and rotate feeds it a pure rotation. Scaling and rotation
// therefore act after what the matrix already does, its translation included.
void Matrix::concat(const Matrix& m) {
    const Matrix t = *this;
    a = m.a * t.a + m.c * t.b;
    b = m.b * t.a + m.d * t.b;
    c = m.a * t.c + m.c * t.d;
    d = m.b * t.c + m.d * t.d;
    tx = m.a * t.tx + m.c * t.ty + m.tx;
    ty = m.b * t.tx + m.d * t.ty + m.ty;
}

void Matrix::prepend(const Matrix& m) {
    Matrix r = m;
    r.concat(*this);
    *this = r;
}

void Matrix::scale(double sx, double sy) {
    a *= sx;
    c *= sx;
    // A translation by 10 followed by a scale of 2 leaves tx at 20.
    tx *= sx;
    b *= sy;
    d *= sy;
    ty *= sy;
}

void Matrix::rotate(double radians) {
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    concat(Matrix{cs, sn, -sn, cs, 0, 0});
}

bool Matrix::invert() {
    const double det = a * d - b * c;
    if (det == 0.0 || !std::isfinite(det)) return false;
    // Each line below needs the old values.
    const Matrix t = *this;
    a = t.d / det;
    b = -t.b / det;
    c = -t.c / det;
    d = t.a / det;
    // With a and d 2 and tx 10, det is 4 and the new tx is -5, so 3 maps to 16 and back to 3.
    tx = (t.c * t.ty - t.d * t.tx) / det;
    ty = (t.b * t.tx - t.a * t.ty) / det;
    return true;
}

Matrix Matrix::inverted() const {
    Matrix m = *this;
    // A matrix without an inverse yields all zeros, which sends every point to the origin.
    if (!m.invert()) return Matrix{0, 0, 0, 0, 0, 0};
    return m;
}

Rectangle Matrix::transformRect(const Rectangle& r) const {
    const Point p[4] = {transformPoint(r.x, r.y), transformPoint(r.right(), r.y), transformPoint(r.x, r.bottom()),
                        transformPoint(r.right(), r.bottom())};
    // Under {0, 1, -1, 0, 0, 0} a 10 by 20 rectangle at the origin becomes x -20, y 0, 20 by 10.
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rectangle{minX, minY, maxX - minX, maxY - minY};
}

}  // namespace pf::gpu
