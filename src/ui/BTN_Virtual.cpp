// Hit areas.
#include "ui/BTN_Virtual.h"

#include <cmath>
#include <cstdint>

#include "bundle/swf/SwfSprite.h"
#include "core/Config.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/DisplayObjectContainer.h"

namespace {

// Builds hit areas from value lists or display objects and tests points and other areas against
// them. The constructor first looks for an area in a sprite's metadata and otherwise reads the
// list according to the shape type. Coordinates are stored as ints, and lookLike then decides
// which fields checkIn and hitTest read. A compound area holds further BTN_Virtual objects and
// passes its point tests on to them.
std::size_t lengthOf(const pf::Value& arr) {
    auto a = arr.asArray();
    return a ? a->length() : 0;
}

// An index past the end, or a value that isn't an array, gives an empty value instead of failing.
pf::Value at(const pf::Value& arr, std::size_t i) {
    auto a = arr.asArray();
    return a && i < a->length() ? a->get(i) : pf::Value();
}

int intAt(const pf::Value& arr, std::size_t i) {
    const double v = at(arr, i).toNumber();
    // Truncates toward zero, so -3.7 becomes -3; NaN and infinity become 0, as converting them to
    // int is undefined.
    return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0;
}

int cut(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0; }

}  // namespace

BTN_Virtual::BTN_Virtual(unsigned type, const pf::Value& arr) : lookLike(type) {
    // Metadata takes priority over the requested type and can turn a rectangle request into a
    // circle.
    if (fromMetadata(arr)) return;
    switch (type) {
        case Rectangle: makeRectangle(arr); break;
        case Triangle: makeTriangle(arr); break;
        case Compound: makeCompound(arr); break;
        case Circle:
            _圆心x = intAt(arr, 0);
            _圆心y = intAt(arr, 1);
            _半径 = intAt(arr, 2);
            break;
        default: break;
    }
}

std::shared_ptr<BTN_Virtual> BTN_Virtual::fromObject(const std::shared_ptr<pf::gpu::DisplayObject>& object) {
    // The one-element list is what tells the constructor to measure an object rather than read
    // four numbers.
    return std::make_shared<BTN_Virtual>(Rectangle, pf::Value::array({pf::Value(object)}));
}

// Both x edges come first, then both y edges; this isn't x, y, width, height.
std::shared_ptr<BTN_Virtual> BTN_Virtual::rect(int x0, int x1, int y0, int y1) {
    return std::make_shared<BTN_Virtual>(Rectangle,
                                         pf::Value::array({pf::Value(x0), pf::Value(x1), pf::Value(y0), pf::Value(y1)}));
}

bool BTN_Virtual::fromMetadata(const pf::Value& arr) {
    if (lengthOf(arr) != 1) return false;
    auto sprite = at(arr, 0).asHost<SwfSprite>();
    if (!sprite || !sprite->metaData.isObject() || !sprite->metaData.has("鼠标区域")) return false;
    const pf::Value area = sprite->metaData["鼠标区域"];
    const double x = sprite->x(), y = sprite->y();
    if (area["形状"].toString() == "圆") {
        lookLike = Circle;
        const double r = area["半径"].toNumber();
        _半径 = cut(r);
        _圆心x = cut(r / 2 + x);
        _圆心y = cut(r / 2 + y);
    } else {
        // Metadata edges are relative to the sprite, and adding its position moves them into the
        // parent's space: x0 of 10 on a sprite at x 100 gives 110.
        startX = cut(area["x0"].toNumber() + x);
        endX = cut(area["x1"].toNumber() + x);
        startY = cut(area["y0"].toNumber() + y);
        endY = cut(area["y1"].toNumber() + y);
    }
    // The metadata is used up here, so another area made from the same sprite is measured from its
    // bounds.
    sprite->setMetaData(pf::Value::null());
    tar = sprite;
    return true;
}

