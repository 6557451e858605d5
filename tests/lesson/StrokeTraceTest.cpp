// The stroke tracing check on pictures drawn here: a stroke of 40 pixels'
// width with its 3-pixel centre line, from a start zone to an end zone, in
// each of the four directions. Paths along it, drifting off it, beside it,
// starting outside the start zone, jumping, and hugging the pictures' edge
// give the check's outcomes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lesson/StrokeTrace.h"
#include "platform/gpu/BitmapData.h"

namespace {

using pf::gpu::BitmapData;
using pf::gpu::Point;
using pf::gpu::Rectangle;

constexpr int kSize = 512;

// A straight stroke from `a` to `b` (horizontal or vertical).
struct Straight {
    Point a, b;
    double half = 20;  // half the stroke's width
};

std::shared_ptr<BitmapData> bar(const Straight& s, double half) {
    auto bmp = std::make_shared<BitmapData>(kSize, kSize);
    const double x0 = std::min(s.a.x, s.b.x), x1 = std::max(s.a.x, s.b.x);
    const double y0 = std::min(s.a.y, s.b.y), y1 = std::max(s.a.y, s.b.y);
    bmp->fillRect(Rectangle(x0 - (s.a.y == s.b.y ? 0 : half), y0 - (s.a.x == s.b.x ? 0 : half),
                            x1 - x0 + (s.a.y == s.b.y ? 1 : 2 * half + 1), y1 - y0 + (s.a.x == s.b.x ? 1 : 2 * half + 1)),
                  0xFF808080);
    return bmp;
}

Rectangle zoneAt(const Point& p) { return Rectangle(p.x - 20, p.y - 30, 40, 60); }

StrokeTrace trace(const Straight& s) {
    StrokeTrace t;
    t.canvas = std::make_shared<BitmapData>(kSize, kSize);
    t.setStroke({bar(s, 1), bar(s, s.half), zoneAt(s.a), zoneAt(s.b), {}, {}});
    return t;
}

// Down at the first point, moves through the rest, release: whether a report finished.
bool run(StrokeTrace& t, const std::vector<Point>& path) {
    bool finished = t.down(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) finished = t.move(path[i]) || finished;
    t.up();
    return finished;
}

// Points from a to b every `step` pixels, b included.
std::vector<Point> along(const Point& a, const Point& b, double step) {
    std::vector<Point> out;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    for (double d = 0; d < len; d += step) out.push_back({a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len});
    out.push_back(b);
    return out;
}

// Painted pixels on the centre line between the two zones' inner edges.
int paintedOnLine(const StrokeTrace& t, const Straight& s, int* gaps = nullptr) {
    int painted = 0, missing = 0;
    const int n = static_cast<int>(std::hypot(s.b.x - s.a.x, s.b.y - s.a.y));
    for (int i = 0; i <= n; ++i) {
        const Point p{s.a.x + (s.b.x - s.a.x) * i / n, s.a.y + (s.b.y - s.a.y) * i / n};
        if (t.painted(p)) ++painted;
        else ++missing;
    }
    if (gaps) *gaps = missing;
    return painted;
}

const Straight kRight{{100, 200}, {400, 200}};
const Straight kLeft{{400, 200}, {100, 200}};
const Straight kDown{{250, 60}, {250, 440}};
const Straight kUp{{250, 440}, {250, 60}};

}  // namespace

