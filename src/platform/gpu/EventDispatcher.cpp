// Listener bookkeeping and dispatch, with bubbling along bubbleParent().
#include "platform/gpu/EventDispatcher.h"

#include <algorithm>
#include <utility>

namespace pf::gpu {

namespace {
// Each dispatcher keeps its listeners of all types in one list, in the order they were added, and
// a dispatch calls those whose type matches. While a dispatch runs, entries are only marked as
// removed, and the outermost one sweeps them out at its end, so positions stay valid for nested
// dispatches. A small bit mask answers quickly that a type has no listeners. Listener ids come
// from this one counter, shared by all dispatchers.
std::uint64_t nextListenerId = 1;
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

EventListenerId EventDispatcher::addEventListener(std::string_view type, Listener listener) {
    auto entry = std::make_shared<Entry>();
    entry->type = std::string(type);
    entry->listener = std::move(listener);
    entry->id = nextListenerId++;
    const EventListenerId id{entry->id};
    add(std::move(entry));
    return id;
}

void EventDispatcher::add(std::shared_ptr<Entry> entry) {
    typeBits_ |= typeBit(entry->type);
    entries_.push_back(std::move(entry));
}

// An empty function is ignored. The duplicate check skips entries marked as removed, so a listener
// removed during a dispatch can be added again at once.
void EventDispatcher::addEventListener(std::string_view type, const pf::Fn& listener) {
    if (!listener || hasEventListener(type, listener)) return;
    auto entry = std::make_shared<Entry>();
    entry->type = std::string(type);
    entry->fn = listener;
    entry->id = nextListenerId++;
    add(std::move(entry));
}

void EventDispatcher::markRemoved(std::size_t index) {
    entries_[index]->removed = true;
    // Erasing during a dispatch would shift the entries that invokeListeners is stepping through,
    // so the entry is then only marked.
    if (dispatchDepth_ == 0) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        // Several types can share a bit, so one cannot be cleared for a single type; the mask is
        // reset only when no entry is left.
        if (entries_.empty()) typeBits_ = 0;
    } else {
        dirty_ = true;
    }
}

bool EventDispatcher::removeEventListener(std::string_view type, EventListenerId id) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = *entries_[i];
        if (!e.removed && e.id == static_cast<std::uint64_t>(id) && e.type == type) {
            markRemoved(i);
            return true;
        }
    }
    return false;
}

bool EventDispatcher::removeEventListener(std::string_view type, const pf::Fn& listener) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = *entries_[i];
        if (!e.removed && e.fn && e.fn == listener && e.type == type) {
            markRemoved(i);
            return true;
        }
    }
    return false;
}

void EventDispatcher::removeEventListeners(std::string_view type) {
    // Runs backwards because markRemoved may erase the entry, which shifts only entries already
    // visited.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i]->removed) continue;
        if (type.empty() || entries_[i]->type == type) markRemoved(i);
    }
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    // A clear bit proves that there is no listener, but a set bit proves nothing: "change" and
    // "resize" both have 6 letters ending in e, giving 42 + 101 = 143 and so bit 15. The entries
    // must then be checked.
    if (!(typeBits_ & typeBit(type))) return false;
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return !e->removed && e->type == type; });
}

bool EventDispatcher::hasEventListener(std::string_view type, const pf::Fn& listener) const {
    if (!(typeBits_ & typeBit(type))) return false;
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return !e->removed && e->fn && e->fn == listener && e->type == type;
    });
}

void EventDispatcher::invokeListeners(Event& event, const std::shared_ptr<Event>& shared) {
    if (entries_.empty()) return;
    // Keep this object alive while its listeners run: one of them may drop
    // the last reference to it (a clip disposing itself on completion).
    std::shared_ptr<const pf::Host> keepAlive = weak_from_this().lock();
    // Taken before the first call, so listeners added meanwhile wait for the next event. The list
    // cannot shrink below it while the depth is above zero.
    const std::size_t count = entries_.size();
    ++dispatchDepth_;
    // A destructor does the sweep so that it also runs when a listener throws. It is declared
    // after keepAlive and thus destroyed before it, while the object still exists.
    struct Guard {
        EventDispatcher& self;
        ~Guard() {
            if (--self.dispatchDepth_ != 0 || !self.dirty_) return;
            std::erase_if(self.entries_, [](const auto& e) { return e->removed; });
            if (self.entries_.empty()) self.typeBits_ = 0;
            self.dirty_ = false;
        }
    } guard{*this};
    event.currentTarget_ = this;
    for (std::size_t i = 0; i < count; ++i) {
        // Copies the pointer, as a listener that adds another one may reallocate the list.
        std::shared_ptr<Entry> entry = entries_[i];
        if (entry->removed || entry->type != event.type()) continue;
        if (entry->listener) {
            entry->listener(event);
        } else if (entry->fn.length() >= 1) {
            entry->fn(pf::Value(shared));
        } else {
            entry->fn();
        }
        if (event.stopsImmediatePropagation()) break;
    }
}

void EventDispatcher::dispatchEvent(const std::shared_ptr<Event>& event) {
    if (!event) return;
    event->target_ = this;
    // Cleared on each dispatch, so an event stopped earlier can be sent again, as broadcasts do
    // with one event for many receivers.
    event->stopsPropagation_ = false;
    event->stopsImmediatePropagation_ = false;
    if (!event->bubbles()) {
        invokeListeners(*event, event);
        return;
    }
    // The path is fixed before any listener runs, so that listeners moving
    // objects around do not change where this event goes. Hold each object
    // that is shared, so that none disappears under the dispatch.
    std::vector<EventDispatcher*> path;
    // An object not owned by a shared pointer yields null here and is not held.
    std::vector<std::shared_ptr<const pf::Host>> holders;
    for (EventDispatcher* d = this; d != nullptr; d = d->bubbleParent()) {
        path.push_back(d);
        holders.push_back(d->weak_from_this().lock());
    }
    for (EventDispatcher* d : path) {
        d->invokeListeners(*event, event);
        // Checked after the object's listeners ran, so stopPropagation still lets the rest of them
        // hear the event.
        if (event->stopsPropagation()) break;
    }
}

void EventDispatcher::dispatchAlong(const std::vector<std::shared_ptr<EventDispatcher>>& path,
                                    const std::shared_ptr<Event>& event, std::vector<const EventDispatcher*>& skip) {
    if (!event || path.empty()) return;
    // The first object is the target even when it is in the skip list and its listeners are not
    // called.
    event->target_ = path.front().get();
    event->stopsPropagation_ = false;
    event->stopsImmediatePropagation_ = false;
    for (const auto& d : path) {
        if (!d || std::find(skip.begin(), skip.end(), d.get()) != skip.end()) continue;
        // Recorded before the listeners run. When the caller passes the same list for several
        // paths, a shared ancestor hears the event once.
        skip.push_back(d.get());
        d->invokeListeners(*event, event);
        if (event->stopsPropagation()) break;
    }
}

void EventDispatcher::dispatchEventWith(std::string_view type, bool bubbles, pf::Value data) {
    // Saves creating an event that nobody hears. A bubbling one must go on, since an ancestor may
    // listen.
    if (!bubbles && !hasEventListener(type)) return;
    dispatchEvent(std::make_shared<Event>(std::string(type), bubbles, std::move(data)));
}

}  // namespace pf::gpu
