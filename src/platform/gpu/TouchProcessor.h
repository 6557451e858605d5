#pragma once
// Turns raw pointer input into touch events on the stage. Input arrives at
// any time as (id, phase, stage position) and is queued; each advance hands
// the queued changes to the display tree: targets are found by hit tests
// when a touch begins or hovers, and a "touch" event goes to every changed
// touch's target and its ancestors. A touch id changes at most once per
// pass; later changes of the same id wait for the next pass of the same
// advance, so no change is lost and the order of each finger is kept.
//
// When the hovered object changes, the object hovered before hears one more
// event, in which no touch lies on it any more: that is how it learns that
// the pointer left.
#include <deque>
#include <memory>
#include <vector>

#include "platform/gpu/Touch.h"

namespace pf::gpu {

class Stage;

class TouchProcessor {
public:
    // Two taps count as one double tap when this close in seconds and points.
    static constexpr double kMultitapTime = 0.3;
    static constexpr double kMultitapDistance = 25;

    explicit TouchProcessor(Stage& stage);

    void enqueue(int id, TouchPhase phase, double globalX, double globalY, double pressure = 1.0);
    // The pointer left the stage: a hover touch there stops hovering.
    void enqueueMouseLeftStage();
    void advanceTime(double seconds);
    // Ends every touch (used when the app goes to the background).
    void cancelTouches();

    bool multitouchEnabled() const { return multitouch_; }
    // Without multi-touch only the first finger down counts.
    void setMultitouchEnabled(bool v) { multitouch_ = v; }
    const std::vector<std::shared_ptr<Touch>>& currentTouches() const { return touches_; }

private:
    struct Queued {
        int id;
        TouchPhase phase;
        double x, y, pressure;
    };
    struct Tap {
        double x, y, time;
        int count;
    };

    std::shared_ptr<Touch> touchWithId(int id) const;
    void update(const Queued& q);
    void dispatchTo(const std::vector<std::shared_ptr<Touch>>& changed);

    Stage& stage_;
    std::deque<Queued> queue_;
    std::vector<std::shared_ptr<Touch>> touches_;
    std::vector<Tap> lastTaps_;
    double elapsed_ = 0;
    bool multitouch_ = true;
};

}  // namespace pf::gpu