TEST(StrokeTraceTest, pathsGiveTheCheckOutcomes) {
    struct Case {
        std::string name;
        Straight stroke;
        std::vector<Point> path;
        bool finished;
        bool paintsAll;   // the whole centre line painted
        bool paintsSome;  // anything painted
    };
    auto mid = [](const Straight& s, double f, double off) {
        const bool h = s.a.y == s.b.y;
        const Point p{s.a.x + (s.b.x - s.a.x) * f, s.a.y + (s.b.y - s.a.y) * f};
        return h ? Point{p.x, p.y + off} : Point{p.x + off, p.y};
    };
    auto path = [&](const Straight& s, std::initializer_list<std::pair<double, double>> stops, double step) {
        std::vector<Point> out;
        Point prev = mid(s, stops.begin()->first, stops.begin()->second);
        out.push_back(prev);
        for (auto it = stops.begin() + 1; it != stops.end(); ++it) {
            const Point next = mid(s, it->first, it->second);
            auto piece = along(prev, next, step);
            out.insert(out.end(), piece.begin() + 1, piece.end());
            prev = next;
        }
        return out;
    };
    const std::vector<Case> cases = {
        {"along, rightwards", kRight, path(kRight, {{0, 0}, {1, 0}}, 12), true, true, true},
        {"along, leftwards", kLeft, path(kLeft, {{0, 0}, {1, 0}}, 12), true, true, true},
        {"along, downwards", kDown, path(kDown, {{0, 0}, {1, 0}}, 12), true, true, true},
        {"along, upwards", kUp, path(kUp, {{0, 0}, {1, 0}}, 12), true, true, true},
        {"along, wobbling inside the stroke", kRight, path(kRight, {{0, 0}, {0.3, 12}, {0.6, -12}, {1, 5}}, 9), true,
         true, true},
        {"one jump, rightwards", kRight, {mid(kRight, 0, 0), mid(kRight, 1, 0)}, true, true, true},
        {"one jump, leftwards", kLeft, {mid(kLeft, 0, 0), mid(kLeft, 1, 0)}, true, true, true},
        {"one jump, upwards", kUp, {mid(kUp, 0, 0), mid(kUp, 1, 0)}, true, true, true},
        {"drifts off half way and comes back at the end", kRight,
         path(kRight, {{0, 0}, {0.35, 0}, {0.5, 100}, {1, 0}}, 12), false, false, true},
        {"beside the stroke", kRight, path(kRight, {{0, 80}, {1, 80}}, 12), false, false, false},
        {"starts outside the start zone", kRight, path(kRight, {{0.3, 0}, {1, 0}}, 12), false, false, false},
        {"tap in the start zone", kRight, {mid(kRight, 0, 0)}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrokeTrace t = trace(c.stroke);
        int segments = 0;
        t.onCanvasChanged = [&] { ++segments; };
        EXPECT_EQ(run(t, c.path), c.finished);
        EXPECT_EQ(segments, static_cast<int>(c.path.size())) << "the canvas turns into the texture once per segment";
        int gaps = 0;
        const int painted = paintedOnLine(t, c.stroke, &gaps);
        if (c.paintsAll) EXPECT_EQ(gaps, 0) << "no gaps along the line";
        else EXPECT_GT(gaps, 0);
        EXPECT_EQ(painted > 0, c.paintsSome) << painted;
        // Nothing outside the stroke's area is ever painted.
        auto area = bar(c.stroke, c.stroke.half);
        for (int y = 0; y < kSize; y += 7)
            for (int x = 0; x < kSize; x += 7)
                if (area->getPixel32(x, y) == 0) {
                    ASSERT_EQ(t.canvas->getPixel32(x, y), 0u) << x << "," << y;
                }
    }
}

TEST(StrokeTraceTest, zonesSamplingAndTheCanvasAsFound) {
    // A tap in a place that lies in both zones finishes the stroke at once.
    Straight shortStroke{{200, 200}, {230, 200}};
    StrokeTrace t = trace(shortStroke);
    EXPECT_TRUE(t.down({215, 200}));

    // A fast move is sampled every 31 pixels along its longer axis, both ends included.
    auto s = StrokeTrace::samples({300.7, 10}, {100, 50.2});
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s.front().x, 300);
    EXPECT_EQ(s[1].x, 269);
    EXPECT_EQ(s[6].x, 114);
    EXPECT_EQ(s.back().x, 100);
    EXPECT_EQ(s.back().y, 50) << "the other list at index ⌊i / L · M⌋";
    EXPECT_EQ(StrokeTrace::samples({5, 5}, {5, 5}).size(), 1u);
    auto vertical = StrokeTrace::samples({0, 0}, {3, 100});
    EXPECT_EQ(vertical.size(), 5u) << "the longer (y) list leads";

    // What the canvas already shows (an earlier stroke's paint) counts as
    // painted: a path from the middle of the stroke goes on from there.
    StrokeTrace again = trace(kRight);
    again.canvas->fillRect(Rectangle(230, 180, 40, 41), 0xFF0000FF);
    EXPECT_TRUE(run(again, along({250, 200}, {400, 200}, 12)));
    EXPECT_TRUE(again.painted({380, 200}));
    EXPECT_FALSE(again.painted({150, 200})) << "nothing before the point the path began";

    // A move without a down only remembers its point.
    StrokeTrace fresh = trace(kRight);
    EXPECT_FALSE(fresh.move({100, 200}));
    EXPECT_FALSE(fresh.painted({100, 200}));
    ASSERT_TRUE(fresh.lastPoint());
}

