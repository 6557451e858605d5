#pragma once
// The wall-clock timers of the process, fired by the runtime during the timers
// phase of each frame.
//
// Due timers fire in due-time order, ties by creation order. A timer made
// while the queue fires waits for the next pass even when it is already due,
// so a zero-delay timer that re-arms itself runs once per frame, not forever.
// A timer cancelled during a pass does not fire from then on.
//
// A repeating timer that fell behind (a long frame, a suspended process)
// fires once and then keeps to its original grid: the missed ticks are
// dropped, not delivered as a burst of catch-up calls.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace pf {

class TimerQueue {
public:
    // A repeating timer's period is at least this long, so that a zero or
    // negative interval cannot make the next-tick arithmetic loop.
    static constexpr double kMinRepeatIntervalMs = 1.0;

    // Arms a timer due `delayMs` after `nowMs`. A negative or NaN delay means
    // "as soon as possible"; an infinite one never comes due.
    void add(std::uint64_t id, double nowMs, double delayMs, bool repeating, std::function<void()> callback);
    // True when the timer was armed and has not fired for good or been
    // cancelled before.
    bool cancel(std::uint64_t id);
    bool contains(std::uint64_t id) const { return byId_.contains(id); }
    std::size_t size() const { return byId_.size(); }
    void clear();
    // The due time of the earliest timer, if any.
    std::optional<double> nextDue() const;

    // Fires every timer that was armed before this call and is due at `nowMs`.
    void fire(double nowMs);

private:
    struct Timer {
        std::uint64_t id;
        double due;
        double interval;  // 0 for a one-shot timer
        std::function<void()> callback;
        bool done = false;  // fired for good or cancelled
    };
    using Key = std::pair<double, std::uint64_t>;  // (due, creation order)

    void unschedule(const Timer& t) { schedule_.erase(Key{t.due, t.id}); }

    std::map<Key, std::shared_ptr<Timer>> schedule_;
    std::unordered_map<std::uint64_t, std::shared_ptr<Timer>> byId_;
};

}  // namespace pf
