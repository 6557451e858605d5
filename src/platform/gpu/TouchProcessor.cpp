// Queued pointer input to touch events.
#include "platform/gpu/TouchProcessor.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchEvent.h"

namespace pf::gpu {

namespace {

// Collects pointer input in a queue and turns it, on each advance, into touch events sent up the
// display tree. Input passes through enqueue, then update changes the touch list one entry at a
// time, and dispatchTo tells the targets of the changed touches. The touch list outlives an
// advance, so a finger keeps its identity and target from press to release. Paths are gathered as
// shared pointers before dispatch, so listeners may rearrange or release objects while an event
// travels; a null target gives an empty path.
std::vector<std::shared_ptr<EventDispatcher>> pathOf(const std::shared_ptr<DisplayObject>& target) {
    std::vector<std::shared_ptr<EventDispatcher>> path;
    for (DisplayObject* o = target.get(); o != nullptr; o = o->parent()) {
        auto shared = o->sharedFromThis();
        if (shared) path.push_back(shared);
    }
    return path;
}

}  // namespace

TouchProcessor::TouchProcessor(Stage& stage) : stage_(stage) {}

void TouchProcessor::enqueue(int id, TouchPhase phase, double x, double y, double pressure) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // Stationary is what untouched fingers become; nobody reports it.
    if (phase == TouchPhase::Stationary) return;
    // Hover input passes even without multi-touch, since it presses nothing.
    if (!multitouch_ && phase != TouchPhase::Hover) {
        // Only the finger that is down already, or the first one to come down.
        bool otherDown = false;
        for (const auto& t : touches_)
            if (t->id() != id && t->phase() != TouchPhase::Hover) otherDown = true;
        // The touch list only changes during an advance, so a press still waiting in the queue
        // must count too: with id 1 queued as Began, a Began of id 2 is dropped.
        for (const auto& q : queue_)
            if (q.id != id && q.phase == TouchPhase::Began) otherDown = true;
        if (otherDown) return;
    }
    queue_.push_back(Queued{id, phase, x, y, pressure});
}

// Queues a hover at (-1, -1) for each hovering touch. If the hit test finds nothing there, the
// touch loses its target and advanceTime drops it at the end of that pass.
void TouchProcessor::enqueueMouseLeftStage() {
    for (const auto& t : touches_)
        if (t->phase() == TouchPhase::Hover) queue_.push_back(Queued{t->id(), TouchPhase::Hover, -1, -1, 0});
}

std::shared_ptr<Touch> TouchProcessor::touchWithId(int id) const {
    for (const auto& t : touches_)
        if (t->id() == id) return t;
    return nullptr;
}

void TouchProcessor::update(const Queued& q) {
    auto touch = touchWithId(q.id);
    const bool fresh = !touch;
    if (fresh) {
        // A move or end of a finger we never saw go down is noise.
        if (q.phase != TouchPhase::Began && q.phase != TouchPhase::Hover) return;
        touch = std::make_shared<Touch>(q.id);
        touches_.push_back(touch);
    }
    if (!fresh && q.phase == TouchPhase::Began && touch->phase_ != TouchPhase::Hover) {
        // The pointer came down again without coming up (a second press of
        // the mouse while one is held): the first press is lost, not
        // released. Its target hears a touch event without that touch, as a
        // cancel, so no drag stays half done on it.
        if (auto lost = touch->target()) {
            std::vector<std::shared_ptr<Touch>> others;
            for (const auto& t : touches_)
                if (t != touch) others.push_back(t);
            auto event = std::make_shared<TouchEvent>(others, elapsed_);
            std::vector<const EventDispatcher*> reached;
            EventDispatcher::dispatchAlong(pathOf(lost), event, reached);
        }
    }
    // A new touch starts with previous equal to current, so its first event shows no movement.
    touch->previousX_ = fresh ? q.x : touch->globalX_;
    touch->previousY_ = fresh ? q.y : touch->globalY_;
    touch->globalX_ = q.x;
    touch->globalY_ = q.y;
    touch->phase_ = q.phase;
    touch->timestamp_ = elapsed_;
    touch->pressure_ = q.pressure;
    // Moved and Ended keep the target found at the press, so a drag still reports to its object
    // after the pointer slides off it.
    if (q.phase == TouchPhase::Hover || q.phase == TouchPhase::Began) {
        DisplayObject* hit = stage_.hitTest(Point{q.x, q.y});
        touch->target_ = hit != nullptr ? hit->sharedFromThis() : nullptr;
    }
    if (q.phase == TouchPhase::Began) {
        int count = 1;
        // A press near a remembered tap continues its count and replaces it. A press at (110, 100)
        // after one at (100, 100) is 10 points away, within 25, so the count becomes 2, and a
        // third nearby press gives 3.
        for (auto it = lastTaps_.begin(); it != lastTaps_.end(); ++it)
            if (std::hypot(it->x - q.x, it->y - q.y) <= kMultitapDistance) {
                count = it->count + 1;
                lastTaps_.erase(it);
                break;
            }
        touch->tapCount_ = count;
        lastTaps_.push_back(Tap{q.x, q.y, elapsed_, count});
    }
}

