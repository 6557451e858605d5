/*
 * Turns finger positions into paint along a letter stroke and reports when the stroke's end is
 * reached. down() and move() hand a piece of path to segment(), which tests points spaced along
 * it, asks direction() how the centre line runs near each, and lets paintBand() fill the area
 * between the two ends of that piece of line. The canvas is also the memory of progress: outside
 * the start zone a point counts only where earlier paint lies. A stroke must be set before
 * anything is painted.
 */
#include "lesson/StrokeTrace.h"

#include <cmath>
#include <cstdlib>

#include "platform/gpu/BitmapData.h"

using pf::gpu::Point;

namespace {

// All whole numbers between the two, both ends included, in walking order: 3 to 1 gives 3, 2, 1
// and 4 to 4 gives 4. The result is never empty, which samples() relies on.
std::vector<int> steps(int from, int to) {
    std::vector<int> out;
    const int dir = to >= from ? 1 : -1;
    for (int v = from;; v += dir) {
        out.push_back(v);
        if (v == to) break;
    }
    return out;
}

// The list must not be empty, or this is 0 / 0; direction() passes only rows or columns that hold
// a line pixel.
double mean(const std::vector<int>& values) {
    double sum = 0;
    for (int v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

}  // namespace

int StrokeTrace::cut(double v) {
    // Down, not towards zero: a point just left of or above a picture stays outside it.
    return static_cast<int>(std::floor(v));
}

std::uint32_t StrokeTrace::pixel(const pf::gpu::BitmapData* bitmap, int x, int y) {
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->width() || y >= bitmap->height()) return 0;
    return bitmap->getPixel32(x, y);
}

// Leaves the last point and the canvas as they are, so a finger still down goes on from where it
// was.
void StrokeTrace::setStroke(Stroke stroke) {
    stroke_ = std::move(stroke);
}

void StrokeTrace::clearStroke() {
    stroke_.reset();
    last_.reset();
}

// Converts first and scales after, since the pictures are scaled in their own object's space. The
// result keeps its fraction; callers cut it.
Point StrokeTrace::gridOf(const Convert& convert, const Point& q) const {
    const Point local = convert ? convert(q) : q;
    return {local.x * scale, local.y * scale};
}

bool StrokeTrace::painted(const Point& q) const {
    // Masking off alpha makes opaque black count as unpainted, like transparent. Any other colour
    // counts as painted, so the letter's own drawing must be black where tracing has yet to come.
    return (pixel(canvas.get(), cut(q.x * scale), cut(q.y * scale)) & 0xFFFFFF) != 0;
}

bool StrokeTrace::down(const Point& p) {
    last_ = p;
    return segment(p, p);
}

bool StrokeTrace::move(const Point& p) {
    // After up() or clearStroke() there is no point to draw from, so the first move only records
    // one.
    if (!last_) {
        last_ = p;
        return false;
    }
    const Point o = *last_;
    last_ = p;
    return segment(o, p);
}

// Walks the longer axis and picks the other coordinate in proportion. From (0,0) to (100,40) there
// are 101 and 41 values, and the points are (0,0), (31,12), (62,25), (93,37) and (100,40). As i /
// L stays below 1, the index stays below M.
std::vector<Point> StrokeTrace::samples(const Point& o, const Point& p) {
    const std::vector<int> xs = steps(cut(o.x), cut(p.x));
    const std::vector<int> ys = steps(cut(o.y), cut(p.y));
    const bool xLeads = xs.size() >= ys.size();
    const std::vector<int>& lead = xLeads ? xs : ys;
    const std::vector<int>& other = xLeads ? ys : xs;
    const std::size_t L = lead.size(), M = other.size();
    std::vector<Point> out;
    int lastLead = 0;
    for (std::size_t i = 0; i < L; ++i) {
        // The last point is taken however close it is to the one before, so the finger's own
        // position is always tested.
        const bool take = i == 0 || i + 1 == L || std::abs(lead[i] - lastLead) >= kSpacing;
        if (!take) continue;
        lastLead = lead[i];
        const int o2 = other[static_cast<std::size_t>(std::floor(static_cast<double>(i) / L * M))];
        out.push_back(xLeads ? Point{double(lead[i]), double(o2)} : Point{double(o2), double(lead[i])});
    }
    return out;
}

bool StrokeTrace::segment(const Point& o, const Point& p) {
    if (!stroke_) return false;
    bool finished = false;
    for (const Point& q : samples(o, p)) {
        const Point a = gridOf(stroke_->toArea, q);
        if (pixel(stroke_->area.get(), cut(a.x), cut(a.y)) == 0) continue;
        // A point outside the start zone must lie on paint, so a finger cannot jump to the middle
        // or the end. Each sample is painted before the next is tested, which lets one fast move
        // carry itself forward.
        if (!stroke_->start.contains(q) && !painted(q)) continue;
        if (auto d = direction(q)) paintBand(q, *d);
        if (stroke_->end.contains(q)) finished = true;
    }
    if (onCanvasChanged) onCanvasChanged();
    return finished;
}

std::optional<StrokeTrace::Direction> StrokeTrace::direction(const Point& q) const {
    if (!stroke_) return std::nullopt;
    const Point g = gridOf(stroke_->toLine, q);
    const int left = cut(g.x) - kDirectionWindow / 2, top = cut(g.y) - kDirectionWindow / 2;
    std::vector<std::vector<int>> rowsOfColumn(kDirectionWindow), columnsOfRow(kDirectionWindow);
    int count = 0, minC = kDirectionWindow, maxC = -1, minR = kDirectionWindow, maxR = -1;
    for (int r = 0; r < kDirectionWindow; ++r)
        for (int c = 0; c < kDirectionWindow; ++c) {
            if (pixel(stroke_->line.get(), left + c, top + r) == 0) continue;
            ++count;
            rowsOfColumn[c].push_back(r);
            columnsOfRow[r].push_back(c);
            minC = std::min(minC, c);
            maxC = std::max(maxC, c);
            minR = std::min(minR, r);
            maxR = std::max(maxR, r);
        }
    if (count <= kMinLinePixels) return std::nullopt;

    Direction d;
    // Along `axis` the lists are indexed by the leading coordinate; each
    // point is (leading, mean of the other).
    const bool x = maxC - minC > maxR - minR;
    d.axis = x ? 'X' : 'Y';
    const auto& lists = x ? rowsOfColumn : columnsOfRow;
    const int first = x ? minC : minR, last = x ? maxC : maxR;
    auto at = [&](int lead, double other) {
        return x ? Point{double(left + lead), top + other} : Point{left + other, double(top + lead)};
    };
    auto second = [&](int from, int dir, double firstMean) -> std::optional<Point> {
        for (int step = kSecondMin; step <= kSecondMax; ++step) {
            const int lead = from + dir * step;
            if (lead < 0 || lead >= kDirectionWindow || lists[lead].empty()) continue;
            double m = mean(lists[lead]);
            // Keeps the slope from being exactly 0 on a level line, where paintBand() would divide
            // by it.
            if (m == firstMean) m += kNudge;
            return at(lead, m);
        }
        return std::nullopt;
    };
    const double m1 = mean(lists[first]), m2 = mean(lists[last]);
    d.p1 = at(first, m1);
    d.q1 = second(first, 1, m1);
    d.p2 = at(last, m2);
    d.q2 = second(last, -1, m2);
    return d;
}

int StrokeTrace::paintBand(const Point& q, const Direction& d) {
    if (!stroke_ || !canvas || !d.q1 || !d.q2) return 0;
    const Point a = gridOf(stroke_->toArea, q);
    const int cx = cut(a.x), cy = cut(a.y);
    // The perpendiculars through P1 and through P2.
    const double k1 = -1 / ((d.q1->y - d.p1.y) / (d.q1->x - d.p1.x));
    const double b1 = d.p1.y - k1 * d.p1.x;
    const double k2 = -1 / ((d.q2->y - d.p2.y) / (d.q2->x - d.p2.x));
    const double b2 = d.p2.y - k2 * d.p2.x;
    int written = 0;
    for (int v = cy - kPaintWindow / 2; v < cy + kPaintWindow / 2; ++v)
        for (int u = cx - kPaintWindow / 2; u < cx + kPaintWindow / 2; ++u) {
            if (pixel(stroke_->area.get(), u, v) == 0) continue;
            // The perpendiculars pass through P1 and P2 exactly; a hair of
            // tolerance keeps the pixel they run through inside whichever
            // way the rounding of the slopes went, so the next sample, 31
            // pixels on, lies in this band.
            const bool inside = d.axis == 'Y' ? (v >= k1 * u + b1 - kTolerance && v <= k2 * u + b2 + kTolerance)
                                              : (u >= (v - b1) / k1 - kTolerance && u <= (v - b2) / k2 + kTolerance);
            // Only the upper bounds need a test here: negative coordinates already read as 0 from
            // the area and were skipped.
            if (!inside || u >= canvas->width() || v >= canvas->height()) continue;
            canvas->setPixel32(u, v, kPaint);
            ++written;
        }
    return written;
}
