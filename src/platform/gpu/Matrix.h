#pragma once
// A 2D affine transformation in the display list convention:
//
//     | a  c  tx |
//     | b  d  ty |
//
// so that a point maps to (a·x + c·y + tx, b·x + d·y + ty). `concat(m)`
// appends m: the result first applies this matrix, then m, which is how a
// child's matrix is followed by its parent's on the way to the stage.
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {

struct Matrix {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    static Matrix identity() { return Matrix{}; }
    static Matrix translation(double x, double y) { return Matrix{1, 0, 0, 1, x, y}; }

    void setIdentity() { *this = Matrix{}; }
    // this := this followed by m.
    void concat(const Matrix& m);
    // this := m followed by this.
    void prepend(const Matrix& m);
    void translate(double dx, double dy) {
        tx += dx;
        ty += dy;
    }
    void scale(double sx, double sy);
    void rotate(double radians);
    // False (and the matrix unchanged) when it cannot be inverted.
    bool invert();
    Matrix inverted() const;

    Point transformPoint(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    Point transformPoint(const Point& p) const { return transformPoint(p.x, p.y); }
    // The bounds of a rectangle's four transformed corners.
    Rectangle transformRect(const Rectangle& r) const;

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace pf::gpu
