#pragma once
// WindowPointerEvents: the window's mouse-wheel turns and right clicks, for
// the GPU-layer controls. Touches reach the GPU tree through its own touch
// path, but the wheel and the right button belong to the window; whoever
// owns the window's input (the main module's entry, from the classic stage's
// events) forwards them here, and every listening control hears every one.
//
// Positions are the window's pointer position, taken as stage points.
#include <cstdint>
#include <functional>

class WindowPointerEvents {
public:
    using Id = std::uint64_t;
    using WheelListener = std::function<void(double x, double y, int delta)>;
    using RightClickListener = std::function<void(double x, double y)>;

    // Ids are never 0. A listener added during a dispatch first hears the
    // next one; one removed during it is not called again.
    static Id addWheelListener(WheelListener listener);
    static Id addRightClickListener(RightClickListener listener);
    static void removeListener(Id id);

    // A wheel turn, positive for turning up.
    static void dispatchWheel(double x, double y, int delta);
    static void dispatchRightClick(double x, double y);
};
