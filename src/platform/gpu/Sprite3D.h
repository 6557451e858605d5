#pragma once
// A container that turns its children about the x and y axes besides the
// plane's own rotation: rotationX tilts them about the horizontal line
// through the pivot, rotationY about the vertical one. The turned plane is
// seen in perspective: a viewer stands in front of the stage, at the
// distance where the stage's width fills the field of view, opposite the
// projection centre (a stage point, by default the stage's middle); what
// turns away from the viewer shrinks towards that centre, what turns
// towards it grows. rotationZ is the container's plane rotation; scaleZ has
// no effect on a flat picture and is kept for callers that read it.
//
// While turned, the children are drawn into a texture of their own, which
// then shows through a grid of projected points (fine enough that the
// picture bends as a perspective does); unturned, they draw as in a sprite.
#include <memory>
#include <optional>

#include "platform/gpu/Sprite.h"

namespace pf::gpu {

class Sprite3D : public Sprite {
public:
    Sprite3D();
    ~Sprite3D() override;

    double rotationX() const { return rotationX_; }
    double rotationY() const { return rotationY_; }
    double rotationZ() const { return rotation(); }
    double scaleZ() const { return scaleZ_; }
    void setRotationX(double radians);
    void setRotationY(double radians);
    void setRotationZ(double radians) { setRotation(radians); }
    void setScaleZ(double v) { scaleZ_ = v; }

    // The field of view across the stage's width, in radians (default 1).
    double fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(double radians);
    // The projection centre in stage points; unset: the stage's middle.
    std::optional<Point> projectionCenter() const { return projectionCenter_; }
    void setProjectionCenter(std::optional<Point> centre);

    // Where a point of the container's own space shows, still in its own
    // space (before its plane transformation): turned and projected.
    Point project(const Point& local) const;

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    void render(Painter& painter) override;

    std::string_view className() const override { return "Sprite3D"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    bool turned() const { return rotationX_ != 0 || rotationY_ != 0; }

    double rotationX_ = 0;
    double rotationY_ = 0;
    double scaleZ_ = 1;
    double fieldOfView_ = 1;
    std::optional<Point> projectionCenter_;
    // The children's picture while turned, and the grid that shows it.
    std::shared_ptr<class ConcreteTexture> picture_;
    std::shared_ptr<class Mesh> grid_;
};

}  // namespace pf::gpu
