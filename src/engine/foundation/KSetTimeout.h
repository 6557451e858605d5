#pragma once
// KSetTimeout: the engine's frame-driven timeouts and intervals. Due times
// are on the engine clock (Util::timestamp, milliseconds); the service is
// an animatable of the GPU layer's animation clock and checks its lists once
// per frame there, so every callback runs between frames on the frame
// thread. It pauses with the engine (stop/play) and can leave the clock and
// join it again (stopTimeout/startTimeout).
//
// Ids count up from 2 within one service; a service made after a dispose
// starts again with empty lists.
#include <functional>
#include <memory>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"

namespace pf::gpu {
class GpuRuntime;
}

class KSetTimeout : public pf::gpu::Animatable, public std::enable_shared_from_this<KSetTimeout> {
public:
    using Native = std::function<void()>;

    static KSetTimeout& getInstance();
    // The shared service, or null (disposal paths test it so as not to make one).
    static KSetTimeout* instance();
    static void dispose();

    // 0 when the closure is empty; else the id of one call of the closure
    // with args at clock + delay ms.
    double setTimeout(const pf::Fn& closure, double delay, pf::ValueList args = {});
    double setTimeout(Native closure, double delay);
    double setInterval(const pf::Fn& closure, double delay, pf::ValueList args = {});
    double setInterval(Native closure, double delay);
    // By id (0, -1 and NaN do nothing) or by function (the oldest entry of it).
    void clearTimeout(double id);
    void clearTimeout(const pf::Fn& closure);
    void clearInterval(double id);
    void clearInterval(const pf::Fn& closure);
    void clearAll();
    int timeoutLen() const { return static_cast<int>(catchV_.size() + intervalV_.size()); }

    double getNow();
    double localNow() const { return lnow_; }
    double timeScale() const { return timeScale_; }
    void timeScale(double value) { timeScale_ = value; }
    bool isStop() const { return isStop_; }
    void stop() { isStop_ = true; }
    void play() { isStop_ = false; }
    void stopTimeout();
    void startTimeout();

    // The frame step: timeouts due by the clock run oldest first (one that
    // a callback adds with delay 0 runs in the same frame); each due
    // interval runs once.
    void advanceTime(double seconds) override;

    // Sum of frame times while addTime is set.
    double allTime = 0;
    bool addTime = false;

    KSetTimeout();
    ~KSetTimeout() override;

private:
    struct Entry {
        pf::Fn closure;
        Native native;
        double time = 0;
        pf::ValueList para;
        double id = 0;
        double delay = 0;
    };

    double schedule(std::vector<Entry>& list, Entry entry, double delay);
    void ensureOnClock();
    void leaveClock();
    static bool ignoredId(double id);
    static void run(Entry& entry);

    double timeoutNum_ = 1;
    double now_ = 0;
    bool isStop_ = false;
    double lnow_ = 0;
    double timeScale_ = 1;
    pf::gpu::GpuRuntime* renderer_ = nullptr;
    std::vector<Entry> catchV_;     // oldest first
    std::vector<Entry> intervalV_;  // oldest first
};
