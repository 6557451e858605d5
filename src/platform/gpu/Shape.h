#pragma once
// A vector shape: a mesh drawn through a small drawing interface of fills
// and paths. Between beginFill and endFill, moveTo starts a contour and
// lineTo, curveTo (quadratic) and cubicCurveTo extend it; curves are cut
// into short lines. endFill (or the next beginFill) closes every contour of
// the fill and triangulates it by ear clipping, so concave outlines fill
// right; contours are filled one by one (a contour inside another is drawn
// over it, not cut out of it).
#include <cstdint>
#include <vector>

#include "platform/gpu/Mesh.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {

class Shape : public Mesh {
public:
    Shape();
    ~Shape() override;

    // Ends a pending fill first. The colour is 24-bit RGB.
    void beginFill(std::uint32_t color, double alpha = 1);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double anchorX, double anchorY);
    void endFill();
    // Forgets every fill drawn.
    void clear();

    // Contours drawn so far that made at least one triangle.
    int numFilledContours() const { return filledContours_; }

    std::string_view className() const override { return "Shape"; }

private:
    void closeContour();

    bool filling_ = false;
    std::uint32_t color_ = 0;
    float alpha_ = 1;
    std::vector<std::vector<Point>> contours_;
    Point pen_{};
    int filledContours_ = 0;
};

}  // namespace pf::gpu