void BTN_Virtual::makeRectangle(const pf::Value& arr) {
    if (lengthOf(arr) == 1) {
        auto object = at(arr, 0).asHost<pf::gpu::DisplayObject>();
        if (!object) return;
        tar = object;
        // Measured in the space of the object's current parent, so callers must reparent the
        // object first if they want the area in the new parent's space.
        const pf::gpu::Rectangle b = object->getBounds(object->parent());
        if (std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height)) {
            startX = cut(b.x);
            endX = cut(b.x + b.width);
            startY = cut(b.y);
            endY = cut(b.y + b.height);
        } else {
            // Without finite bounds the area shrinks to a small square at the object's position: x
            // 40 gives 40 to 41.
            startX = cut(object->x());
            endX = startX + 1;
            startY = cut(object->y());
            endY = startY + 1;
        }
    } else {
        startX = intAt(arr, 0);
        endX = intAt(arr, 1);
        startY = intAt(arr, 2);
        endY = intAt(arr, 3);
    }
    // Reversed edges are logged, not swapped, and checkIn then matches no point.
    if (startX > endX || startY > endY) Config::Log("正方形出错！");
}

void BTN_Virtual::makeTriangle(const pf::Value& arr) {
    pointArr1 = {intAt(arr, 0), intAt(arr, 1)};
    pointArr2 = {intAt(arr, 2), intAt(arr, 3)};
    pointArr3 = {intAt(arr, 4), intAt(arr, 5)};
    // Kept so that checkIn can compare against it without recomputing.
    area_ = triangleArea(pointArr1[0], pointArr1[1], pointArr2[0], pointArr2[1], pointArr3[0], pointArr3[1]);
}

void BTN_Virtual::makeCompound(const pf::Value& arr) {
    // Counts come from outside data: a count beyond the list reads no further.
    const std::size_t size = lengthOf(arr);
    // The list holds a count, that many rectangle lists, a second count, then that many triangle
    // lists. In [2, A, B, 1, T], A and B are read at 1 and 2, the second count at 3 and T at 4. If
    // the list ends early, the second count reads as 0.
    std::size_t i = 0;
    const int squares = intAt(arr, i++);
    for (int k = 0; k < squares && i < size; ++k)
        Arr_square.push_back(std::make_shared<BTN_Virtual>(Rectangle, at(arr, i++)));
    const int triangles = intAt(arr, i++);
    for (int k = 0; k < triangles && i < size; ++k)
        triangles_.push_back(std::make_shared<BTN_Virtual>(Triangle, at(arr, i++)));
}

double BTN_Virtual::triangleArea(double x1, double y1, double x2, double y2, double x3, double y3) {
    // The shoelace formula; abs makes the order of the corners irrelevant. Corners (0,0), (4,0),
    // (0,3) give 12 / 2 = 6. The double parameters keep the products from overflowing int.
    return std::abs(x1 * y2 + x2 * y3 + x3 * y1 - x2 * y1 - x3 * y2 - x1 * y3) / 2;
}