// The changed touches share one event and one reached list, so a common ancestor of two targets
// hears it once. The event carries the whole touch list, not just the changed touches.
void TouchProcessor::dispatchTo(const std::vector<std::shared_ptr<Touch>>& changed) {
    auto event = std::make_shared<TouchEvent>(touches_, elapsed_);
    std::vector<const EventDispatcher*> reached;
    for (const auto& t : changed) EventDispatcher::dispatchAlong(pathOf(t->target()), event, reached);
}

void TouchProcessor::advanceTime(double seconds) {
    if (std::isfinite(seconds) && seconds > 0) elapsed_ += seconds;
    // Taps expire before the queue is read, so a press in this advance only continues taps at most
    // kMultitapTime old.
    std::erase_if(lastTaps_, [&](const Tap& t) { return elapsed_ - t.time > kMultitapTime; });

    while (!queue_.empty()) {
        // Touches without new input in this pass must not look freshly pressed or moved. With an
        // empty queue the loop is skipped and phases stay as they were.
        for (auto& t : touches_)
            if (t->phase_ == TouchPhase::Began || t->phase_ == TouchPhase::Moved) t->phase_ = TouchPhase::Stationary;

        // What each hovering touch hovered before this pass.
        struct Hovered {
            std::shared_ptr<Touch> touch;
            std::shared_ptr<DisplayObject> target;
        };
        std::vector<Hovered> hovered;
        for (const auto& t : touches_)
            if (t->phase_ == TouchPhase::Hover)
                if (auto target = t->target()) hovered.push_back({t, target});

        std::vector<int> seen;
        std::vector<std::shared_ptr<Touch>> changed;
        // A pass ends at the first id it has already seen. The queue 1 began, 2 began, 1 moved
        // takes two passes: both presses, then the move.
        while (!queue_.empty() && std::find(seen.begin(), seen.end(), queue_.front().id) == seen.end()) {
            const Queued q = queue_.front();
            queue_.pop_front();
            seen.push_back(q.id);
            update(q);
            if (auto t = touchWithId(q.id); t && std::find(changed.begin(), changed.end(), t) == changed.end())
                changed.push_back(t);
        }

        // The pointer left a hovered object: that object hears it once.
        std::vector<const EventDispatcher*> reached;
        // This reached list is separate from the one in dispatchTo, so an ancestor of both the old
        // and the new target hears both events.
        for (const auto& h : hovered)
            if (h.touch->target() != h.target) {
                auto event = std::make_shared<TouchEvent>(touches_, elapsed_);
                EventDispatcher::dispatchAlong(pathOf(h.target), event, reached);
            }
        dispatchTo(changed);

        // Removal waits until after dispatch, so listeners still find the ended touch in the
        // event. A pressed touch without a target stays, which keeps its later moves known.
        std::erase_if(touches_, [](const std::shared_ptr<Touch>& t) {
            return t->phase_ == TouchPhase::Ended || (t->phase_ == TouchPhase::Hover && !t->target());
        });
    }
}

void TouchProcessor::cancelTouches() {
    // Pending input goes first, so a queued press cannot start a touch after the cancel.
    queue_.clear();
    std::vector<std::shared_ptr<Touch>> ended;
    for (auto& t : touches_) {
        // Hovering touches have no press to end; they are dropped below without an event.
        if (t->phase_ == TouchPhase::Hover) continue;
        t->phase_ = TouchPhase::Ended;
        ended.push_back(t);
    }
    if (!ended.empty()) dispatchTo(ended);
    touches_.clear();
}

}  // namespace pf::gpu
