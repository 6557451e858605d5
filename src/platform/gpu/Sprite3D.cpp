// The 3D container: a turn about x and y, projected onto the plane.
#include "platform/gpu/Sprite3D.h"

#include <cmath>

#include "platform/gpu/Painter.h"

namespace pf::gpu {

Sprite3D::Sprite3D() = default;
Sprite3D::~Sprite3D() = default;

void Sprite3D::setRotationX(double radians) {
    rotationX_ = radians;
    setRequiresRedraw();
}

void Sprite3D::setRotationY(double radians) {
    rotationY_ = radians;
    setRequiresRedraw();
}

Matrix Sprite3D::projection() const {
    // (x, y, 0) turned by Rx then Ry, z dropped: x' = x cos ry + y sin rx sin ry,
    // y' = y cos rx; about the pivot.
    const double cx = std::cos(rotationX_), sx = std::sin(rotationX_);
    const double cy = std::cos(rotationY_), sy = std::sin(rotationY_);
    Matrix turn{cy, 0, sx * sy, cx, 0, 0};
    Matrix m = Matrix::translation(-pivotX(), -pivotY());
    m.concat(turn);
    m.concat(Matrix::translation(pivotX(), pivotY()));
    return m;
}

Rectangle Sprite3D::getBounds(const DisplayObject* targetSpace) const {
    Rectangle own = Sprite::getBounds(this);
    Matrix m = projection();
    m.concat(getTransformationMatrix(targetSpace));
    return m.transformRect(own);
}

void Sprite3D::render(Painter& painter) {
    if (rotationX_ == 0 && rotationY_ == 0) {
        Sprite::render(painter);
        return;
    }
    painter.pushState();
    Matrix m = projection();
    m.concat(painter.state().modelview);
    painter.setModelview(m);
    Sprite::render(painter);
    painter.popState();
}

bool Sprite3D::hasProperty(std::string_view name) const {
    return name == "rotationX" || name == "rotationY" || name == "rotationZ" || name == "scaleZ" ||
           Sprite::hasProperty(name);
}

pf::Value Sprite3D::getProperty(std::string_view name) const {
    if (name == "rotationX") return rotationX_;
    if (name == "rotationY") return rotationY_;
    if (name == "rotationZ") return rotationZ();
    if (name == "scaleZ") return scaleZ_;
    return Sprite::getProperty(name);
}

bool Sprite3D::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "rotationX") setRotationX(value.toNumber());
    else if (name == "rotationY") setRotationY(value.toNumber());
    else if (name == "rotationZ") setRotationZ(value.toNumber());
    else if (name == "scaleZ") setScaleZ(value.toNumber());
    else return Sprite::setProperty(name, value);
    return true;
}

}  // namespace pf::gpu
