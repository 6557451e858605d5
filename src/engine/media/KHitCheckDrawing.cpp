// Rasterising an area's drawing items for KHitCheck::checkHitPointObject:
// the fills of the engine's drawing list (paths of move, line, quadratic and
// cubic commands between a fill's start and "ef") filled even-odd into a
// transparent bitmap. Only whether a pixel is covered matters to the hit
// test, so every fill draws one opaque-enough colour.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/media/KHitCheck.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/gpu/BitmapData.h"

namespace {

// A drawing that would need a larger bitmap is cut to this size, so that a
// broken record cannot allocate without bound.
constexpr int kMaxSide = 4096;
// Straight pieces a curve is flattened into; ample at the sizes of movie
// areas.
constexpr int kCurveSteps = 16;
// The colour a covered pixel gets: the outline-less fill of an area at alpha 0.2.
constexpr std::uint32_t kCovered = 0x330000FF;

struct Pt {
    double x;
    double y;
};
using Contour = std::vector<Pt>;
// One fill: its contours, filled together under the even-odd rule.
using Fill = std::vector<Contour>;

std::vector<pf::Value> listOf(const pf::Value& v) {
    auto a = v.asArray();
    return a ? a->items() : std::vector<pf::Value>{};
}

void flattenPath(const pf::Value& item, Fill& fill) {
    const std::vector<pf::Value> commands = listOf(item["commands"]);
    const std::vector<pf::Value> data = listOf(item["data"]);
    std::size_t k = 0;
    auto next = [&]() { return k < data.size() ? data[k++].toNumber() : NAN; };
    Pt pen{0, 0};
    auto lineTo = [&](Pt p) {
        if (fill.empty()) fill.push_back({pen});
        fill.back().push_back(p);
        pen = p;
    };
    for (const pf::Value& c : commands) {
        switch (c.toInt32()) {
            case 1: {
                const double x = next();
                pen = {x, next()};
                fill.push_back({pen});
                break;
            }
            case 2: {
                const double x = next();
                lineTo({x, next()});
                break;
            }
            case 3: {
                const double cx = next(), cy = next(), ex = next(), ey = next();
                const Pt p0 = pen;
                for (int i = 1; i <= kCurveSteps; ++i) {
                    const double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
                    lineTo({u * u * p0.x + 2 * u * t * cx + t * t * ex, u * u * p0.y + 2 * u * t * cy + t * t * ey});
                }
                break;
            }
            case 6: {
                const double c1x = next(), c1y = next(), c2x = next(), c2y = next(), ex = next(), ey = next();
                const Pt p0 = pen;
                for (int i = 1; i <= kCurveSteps; ++i) {
                    const double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
                    lineTo({a * p0.x + b * c1x + d * c2x + e * ex, a * p0.y + b * c1y + d * c2y + e * ey});
                }
                break;
            }
            default:
                break;  // other commands are skipped
        }
    }
}

bool gradientShows(const pf::Value& item) {
    const std::vector<pf::Value> alphas = listOf(item["alphas"]);
    if (alphas.empty()) return true;
    return std::any_of(alphas.begin(), alphas.end(), [](const pf::Value& a) { return a.toNumber() > 0; });
}

}  // namespace

std::shared_ptr<pf::gpu::BitmapData> KHitCheck::rasterizeDrawing(const pf::Value& items, double scale) {
    std::vector<Fill> fills;
    bool filling = false;
    for (const pf::Value& item : listOf(items)) {
        if (item.isString()) {
            if (item.toString() == "ef") filling = false;
            continue;
        }
        if (!item.isObject()) continue;
        if (!item["colors"].isUndefined()) {
            filling = gradientShows(item);
            if (filling) fills.emplace_back();
        } else if (!item["color"].isUndefined()) {
            filling = true;
            fills.emplace_back();
        }
        if (!item["commands"].isUndefined() && filling) flattenPath(item, fills.back());
    }

    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (auto& fill : fills) {
        for (auto& contour : fill) {
            for (Pt& p : contour) {
                p.x *= scale;
                p.y *= scale;
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
    }
    const int width = std::min(kMaxSide, pf::toInt32(maxX - minX));
    const int height = std::min(kMaxSide, pf::toInt32(maxY - minY));
    if (width <= 0 || height <= 0) return nullptr;

    // The shape is drawn through its own transform, the scale alone, so the
    // bitmap's pixel (i, j) covers the scaled drawing's point (i, j).
    auto bitmap = std::make_shared<pf::gpu::BitmapData>(width, height);
    std::vector<double> crossings;
    for (const Fill& fill : fills) {
        for (int j = 0; j < height; ++j) {
            const double y = j + 0.5;
            crossings.clear();
            for (const Contour& contour : fill) {
                for (std::size_t i = 0; i < contour.size(); ++i) {
                    const Pt& a = contour[i];
                    const Pt& b = contour[(i + 1) % contour.size()];  // each contour closes itself
                    if ((a.y <= y) == (b.y <= y)) continue;
                    const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
                    if (std::isfinite(x)) crossings.push_back(x);
                }
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Pixels whose centre lies inside the span.
                const double from = std::ceil(std::clamp(crossings[i] - 0.5, 0.0, static_cast<double>(width)));
                const double to = std::floor(std::clamp(crossings[i + 1] - 0.5, -1.0, width - 1.0));
                for (int px = static_cast<int>(from); px <= static_cast<int>(to); ++px) bitmap->setPixel32(px, j, kCovered);
            }
        }
    }
    return bitmap;
}
