#pragma once
// The vector drawing of a classic shape or sprite. Drawing calls are turned
// into triangles at once (fills by ear clipping, lines as quads with round
// joins) so that a frame only hands ready meshes to the GPU layer's painter.
// Lines are widened by the GPU layer's stroker (caps and joins as asked).
// Gradients colour the vertices, which suits the screens' two- and
// three-stop panel and button gradients; shapes that need a finer gradient
// are subdivided along their outline.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "platform/classic/GradientBox.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Stroke.h"
#include "platform/gpu/Vertex.h"

namespace pf::gpu {
class Mesh;
class Painter;
}  // namespace pf::gpu

namespace pf::classic {

class Graphics {
public:
    enum class GradientType { Linear, Radial };

    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void clear();
    void beginFill(std::uint32_t color, double alpha = 1);
    // Colours (24-bit), alphas (0..1) and ratios (0..255) go stop by stop;
    // lists of unequal length or without stops leave the shape unfilled.
    void beginGradientFill(GradientType type, std::vector<std::uint32_t> colors, std::vector<double> alphas,
                           std::vector<double> ratios, const GradientBox& box);
    void endFill();
    // A thickness of 0 draws hairlines (one pixel); a negative or NaN one
    // stops drawing lines.
    // Caps and joins as the GPU layer's strokes have them; the miter limit
    // counts half-thicknesses from the corner.
    void lineStyle(double thickness, std::uint32_t color = 0, double alpha = 1,
                   gpu::StrokeStyle::Caps caps = gpu::StrokeStyle::Caps::Round,
                   gpu::StrokeStyle::Joints joints = gpu::StrokeStyle::Joints::Round, double miterLimit = 3);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);

    void drawRect(double x, double y, double width, double height);
    // Corners are quarter ellipses of `ellipseWidth` × `ellipseHeight`
    // (height defaults to the width).
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = -1);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);

    // What was drawn, in the owner's space.
    gpu::Rectangle bounds() const;
    bool containsPoint(const gpu::Point& p) const;
    bool isEmpty() const { return vertices_.empty(); }
    int numTriangles() const { return static_cast<int>(indices_.size() / 3); }

    void render(gpu::Painter& painter);
    // Draws the shape in one colour (shadows and glows are made of it).
    void renderSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha);

private:
    struct Fill {
        bool active = false;
        bool gradient = false;
        GradientType type = GradientType::Linear;
        std::uint32_t color = 0;
        double alpha = 1;
        std::vector<std::uint32_t> colors;
        std::vector<double> alphas;
        std::vector<double> ratios;
        GradientBox box;
    };
    struct Line {
        bool active = false;
        gpu::StrokeStyle style;
        std::uint32_t color = 0;
        double alpha = 1;
    };

    // Closes the path that moveTo/lineTo built: filled if a fill is on.
    void flushPath();
    void fillPolygon(const std::vector<gpu::Point>& polygon);
    void strokePolyline(const std::vector<gpu::Point>& points, bool closed);
    void addClosedShape(const std::vector<gpu::Point>& outline);
    void colourAt(const gpu::Point& p, std::uint32_t& rgb, float& alpha) const;
    void addVertex(const gpu::Point& p, std::uint32_t rgb, float alpha);
    void changed();

    Fill fill_;
    Line line_;
    std::vector<gpu::Point> path_;
    std::vector<gpu::Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    void rebuildMeshes();

    std::vector<std::shared_ptr<gpu::Mesh>> meshes_;
    std::vector<std::shared_ptr<gpu::Mesh>> silhouettes_;
    std::uint32_t silhouetteColor_ = 0;
    double silhouetteAlpha_ = -1;
    bool meshesDirty_ = true;
};

}  // namespace pf::classic
