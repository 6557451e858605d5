// Due-ordered wall-clock timers with cancel and drift-free repetition.
#include "platform/runtime/TimerQueue.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pf {

void TimerQueue::add(std::uint64_t id, double nowMs, double delayMs, bool repeating, std::function<void()> callback) {
    const double delay = std::isnan(delayMs) ? 0.0 : std::max(delayMs, 0.0);
    auto timer = std::make_shared<Timer>();
    timer->id = id;
    timer->due = nowMs + delay;
    timer->interval = repeating ? std::max(delay, kMinRepeatIntervalMs) : 0.0;
    timer->callback = std::move(callback);
    schedule_.emplace(Key{timer->due, id}, timer);
    byId_.emplace(id, std::move(timer));
}

bool TimerQueue::cancel(std::uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return false;
    it->second->done = true;
    unschedule(*it->second);
    byId_.erase(it);
    return true;
}

void TimerQueue::clear() {
    for (auto& [id, timer] : byId_) timer->done = true;
    schedule_.clear();
    byId_.clear();
}

std::optional<double> TimerQueue::nextDue() const {
    if (schedule_.empty()) return std::nullopt;
    return schedule_.begin()->first.first;
}

void TimerQueue::fire(double nowMs) {
    // Taking the due set first is what keeps timers armed by callbacks out of
    // this pass.
    std::vector<std::shared_ptr<Timer>> due;
    for (auto it = schedule_.begin(); it != schedule_.end() && it->first.first <= nowMs; ++it)
        due.push_back(it->second);

    for (auto& timer : due) {
        if (timer->done) continue;
        unschedule(*timer);
        if (timer->interval > 0.0) {
            // The next tick on the timer's own grid strictly after now.
            const double behind = std::floor((nowMs - timer->due) / timer->interval);
            timer->due += (behind + 1.0) * timer->interval;
            if (timer->due <= nowMs) timer->due += timer->interval;
            schedule_.emplace(Key{timer->due, timer->id}, timer);
        } else {
            timer->done = true;
            byId_.erase(timer->id);
        }
        // `timer` is held here, so the callback may cancel its own timer.
        timer->callback();
    }
}

}  // namespace pf
