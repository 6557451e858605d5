#pragma once
// A vector shape: a mesh drawn through a small drawing interface of fills
// and lines. moveTo starts a path and lineTo, curveTo (quadratic) and
// cubicCurveTo extend it; curves are cut into short lines. A path ends at the
// next moveTo, lineStyle, beginFill, endFill or at the first draw:
// - with a fill on, it is closed and triangulated by ear clipping, so
//   concave outlines fill right; contours are filled one by one (a contour
//   inside another is drawn over it, not cut out of it);
// - with a line style on, it is stroked (Stroke.h) above its fill; a path
//   that ends where it began is joined there instead of capped.
// The triangles are made once when the path ends, not per frame.
#include <cstdint>
#include <vector>

#include "platform/gpu/Mesh.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Stroke.h"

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
    // Lines from now on: thickness in points (0: one point; negative or
    // NaN: no lines), 24-bit colour, alpha, caps and joins.
    void lineStyle(double thickness, std::uint32_t color = 0, double alpha = 1,
                   StrokeStyle::Caps caps = StrokeStyle::Caps::Round,
                   StrokeStyle::Joints joints = StrokeStyle::Joints::Round, double miterLimit = 3);
    // Forgets every fill drawn.
    void clear();

    // Contours drawn so far that made at least one triangle.
    int numFilledContours() const { return filledContours_; }
    // Paths stroked so far.
    int numStrokes() const { return strokes_; }

    void render(Painter& painter) override;

    std::string_view className() const override { return "Shape"; }

private:
    // Ends the open path: filled, stroked, then forgotten.
    void endPath();
    void addTriangles(const std::vector<Point>& points, const std::vector<std::uint32_t>& indices,
                      std::uint32_t color, float alpha);

    bool filling_ = false;
    std::uint32_t color_ = 0;
    float alpha_ = 1;
    bool stroking_ = false;
    StrokeStyle stroke_;
    std::uint32_t lineColor_ = 0;
    float lineAlpha_ = 1;
    std::vector<Point> path_;
    Point pen_{};
    int filledContours_ = 0;
    int strokes_ = 0;
};

}  // namespace pf::gpu
