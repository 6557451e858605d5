// The static hit tests of KHitCheck.
#include "engine/media/KHitCheck.h"

#include <algorithm>
#include <cmath>

#include "platform/dyn/Host.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/DisplayObjectContainer.h"

namespace {

// The rasterised drawing kept on an area record under "bd".
class AreaBitmap : public pf::Host {
public:
    explicit AreaBitmap(std::shared_ptr<pf::gpu::BitmapData> bitmap) : bitmap(std::move(bitmap)) {}
    std::string_view className() const override { return "BitmapData"; }
    std::shared_ptr<pf::gpu::BitmapData> bitmap;  // null: the drawing has no area
};

}  // namespace

// Sized-box test. With a negative width no ordinary x can pass both comparisons, so the box is
// never hit.
bool KHitCheck::checkHitPoint(double x, double y, double w, double h, const Point& point) {
    // Exclusions, so a NaN coordinate excludes nothing.
    if (point.x < x || point.x > x + w) return false;
    if (point.y < y || point.y > y + h) return false;
    return true;
}

// The corner-box counterpart of checkHitPoint, with the same treatment of edges and NaN.
bool KHitCheck::checkHitPoint2(double x, double y, double x2, double y2, double cx, double cy) {
    if (cx < x || cx > x2) return false;
    if (cy < y || cy > y2) return false;
    return true;
}

// Spans 0..10 and 10..20 only touch and give false. The order of the arguments matters for an
// empty span on an equal start: 5..5 against 5..8 gives true, but 5..8 against 5..5 gives false.
bool KHitCheck::checkIsHitX(double x1, double x12, double x2, double x22) {
    // Only the later box's start and the earlier box's end decide; on equal
    // starts the second box counts as the earlier one.
    return x1 < x2 ? x12 > x2 : x22 > x1;
}

bool KHitCheck::checkIsHit(double x1, double y1, double x12, double y12, double x2, double y2, double x22,
                           double y22) {
    return checkIsHitX(x1, x12, x2, x22) && checkIsHitX(y1, y12, y2, y22);
}

bool KHitCheck::checkIsHit2(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                            double h2) {
    return checkIsHit(x1, y1, x1 + w1, y1 + h1, x2, y2, x2 + w2, y2 + h2);
}

// Strict on both sides, so unlike the point tests a value on either end is outside.
bool KHitCheck::checkHitX(double x1, double x2, double x) { return x > x1 && x < x2; }

double KHitCheck::crossX(double x1, double x12, double x2, double x22, double x2w, double x1w) {
    if (x1 < x2) {
        const double h2 = std::isnan(x2w) ? (pf::toInt32(x22 - x2) >> 1) : x2w;
        return x1 < x2 + h2 ? -(x12 - x2) : x22 - x1;
    }
    const double h1 = std::isnan(x1w) ? (pf::toInt32(x12 - x1) >> 1) : x1w;
    return x2 < x1 + h1 ? x22 - x1 : -(x12 - x2);
}

// The centre of the overlap: x spans 0..10 and 6..20 share 6..10 and give 8. For spans that do not
// meet it is the middle of the gap, so 0..4 and 10..20 give 7. Callers that need a real overlap
// must test for it first.
KHitCheck::Point KHitCheck::crossPoint(double x1, double y1, double x12, double y12, double x2, double y2,
                                       double x22, double y22) {
    const double sx = std::max(x1, x2);
    const double ex = std::min(x12, x22);
    const double sy = std::max(y1, y2);
    const double ey = std::min(y12, y22);
    return Point{sx + (ex - sx) * 0.5, sy + (ey - sy) * 0.5};
}

std::optional<KHitCheck::Box> KHitCheck::getDisplayAreaObject(const pf::gpu::DisplayObject* display, double s) {
    if (display == nullptr || display->stage() == nullptr) return std::nullopt;
    const pf::gpu::DisplayObject* parent = display->parent();
    pf::gpu::Rectangle r = display->getBounds(parent);
    if (s != 1) {
        const double w = r.width * s;
        const double h = r.height * s;
        // Moves the corner by half the growth so the centre stays put. A width of 100 at x = 20
        // with s = 1.5 becomes 150 at x = -5.
        r.x -= (w - r.width) / 2;
        r.y -= (h - r.height) / 2;
        r.width = w;
        r.height = h;
    }
    // Without a parent there is no space to convert from, so the bounds are used directly.
    if (parent == nullptr) return Box{r.x, r.y, r.x + r.width, r.y + r.height};
    // Every corner goes to the stage and the box is the one holding them, so
    // that a rotated or mirrored parent still gives an ordered box that a
    // point can fall in.
    const Point corners[] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height},
                             {r.x + r.width, r.y + r.height}};
    // Starts inside out, so the first corner replaces all four values.
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Point& c : corners) {
        const Point g = parent->localToGlobal(c);
        box.x = std::min(box.x, g.x);
        box.y = std::min(box.y, g.y);
        box.x2 = std::max(box.x2, g.x);
        box.y2 = std::max(box.y2, g.y);
    }
    return box;
}

bool KHitCheck::checkHitDisplay(const pf::gpu::DisplayObject* display, double x, double y, double s) {
    return checkHitDisplayObj(getDisplayAreaObject(display, s), x, y);
}

// An empty box, as getDisplayAreaObject returns off the stage, is a miss.
bool KHitCheck::checkHitDisplayObj(const std::optional<Box>& box, double x, double y) {
    if (!box) return false;
    return checkHitPoint2(box->x, box->y, box->x2, box->y2, x, y);
}

bool KHitCheck::checkHitDisplayLocal(const pf::gpu::DisplayObject* display, double x, double y) {
    if (display == nullptr) return false;
    const double left = display->x() - display->pivotX() * display->scaleX();
    const double top = display->y() - display->pivotY() * display->scaleY();
    return checkHitPoint2(left, top, left + display->width(), top + display->height(), x, y);
}

bool KHitCheck::checkHitPointObject(const pf::Value& area, const Point& point) {
    const double x = area["x"].toNumber();
    const double y = area["y"].toNumber();
    const double w = area["w"].toNumber();
    const double h = area["h"].toNumber();
    const pf::Value igd = area["igd"];
    if (igd.isUndefined() || igd.isNull()) return checkHitPoint(x, y, w, h, point);
    // The cheap box test comes first, so a drawing is rasterised only once a point falls inside
    // its box.
    if (!checkHitPoint(x, y, w, h, point)) return false;
    std::shared_ptr<AreaBitmap> cached = area["bd"].asHost<AreaBitmap>();
    if (!cached) {
        const pf::Value scale = area["i_s"];
        cached = std::make_shared<AreaBitmap>(rasterizeDrawing(igd, scale.isNumber() ? scale.toNumber() : 1));
        // Stored even when the bitmap inside is null, so an empty drawing is not rasterised on
        // every test. While "bd" stands, later changes to igd or i_s have no effect on the result.
        area.set("bd", pf::Value(cached));
    }
    // A drawing with no area has no pixel to hit.
    if (!cached->bitmap) return false;
    // The box's corner corresponds to pixel (0, 0), and fractions are cut off: a point at 12.7 in
    // a box at x = 10 reads column 2. Uncovered pixels are fully zero, so any other value is a
    // hit.
    return cached->bitmap->getPixel32(pf::toInt32(point.x - x), pf::toInt32(point.y - y)) != 0;
}
