#pragma once
// A container that turns its children about the x and y axes besides the
// plane's own rotation: rotationX tilts them about the horizontal line
// through the pivot, rotationY about the vertical one. The picture is the
// parallel projection of the turned plane onto the screen (no perspective),
// so a turn of a quarter shows the children edge-on. rotationZ is the
// container's plane rotation; scaleZ has no effect on a flat picture and is
// kept for callers that read it.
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

    // The turn about x and y in the container's own space, before its plane
    // transformation.
    Matrix projection() const;

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    void render(Painter& painter) override;

    std::string_view className() const override { return "Sprite3D"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    double rotationX_ = 0;
    double rotationY_ = 0;
    double scaleZ_ = 1;
};

}  // namespace pf::gpu