bool BTN_Virtual::checkIn(int x, int y) const {
    switch (lookLike) {
        // Both edges count as inside, so 0 to 10 covers eleven integer positions.
        case Rectangle: return startX <= x && x <= endX && startY <= y && y <= endY;
        case Triangle: {
            // A point inside splits the triangle into three parts that add up to its area. For
            // corners (0,0), (4,0), (0,3), the point (1,1) gives 2 + 2.5 + 1.5 = 6 and is inside;
            // (3,3) gives 6 + 4.5 + 4.5 = 15 and is outside.
            const double a = triangleArea(x, y, pointArr1[0], pointArr1[1], pointArr2[0], pointArr2[1]) +
                             triangleArea(x, y, pointArr2[0], pointArr2[1], pointArr3[0], pointArr3[1]) +
                             triangleArea(x, y, pointArr3[0], pointArr3[1], pointArr1[0], pointArr1[1]);
            // Exact comparison works for ordinary coordinates because integer corners give
            // multiples of one half, which a double holds exactly.
            return a == area_;
        }
        case Compound:
            for (const auto& s : Arr_square)
                if (s->checkIn(x, y)) return true;
            for (const auto& t : triangles_)
                if (t->checkIn(x, y)) return true;
            return false;
        case Circle: {
            // Widened first, since the difference of two ints may not fit in an int.
            const std::int64_t dx = std::int64_t{x} - _圆心x, dy = std::int64_t{y} - _圆心y;
            const auto d2 = static_cast<std::uint64_t>(dx * dx + dy * dy);
            // The distance is truncated before comparing, so radius 5 accepts offset (4,4), at
            // about 5.66, but not (6,0).
            return static_cast<std::int64_t>(std::trunc(std::sqrt(static_cast<double>(d2)))) <= _半径;
        }
        default: return false;
    }
}

bool BTN_Virtual::hitTest(const BTN_Virtual& other, int dx, int dy) const {
    if (lookLike == Rectangle) {
        switch (other.lookLike) {
            case Rectangle:
                // other is shifted by (dx, dy) before the test, and areas that merely share an
                // edge count as a hit.
                return other.startX + dx <= endX && other.endY + dy >= startY && other.endX + dx >= startX &&
                       other.startY + dy <= endY;
            case Triangle:
                // A triangle hits when at least one of its shifted corners lies in this rectangle.
                return checkIn(other.pointArr1[0] + dx, other.pointArr1[1] + dy) ||
                       checkIn(other.pointArr2[0] + dx, other.pointArr2[1] + dy) ||
                       checkIn(other.pointArr3[0] + dx, other.pointArr3[1] + dy);
            case Compound:
                for (const auto& s : other.Arr_square)
                    if (hitTest(*s, dx, dy)) return true;
                return false;
            case Circle: {
                const int cx = other._圆心x + dx, cy = other._圆心y + dy, r = other._半径;
                // Tests the centre against the rectangle widened by the radius on each side: for 0
                // to 10 and radius 3, a centre at x 13 passes and 14 doesn't.
                return startX - r <= cx && cx <= endX + r && startY - r <= cy && cy <= endY + r;
            }
            default: return false;
        }
    }
    // Swapping the roles reverses the offset: moving other by 5 is the same as moving this by -5.
    // Other pairings without a rectangle on the left report no hit.
    if (lookLike == Triangle && other.lookLike == Rectangle) return other.hitTest(*this, -dx, -dy);
    return false;
}

bool BTN_Virtual::hasProperty(std::string_view name) const {
    for (std::string_view n : {"lookLike", "tar", "startX", "endX", "startY", "endY", "_圆心x", "_圆心y", "_半径"})
        if (name == n) return true;
    return false;
}

pf::Value BTN_Virtual::getProperty(std::string_view name) const {
    if (name == "lookLike") return pf::Value(lookLike);
    if (name == "tar") return tar ? pf::Value(tar) : pf::Value::null();
    if (name == "startX") return pf::Value(startX);
    if (name == "endX") return pf::Value(endX);
    if (name == "startY") return pf::Value(startY);
    if (name == "endY") return pf::Value(endY);
    if (name == "_圆心x") return pf::Value(_圆心x);
    if (name == "_圆心y") return pf::Value(_圆心y);
    if (name == "_半径") return pf::Value(_半径);
    return pf::Value();
}

pf::Value BTN_Virtual::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "checkIn") return pf::Value(checkIn(arg(0).toInt32(), arg(1).toInt32()));
    if (name == "hitTest") {
        auto other = arg(0).asHost<BTN_Virtual>();
        // An argument that isn't a BTN_Virtual gives false; the check must come before the
        // dereference.
        return pf::Value(other && hitTest(*other, arg(1).toInt32(), arg(2).toInt32()));
    }
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
