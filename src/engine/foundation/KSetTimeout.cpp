// KSetTimeout: timeouts and intervals on the engine clock, stepped by the
// GPU layer's animation clock.
#include "engine/foundation/KSetTimeout.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"

namespace {

std::shared_ptr<KSetTimeout>& sharedService() {
    // Created on first use; getInstance, instance and dispose all work on this one slot.
    static std::shared_ptr<KSetTimeout> service;
    return service;
}

}  // namespace

KSetTimeout::KSetTimeout() = default;
KSetTimeout::~KSetTimeout() = default;

KSetTimeout& KSetTimeout::getInstance() {
    std::shared_ptr<KSetTimeout>& service = sharedService();
    if (!service) {
        service = std::make_shared<KSetTimeout>();
        // ensureOnClock uses shared_from_this, so it can only be called once the shared pointer
        // exists and not from the constructor.
        Util::addInstanceManage(service.get(), [] { KSetTimeout::dispose(); });
        service->ensureOnClock();
    }
    return *service;
}

// Never creates the service; the answer is null before the first getInstance and after dispose.
KSetTimeout* KSetTimeout::instance() { return sharedService().get(); }

void KSetTimeout::dispose() {
    // The slot is emptied first, so the service is no longer reachable while it is being taken
    // down.
    std::shared_ptr<KSetTimeout> service = std::move(sharedService());
    if (!service) return;
    Util::removeInstanceManage(service.get());
    service->leaveClock();
}

void KSetTimeout::ensureOnClock() {
    pf::gpu::GpuRuntime* current = pf::gpu::GpuRuntime::current();
    // Without a running GPU layer nothing is joined. Each schedule call tries again, so entries
    // made early are stepped once a runtime exists.
    if (!current) return;
    if (renderer_ == current && current->juggler().contains(this)) return;
    renderer_ = current;
    current->juggler().add(shared_from_this());
}

void KSetTimeout::leaveClock() {
    // The remembered runtime is only compared, not used, because it may have been replaced since.
    pf::gpu::GpuRuntime* current = pf::gpu::GpuRuntime::current();
    if (current && renderer_ == current) current->juggler().remove(this);
}

double KSetTimeout::schedule(std::vector<Entry>& list, Entry entry, double delay) {
    ensureOnClock();
    entry.time = getNow() + delay;
    entry.delay = delay;
    // Timeouts and intervals draw from one counter, so an id is not shared between the two lists.
    entry.id = ++timeoutNum_;
    list.push_back(std::move(entry));
    return list.back().id;
}

double KSetTimeout::setTimeout(const pf::Fn& closure, double delay, pf::ValueList args) {
    // 0 stands for "nothing scheduled", and the clear methods ignore it, so the result can be
    // passed back unchecked.
    if (!closure) return 0;
    return schedule(catchV_, Entry{closure, {}, 0, std::move(args), 0, 0}, delay);
}

double KSetTimeout::setTimeout(Native closure, double delay) {
    if (!closure) return 0;
    return schedule(catchV_, Entry{{}, std::move(closure), 0, {}, 0, 0}, delay);
}

double KSetTimeout::setInterval(const pf::Fn& closure, double delay, pf::ValueList args) {
    if (!closure) return 0;
    return schedule(intervalV_, Entry{closure, {}, 0, std::move(args), 0, 0}, delay);
}

double KSetTimeout::setInterval(Native closure, double delay) {
    if (!closure) return 0;
    return schedule(intervalV_, Entry{{}, std::move(closure), 0, {}, 0, 0}, delay);
}

bool KSetTimeout::ignoredId(double id) { return std::isnan(id) || id == 0 || id == -1; }

void KSetTimeout::clearTimeout(double id) {
    if (ignoredId(id)) return;
    std::erase_if(catchV_, [id](const Entry& e) { return e.id == id; });
}

void KSetTimeout::clearTimeout(const pf::Fn& closure) {
    // Removes the first match only, so a closure scheduled twice still runs once. Native callbacks
    // have no closure to compare and can be cleared by id alone.
    auto it = std::find_if(catchV_.begin(), catchV_.end(),
                           [&](const Entry& e) { return e.closure && e.closure == closure; });
    if (it != catchV_.end()) catchV_.erase(it);
}

void KSetTimeout::clearInterval(double id) {
    if (ignoredId(id)) return;
    std::erase_if(intervalV_, [id](const Entry& e) { return e.id == id; });
}

void KSetTimeout::clearInterval(const pf::Fn& closure) {
    auto it = std::find_if(intervalV_.begin(), intervalV_.end(),
                           [&](const Entry& e) { return e.closure && e.closure == closure; });
    if (it != intervalV_.end()) intervalV_.erase(it);
}

void KSetTimeout::clearAll() {
    catchV_.clear();
    intervalV_.clear();
}

double KSetTimeout::getNow() {
    // Reading the time also moves `now_`, the value advanceTime compares due times with.
    now_ = Util::timestamp();
    return now_;
}

void KSetTimeout::stopTimeout() {
    try {
        leaveClock();
    } catch (...) {
    }
    // The flag halts advanceTime even if leaving the clock failed. Entries keep their due times,
    // so those that passed meanwhile run on the first step after startTimeout.
    isStop_ = true;
}

void KSetTimeout::startTimeout() {
    isStop_ = false;
    try {
        ensureOnClock();
    } catch (...) {
    }
}

void KSetTimeout::run(Entry& entry) {
    if (entry.native)
        entry.native();
    else
        entry.closure.call(entry.para);
}

void KSetTimeout::advanceTime(double seconds) {
    if (isStop_) return;
    // A callback may dispose the shared service; keep it alive for the step.
    std::shared_ptr<KSetTimeout> self = shared_from_this();
    if (addTime) allTime += seconds;
    lnow_ += seconds * 1000;
    getNow();

    while (true) {
        // The search restarts after each callback, since it may have added or cleared timeouts.
        // Due entries run in the order they were scheduled, not by due time.
        auto due = std::find_if(catchV_.begin(), catchV_.end(), [this](const Entry& e) { return e.time <= now_; });
        if (due == catchV_.end()) break;
        // Taken out of the list before it runs, so a callback that schedules or clears cannot
        // disturb it, and one that throws is not repeated.
        Entry entry = std::move(*due);
        catchV_.erase(due);
        try {
            run(entry);
        } catch (const std::exception& e) {
            Log::debug(std::string("SetTimeoutErr:") + e.what(), Log::ERROR);
        } catch (...) {
            Log::debug("SetTimeoutErr:", Log::ERROR);
        }
    }

    // Each interval present at the start of the pass is looked at once, by
    // id, since a callback may add or remove intervals.
    std::vector<double> ids;
    ids.reserve(intervalV_.size());
    for (const Entry& e : intervalV_) ids.push_back(e.id);
    for (double id : ids) {
        auto it = std::find_if(intervalV_.begin(), intervalV_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == intervalV_.end() || it->time > now_) continue;
        // The callback may grow or shrink the list and invalidate `it`, so a copy is run and the
        // entry is looked up again afterwards.
        Entry copy = *it;
        try {
            run(copy);
        } catch (...) {
            continue;  // the due time stays, so it runs again next frame
        }
        it = std::find_if(intervalV_.begin(), intervalV_.end(), [id](const Entry& e) { return e.id == id; });
        // Counted from the old due time, not from now, which prevents drift. An interval of 100
        // due at 1000 but run at 1250 is next due at 1100, so it runs once per step until it has
        // caught up.
        if (it != intervalV_.end()) it->time += it->delay;
    }
}
