// Tool_Function: colour channels, clamping, and point geometry on screen
// coordinates (y grows downward; directions are degrees clockwise from up).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/tools/GpuDisplayHooks.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"

namespace {

struct Xy {
    double x;
    double y;
};

Xy xyOf(const pf::Value& p) { return {p.get("x").toNumber(), p.get("y").toNumber()}; }

pf::Value plainPoint(double x, double y) { return pf::Value::object({{"x", pf::Value(x)}, {"y", pf::Value(y)}}); }

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

std::uint32_t channel(double v) { return pf::toUint32(v); }

// A polygon's points: a list of points, or (when its first element is a
// number) a flat list of x, y numbers.
std::vector<Xy> pointsOf(const pf::Value& polygon) {
    std::vector<Xy> out;
    auto a = polygon.asArray();
    if (!a) return out;
    const auto& items = a->items();
    if (!items.empty() && items.front().isNumber()) {
        for (std::size_t i = 0; i + 1 < items.size(); i += 2) out.push_back({items[i].toNumber(), items[i + 1].toNumber()});
        return out;
    }
    for (const auto& item : items) out.push_back(xyOf(item));
    return out;
}

bool pointInPolygon(const std::vector<Xy>& poly, Xy p) {
    if (std::isnan(p.x) || std::isnan(p.y)) return false;
    const std::size_t n = poly.size();
    bool inside = false;
    for (std::size_t i = 1; i <= n; ++i) {
        const Xy a = poly[i - 1];
        const Xy b = poly[i % n];
        if (!(p.y > std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) && p.x <= std::max(a.x, b.x) && a.y != b.y))
            continue;
        if (a.x == b.x) {
            inside = !inside;
            continue;
        }
        const double crossing = pf::toInt32((p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x);
        if (p.x <= crossing) inside = !inside;
    }
    return inside;
}

pf::Value convert(const pf::Value& target, double x, double y, bool toGlobal) {
    pf::Host* host = target.asHost().get();
    GpuDisplayHooks* hooks = GpuDisplayHooks::current();
    if (!host || !hooks || hooks->kindOf(*host) == GpuDisplayHooks::Kind::None) return plainPoint(x, y);
    auto [cx, cy] = toGlobal ? hooks->localToGlobal(*host, x, y) : hooks->globalToLocal(*host, x, y);
    return plainPoint(cx, cy);
}

}  // namespace

// ----- colours -----

int Tool_Function::onColor_getRed(double c) { return static_cast<int>((channel(c) >> 16) & 255); }
int Tool_Function::onColor_getGreen(double c) { return static_cast<int>((channel(c) >> 8) & 255); }
int Tool_Function::onColor_getBlue(double c) { return static_cast<int>(channel(c) & 255); }

