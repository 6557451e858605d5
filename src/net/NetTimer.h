#pragma once
// NetTimer: one delayed call on NetClock that its owner can disarm, and that
// disarms itself when the owner goes. It remembers the clock that armed it,
// so a clock installed later does not strand the call.
#include <functional>
#include <memory>

#include "net/NetClock.h"

class NetTimer {
public:
    NetTimer() = default;
    ~NetTimer() { disarm(); }
    NetTimer(const NetTimer&) = delete;
    NetTimer& operator=(const NetTimer&) = delete;

    // Replaces a call still armed.
    void arm(double seconds, std::function<void()> call);
    void disarm();
    bool armed() const { return id_ != 0; }

private:
    std::weak_ptr<NetClock> clock_;
    NetClock::Id id_ = 0;
};
