#pragma once
// StrokeTrace: the tracing check of one letter stroke. While the finger moves
// over the tracing copy of a letter it decides, pixel by pixel, whether the
// finger follows the current stroke from its start zone along the stroke,
// paints the part of the stroke the finger has covered into the canvas, and
// tells when the finger has reached the stroke's end zone.
//
// Pictures: the canvas (rendered from the copy's "draw"), the stroke line
// (the centre line, from the step's "Line") and the stroke area (from
// "Bottom") hold the point (x, y) of their object's space at pixel
// (x·S, y·S), S the stage scale; fractional pixels are cut down to whole
// ones. Every read is bounded by its picture: a pixel outside any picture
// (the direction window at the edge of the stroke line, the paint window at
// the edge of the area) reads as fully transparent, and paint outside the
// canvas goes nowhere.
//
// Points come in the copy's coordinates; `toLine` and `toArea` carry them
// into the spaces of "Line" and "Bottom" (identity when empty), and the
// start and end zones are rectangles of the copy's space, edges included.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class BitmapData;
}

class StrokeTrace {
public:
    static constexpr std::uint32_t kPaint = 0xFF0000FF;
    static constexpr int kDirectionWindow = 64;
    static constexpr int kPaintWindow = 128;
    static constexpr int kSpacing = kDirectionWindow / 2 - 1;  // 31
    static constexpr int kMinLinePixels = 5;                   // more are needed
    static constexpr int kSecondMin = 5, kSecondMax = 50;
    static constexpr double kNudge = 0.01;
    static constexpr double kTolerance = 1e-6;

    using Convert = std::function<pf::gpu::Point(const pf::gpu::Point&)>;
    struct Stroke {
        std::shared_ptr<pf::gpu::BitmapData> line;
        std::shared_ptr<pf::gpu::BitmapData> area;
        pf::gpu::Rectangle start;
        pf::gpu::Rectangle end;
        Convert toLine;
        Convert toArea;
    };

    // The direction of the stroke line around a point: the two short pieces
    // of line at the window's ends, in grid coordinates.
    struct Direction {
        char axis = 'X';
        pf::gpu::Point p1, p2;
        std::optional<pf::gpu::Point> q1, q2;
    };

    // S: device pixels per design unit.
    double scale = 1;
    std::shared_ptr<pf::gpu::BitmapData> canvas;
    // Called once per processed segment after painting (the game makes the
    // canvas the texture of "draw").
    std::function<void()> onCanvasChanged;

    void setStroke(Stroke stroke);
    void clearStroke();
    bool hasStroke() const { return static_cast<bool>(stroke_); }

    // Each answers whether the stroke was traced to its end.
    bool down(const pf::gpu::Point& p);
    bool move(const pf::gpu::Point& p);
    void up() { last_.reset(); }
    const std::optional<pf::gpu::Point>& lastPoint() const { return last_; }

    // Processes the path from `o` to `p`; true when it finished the stroke.
    bool segment(const pf::gpu::Point& o, const pf::gpu::Point& p);
    // The points of the path that are tested, in order.
    static std::vector<pf::gpu::Point> samples(const pf::gpu::Point& o, const pf::gpu::Point& p);
    // The direction at `q` (copy coordinates); none with 5 line pixels or fewer.
    std::optional<Direction> direction(const pf::gpu::Point& q) const;
    // Paints the band at `q`; the number of canvas pixels written.
    int paintBand(const pf::gpu::Point& q, const Direction& d);

    // A picture's pixel (0xAARRGGBB), 0 outside it or without one.
    static std::uint32_t pixel(const pf::gpu::BitmapData* bitmap, int x, int y);
    bool painted(const pf::gpu::Point& q) const;

private:
    pf::gpu::Point gridOf(const Convert& convert, const pf::gpu::Point& q) const;
    static int cut(double v);

    std::optional<Stroke> stroke_;
    std::optional<pf::gpu::Point> last_;
};