TEST(StrokeTraceTest, directionNeedsMoreThanFiveLinePixelsAndTiesGoToY) {
    StrokeTrace t = trace(kRight);
    auto horizontal = t.direction({250, 200});
    ASSERT_TRUE(horizontal);
    EXPECT_EQ(horizontal->axis, 'X');
    EXPECT_EQ(horizontal->p1.x, 218);
    EXPECT_EQ(horizontal->p1.y, 200);
    ASSERT_TRUE(horizontal->q1);
    EXPECT_EQ(horizontal->q1->x, 223);
    EXPECT_DOUBLE_EQ(horizontal->q1->y, 200.01) << "the nudge of a level line";
    EXPECT_EQ(horizontal->p2.x, 281);

    // Five line pixels in the window: no direction, nothing painted there.
    auto line = std::make_shared<BitmapData>(kSize, kSize);
    line->fillRect(Rectangle(250, 200, 5, 1), 0xFF000000 | 1);
    StrokeTrace sparse;
    sparse.canvas = std::make_shared<BitmapData>(kSize, kSize);
    sparse.setStroke({line, bar(kRight, 20), zoneAt(kRight.a), zoneAt(kRight.b), {}, {}});
    EXPECT_FALSE(sparse.direction({250, 200}));
    EXPECT_FALSE(sparse.down({250, 200}));
    line->setPixel32(256, 200, 0xFF000001);
    EXPECT_TRUE(sparse.direction({250, 200})) << "six are enough";

    // A diagonal: equal column and row spans give "Y".
    auto diagonal = std::make_shared<BitmapData>(kSize, kSize);
    for (int i = 0; i < 300; ++i) diagonal->setPixel32(100 + i, 100 + i, 0xFF000000);
    StrokeTrace tie;
    tie.setStroke({diagonal, diagonal, {}, {}, {}, {}});
    auto d = tie.direction({250, 250});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->axis, 'Y');
}

TEST(StrokeTraceTest, readsAtThePicturesEdgesCountAsTransparent) {
    // The stroke runs along the top-left edge of the pictures: the direction
    // and paint windows reach past the pictures there.
    Straight edge{{0, 0}, {300, 0}};
    StrokeTrace t = trace(edge);
    auto d = t.direction({0, 0});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->p1.x, 0) << "the first column inside the picture";
    EXPECT_EQ(d->p2.x, 31);
    EXPECT_TRUE(run(t, along({0.5, 0.5}, {300, 0.5}, 10)));
    EXPECT_TRUE(t.painted({1, 0}));
    EXPECT_TRUE(t.painted({150, 1}));
    EXPECT_TRUE(t.painted({299, 0}));
    // Points just outside the pictures read nothing: cut down, not towards 0.
    EXPECT_FALSE(t.painted({-0.5, 5}));
    EXPECT_EQ(StrokeTrace::pixel(t.canvas.get(), -1, 0), 0u);
    EXPECT_EQ(StrokeTrace::pixel(t.canvas.get(), kSize, kSize - 1), 0u);
    EXPECT_EQ(StrokeTrace::pixel(nullptr, 0, 0), 0u);
    StrokeTrace outside = trace(edge);
    EXPECT_FALSE(outside.down({-10.5, -0.25})) << "a point left of the pictures is not in their first column";
    EXPECT_FALSE(outside.painted({0, 0}));

    // The same at the far edges, with a canvas smaller than the area.
    Straight far{{kSize - 1, 300}, {kSize - 1, kSize - 1}};
    StrokeTrace small = trace(far);
    small.canvas = std::make_shared<BitmapData>(kSize - 8, kSize - 8);
    EXPECT_FALSE(run(small, along({kSize - 1, 300}, {kSize - 1, kSize - 1}, 10)))
        << "the canvas does not reach the stroke: nothing painted, nothing followed";
}
