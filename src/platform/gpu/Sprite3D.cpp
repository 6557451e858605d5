// The 3D container: a turn about x and y, projected onto the plane.
#include "platform/gpu/Sprite3D.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Stage.h"

namespace pf::gpu {

// Shows its children tilted, in two passes: Sprite::render paints them flat into picture_, then a
// mesh textured with that picture is placed by project, corner by corner. getBounds goes through
// the same project, so bounds follow the drawn shape. With both angles at zero, render and
// getBounds hand over to Sprite and no texture is needed. The angle, view and centre setters ask
// for a redraw, and the property methods go through the setters.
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

void Sprite3D::setFieldOfView(double radians) {
    // Out-of-range values and NaN are ignored and the old angle stays. The limits keep the tangent
    // of half the angle in project away from zero and from its pole at a quarter turn.
    if (!(radians > 0.01 && radians < 3.13)) return;
    fieldOfView_ = radians;
    setRequiresRedraw();
}

void Sprite3D::setProjectionCenter(std::optional<Point> centre) {
    projectionCenter_ = centre;
    setRequiresRedraw();
}

Point Sprite3D::project(const Point& local) const {
    // (x, y, 0) about the pivot, turned by rotationX then rotationY; z grows
    // away from the viewer.
    const double cx = std::cos(rotationX_), sx = std::sin(rotationX_);
    const double cy = std::cos(rotationY_), sy = std::sin(rotationY_);
    const double x = local.x - pivotX(), y = local.y - pivotY();
    // For a quarter turn about y with the pivot at 0, the point (10, 0) gets X = 0 and Z = -10:
    // the right edge swings towards the viewer.
    const double X = x * cy + y * sx * sy + pivotX();
    const double Y = y * cx + pivotY();
    const double Z = -x * sy + y * sx * cy;
    // The viewer in the container's own units: the stage's distance and
    // centre taken through the container's transformation to the stage.
    const Stage* st = stage();
    const double stageWidth = st ? st->stageWidth() : 1280;
    const double stageHeight = st ? st->stageHeight() : 720;
    const Matrix toStage = getTransformationMatrix(nullptr);
    // The mean scale from container to stage, from the area a unit square covers: a scale of 2 on
    // both axes gives √4 = 2.
    const double unit = std::sqrt(std::abs(toStage.a * toStage.d - toStage.b * toStage.c));
    // A container scaled to nothing has no usable inverse, so the point is turned but gets no
    // perspective. NaN ends up here too.
    if (!(unit > 1e-9)) return {X, Y};
    // For a width of 1280 and a field of view of 1, 640 / tan(0.5) is about 1171 stage points;
    // with a unit of 2 that is about 586 of the container's own.
    const double focal = stageWidth / 2 / std::tan(fieldOfView_ / 2) / unit;
    const Point centreOnStage = projectionCenter_ ? *projectionCenter_ : Point{stageWidth / 2, stageHeight / 2};
    const Point c = toStage.inverted().transformPoint(centreOnStage.x, centreOnStage.y);
    // Behind the viewer nothing can show: held just in front of it.
    const double k = focal / std::max(focal + Z, focal * 0.01);
    // Points with Z = 0 have k = 1 and stay put; at Z = focal, k is 0.5 and they move halfway to
    // the centre. The floor above holds k to 100 at most.
    return {c.x + (X - c.x) * k, c.y + (Y - c.y) * k};
}

Rectangle Sprite3D::getBounds(const DisplayObject* targetSpace) const {
    // Measured in the container's own space because project works there; the step to the target
    // space comes after the projection.
    Rectangle own = Sprite::getBounds(this);
    if (!turned() || own.isEmpty()) return Sprite::getBounds(targetSpace);
    const Matrix m = getTransformationMatrix(targetSpace);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Point& corner : {Point{own.x, own.y}, Point{own.right(), own.y}, Point{own.x, own.bottom()},
                                Point{own.right(), own.bottom()}}) {
        const Point p = project(corner);
        const Point q = m.transformPoint(p.x, p.y);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    return Rectangle{x0, y0, x1 - x0, y1 - y0};
}

void Sprite3D::render(Painter& painter) {
    if (!turned()) {
        Sprite::render(painter);
        return;
    }
    RenderContext* ctx = RenderContext::current();
    const Rectangle own = Sprite::getBounds(this);
    // Empty bounds must stop here, since the width and height divide the texture limit below.
    if (ctx == nullptr || own.isEmpty()) return;
    // The picture at the pixels the plane takes on the target, unturned.
    const Matrix& mv = painter.state().modelview;
    const double perPoint =
        std::max(0.01, painter.targetPixelScale() * std::sqrt(std::abs(mv.a * mv.d - mv.b * mv.c)));
    const double limit = ctx->maxTextureSize();
    // Big contents lose sharpness rather than exceed the texture limit: 4000 points at 2 pixels
    // per point with a limit of 4096 are drawn at 1.024.
    const double scale = std::min({perPoint, limit / own.width, limit / own.height});
    const int w = std::max(1, static_cast<int>(std::ceil(own.width * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(own.height * scale)));
    // The texture is kept between draws while its size and scale still fit; a name of 0 is no
    // texture in OpenGL, so that also calls for a new one.
    if (!picture_ || picture_->pixelWidth() != w || picture_->pixelHeight() != h || picture_->scale() != scale ||
        picture_->glName() == 0)
        picture_ = std::make_shared<ConcreteTexture>(w, h, scale, false, true);
    // Sizes were rounded up to whole pixels, so the area is taken back from them: 100.5 points at
    // scale 1 need 101 pixels and cover 101 points. This keeps the picture from being stretched.
    const Rectangle area{own.x, own.y, w / scale, h / scale};
    if (!painter.pushRenderTarget(*picture_, area)) return;
    painter.clear(0, 0);
    painter.pushState();
    // The picture starts from a neutral state because the container's own transformation and alpha
    // apply when the grid is drawn; kept here, they would count twice.
    painter.setModelview(Matrix{});
    painter.setAlpha(1);
    painter.setBlendMode("normal");
    Sprite::render(painter);
    painter.popState();
    painter.popRenderTarget();

    // The grid: kGrid × kGrid cells, each corner projected.
    constexpr int kGrid = 16;
    std::vector<Vertex> verts;
    std::vector<std::uint16_t> indices;
    for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i) {
            // The same fractions serve as texture coordinates and as the place within the area,
            // which ties each grid corner to its spot in the picture.
            const double u = double(i) / kGrid, v = double(j) / kGrid;
            const Point p = project({area.x + u * area.width, area.y + v * area.height});
            Vertex vx;
            vx.x = float(p.x);
            vx.y = float(p.y);
            vx.u = float(u);
            vx.v = float(v);
            verts.push_back(vx);
        }
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // Corners a and b lie on one row, c and d below them. A row has 17 vertices, so the
            // cell at i = 0, j = 1 has a = 17, b = 18, c = 34 and d = 35.
            const auto a = static_cast<std::uint16_t>(j * (kGrid + 1) + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + kGrid + 1);
            const auto d = static_cast<std::uint16_t>(c + 1);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    grid_ = std::make_shared<Mesh>(std::move(verts), std::move(indices));
    grid_->setTexture(picture_);
    // The picture holds premultiplied colours already blended "normal".
    painter.batchMesh(*grid_);
    painter.finishBatch();
}

// The names here, in getProperty and in setProperty must stay in step; a new property goes into
// all three.
bool Sprite3D::hasProperty(std::string_view name) const {
    return name == "rotationX" || name == "rotationY" || name == "rotationZ" || name == "scaleZ" ||
           name == "fieldOfView" ||
           Sprite::hasProperty(name);
}

pf::Value Sprite3D::getProperty(std::string_view name) const {
    if (name == "rotationX") return rotationX_;
    if (name == "rotationY") return rotationY_;
    if (name == "rotationZ") return rotationZ();
    if (name == "scaleZ") return scaleZ_;
    if (name == "fieldOfView") return fieldOfView_;
    return Sprite::getProperty(name);
}

bool Sprite3D::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "rotationX") setRotationX(value.toNumber());
    else if (name == "rotationY") setRotationY(value.toNumber());
    else if (name == "rotationZ") setRotationZ(value.toNumber());
    else if (name == "scaleZ") setScaleZ(value.toNumber());
    else if (name == "fieldOfView") setFieldOfView(value.toNumber());
    else return Sprite::setProperty(name, value);
    // True means the name is known, not that the value was taken: setFieldOfView may ignore it.
    return true;
}

}  // namespace pf::gpu