std::uint32_t Tool_Function::onColor_rgb(double r, double g, double b) {
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

std::uint32_t Tool_Function::onColor_argb(double a, double r, double g, double b) {
    return (channel(a) << 24) | onColor_rgb(r, g, b);
}

std::uint32_t Tool_Function::onColor_计算反色(double c) {
    return onColor_argb(1, 255 - onColor_getRed(c), 255 - onColor_getGreen(c), 255 - onColor_getBlue(c));
}

// ----- numbers and geometry -----

double Tool_Function::math_limiteNumber(double value, double min, double max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Tool_Function::onGetLengthBetweenPoint(const pf::Value& p1, const pf::Value& p2) {
    const Xy a = xyOf(p1), b = xyOf(p2);
    const std::int64_t dx = pf::toInt32(a.x - b.x);
    const std::int64_t dy = pf::toInt32(a.y - b.y);
    // The sum is a 32-bit integer, as the source computed it; one that wraps
    // negative has no root and gives 0.
    const std::int32_t sum = pf::toInt32(static_cast<double>(dx * dx + dy * dy));
    return pf::toInt32(std::sqrt(static_cast<double>(sum)));
}

double Tool_Function::onGetAngleBetweenPoint(const pf::Value& p1, const pf::Value& p2) {
    const Xy a = xyOf(p1), b = xyOf(p2);
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return -1;
    if (dy == 0) return dx >= 0 ? 90 : 270;
    if (dy < 0) return dx >= 0 ? degrees(std::atan(dx / -dy)) : 360 - degrees(std::atan(-dx / -dy));
    return dx >= 0 ? 180 - degrees(std::atan(dx / dy)) : 180 + degrees(std::atan(-dx / dy));
}

pf::Value Tool_Function::onGetSpdXY_bySpd_and_Ang(double speed, double angle) {
    if (angle == -1) return plainPoint(speed, speed);
    // The axis directions are exact; the sine and cosine of their radians are not.
    if (angle == 0) return plainPoint(0, -speed);
    if (angle == 90) return plainPoint(speed, 0);
    if (angle == 180) return plainPoint(0, speed);
    if (angle == 270) return plainPoint(-speed, 0);
    const double r = angle * std::numbers::pi / 180.0;
    return plainPoint(speed * std::sin(r), -speed * std::cos(r));
}

bool Tool_Function::on点IN线段(double lx1, double ly1, double lx2, double ly2, double px, double py) {
    if ((px < lx1 && px < lx2) || (px > lx1 && px > lx2)) return false;
    if ((py < ly1 && py < ly2) || (py > ly1 && py > ly2)) return false;
    return (lx1 - lx2) * (py - ly2) == (px - lx2) * (ly1 - ly2);
}

bool Tool_Function::on线段碰撞(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                                double by2) {
    auto cross = [](double ux, double uy, double vx, double vy) { return ux * vy - vx * uy; };
    const double d1 = cross(ax2 - ax1, ay2 - ay1, bx1 - ax1, by1 - ay1);
    const double d2 = cross(ax2 - ax1, ay2 - ay1, bx2 - ax1, by2 - ay1);
    const double d3 = cross(bx2 - bx1, by2 - by1, ax1 - bx1, ay1 - by1);
    const double d4 = cross(bx2 - bx1, by2 - by1, ax2 - bx1, ay2 - by1);
    return d1 * d2 <= 0 && d3 * d4 <= 0;
}

bool Tool_Function::onPointInEclipse(const pf::Value& polygon, const pf::Value& p, double px, double py) {
    if (polygon.isNullish()) return false;
    const Xy point = p.isNullish() ? Xy{px, py} : xyOf(p);
    return pointInPolygon(pointsOf(polygon), point);
}

bool Tool_Function::onHitTestEclipse(const pf::Value& polygon1, const pf::Value& polygon2) {
    if (polygon1.isNullish() || polygon2.isNullish()) return false;
    const std::vector<Xy> a = pointsOf(polygon1), b = pointsOf(polygon2);
    for (const Xy& p : a)
        if (pointInPolygon(b, p)) return true;
    for (const Xy& p : b)
        if (pointInPolygon(a, p)) return true;
    // The closing edges take no part here.
    for (std::size_t i = 1; i < a.size(); ++i)
        for (std::size_t j = 1; j < b.size(); ++j)
            if (on线段碰撞(a[i - 1].x, a[i - 1].y, a[i].x, a[i].y, b[j - 1].x, b[j - 1].y, b[j].x, b[j].y)) return true;
    return false;
}

bool Tool_Function::checkPointInRec(const pf::Value& p, const pf::Value& rect) {
    if (p.isNullish() || rect.isNullish()) return false;
    const Xy point = xyOf(p);
    const double x = rect.get("x").toNumber(), y = rect.get("y").toNumber();
    const double w = rect.get("width").toNumber(), h = rect.get("height").toNumber();
    return x < point.x && point.x < x + w && y < point.y && point.y < y + h;
}

pf::Value Tool_Function::localToGlobal(const pf::Value& target, double x, double y) {
    return convert(target, x, y, true);
}

pf::Value Tool_Function::globalToLocal(const pf::Value& target, double x, double y) {
    return convert(target, x, y, false);
}
