// The animation clock.
#include "platform/gpu/Juggler.h"

#include "platform/dyn/Object.h"
#include "platform/gpu/DelayedCall.h"
#include "platform/gpu/Tween.h"

namespace pf::gpu {

namespace {
// Passes elapsed seconds to a list of animatables and keeps a second list of parked ones that get
// no time. Adding an object hands out an id and, if it can dispatch events, listens for its
// removal event, which takes it off again and may put a finished tween's successor on. Removing a
// running object only empties its slot, so the walk in advanceTime keeps its indices; the end of
// that walk erases the empty slots. Ids come from one counter shared by all jugglers and start at
// 1, because 0 means no entry.
Juggler::Id nextId = 1;
}

Juggler::Juggler() = default;

// The listeners capture this juggler, and the objects may outlive it, so they must be taken off
// first.
Juggler::~Juggler() { purge(); }

int Juggler::indexOf(const Animatable* object) const {
    // Emptied slots hold null, so a null lookup would match one of them without the second test.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].object.get() == object && object != nullptr) return static_cast<int>(i);
    return -1;
}

Juggler::Id Juggler::add(std::shared_ptr<Animatable> object) {
    if (!object || indexOf(object.get()) >= 0) return 0;
    const Animatable* raw = object.get();
    // A parked copy goes first, listener included; otherwise unpark() would put the object on the
    // clock twice. The object gets a new id.
    dropParked([raw](const Entry& e) { return e.object.get() == raw; });
    Entry e;
    e.object = object;
    e.id = nextId++;
    if (auto* d = dynamic_cast<EventDispatcher*>(object.get())) {
        Animatable* raw = object.get();
        // The listener captures a raw pointer, since a shared one stored in the object's own
        // listener would keep the object alive.
        e.listener = d->addEventListener(Event::kRemoveFromJuggler, [this, raw](Event&) { onRemoveEvent(raw); });
    }
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

void Juggler::onRemoveEvent(Animatable* object) {
    const int i = indexOf(object);
    if (i < 0) {
        dropParked([object](const Entry& e) { return e.object.get() == object; });
        return;
    }
    // removeAt may drop the last reference, and the tween is still read below.
    std::shared_ptr<Animatable> hold = entries_[static_cast<std::size_t>(i)].object;
    removeAt(static_cast<std::size_t>(i));
    // The next tween goes to the end of the list, so when this happens during an advance it first
    // moves in the following one.
    if (auto* t = dynamic_cast<Tween*>(object); t && t->isComplete() && t->nextTween()) add(t->nextTween());
}

bool Juggler::contains(const Animatable* object) const { return indexOf(object) >= 0; }

void Juggler::removeAt(std::size_t i) {
    Entry& e = entries_[i];
    if (auto* d = dynamic_cast<EventDispatcher*>(e.object.get())) d->removeEventListener(Event::kRemoveFromJuggler, e.listener);
    // The slot stays (empty) while an advance may be walking the list; the
    // advance compacts it.
    e.object.reset();
    e.id = 0;
}

void Juggler::dropParked(const std::function<bool(const Entry&)>& match) {
    std::erase_if(parked_, [&](const Entry& e) {
        if (!match(e)) return false;
        // Erasing the entry alone would leave a listener that still calls this juggler.
        if (auto* d = dynamic_cast<EventDispatcher*>(e.object.get())) d->removeEventListener(Event::kRemoveFromJuggler, e.listener);
        return true;
    });
}

bool Juggler::remove(const Animatable* object) {
    if (object == nullptr) return false;
    // dropParked reports nothing, so a changed count tells whether a parked entry went.
    const std::size_t before = parked_.size();
    dropParked([object](const Entry& e) { return e.object.get() == object; });
    const int i = indexOf(object);
    if (i >= 0) removeAt(static_cast<std::size_t>(i));
    return i >= 0 || parked_.size() != before;
}

bool Juggler::removeById(Id id) {
    if (id == 0) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id && entries_[i].object) {
            removeAt(i);
            return true;
        }
    const std::size_t before = parked_.size();
    dropParked([id](const Entry& e) { return e.id == id; });
    return parked_.size() != before;
}

void Juggler::park(const Animatable* keep) {
    for (Entry& e : entries_) {
        if (!e.object || e.object.get() == keep) continue;
        // The whole entry moves, so its id stays valid for removeById and its listener stays
        // attached during the pause.
        parked_.push_back(std::move(e));
        // The slot stays (empty) while an advance may be walking the list.
        e.object.reset();
        e.id = 0;
    }
}

void Juggler::unpark() {
    std::vector<Entry> back = std::move(parked_);
    parked_.clear();
    // No duplicate check is needed, as add() takes an object out of the parked list before running
    // it.
    for (Entry& e : back) entries_.push_back(std::move(e));
}

std::vector<std::shared_ptr<Animatable>> Juggler::objects() const {
    std::vector<std::shared_ptr<Animatable>> out;
    for (const auto& e : entries_)
        if (e.object) out.push_back(e.object);
    return out;
}

std::size_t Juggler::numObjects() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.object ? 1 : 0;
    return n;
}

void Juggler::purge() {
    // Slots are emptied, not erased, so this may run from within an advance. Elapsed time and time
    // scale are kept.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].object) removeAt(i);
    dropParked([](const Entry&) { return true; });
}

void Juggler::removeTweens(const pf::Host* target) {
    if (target == nullptr) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The cast gives null for an emptied slot as well as for anything that is not a tween.
        auto* t = dynamic_cast<Tween*>(entries_[i].object.get());
        if (t != nullptr && t->target().get() == target) removeAt(i);
    }
    dropParked([target](const Entry& e) {
        auto* t = dynamic_cast<Tween*>(e.object.get());
        return t != nullptr && t->target().get() == target;
    });
}

bool Juggler::containsTweens(const pf::Host* target) const {
    if (target == nullptr) return false;
    for (const auto& e : entries_) {
        auto* t = dynamic_cast<Tween*>(e.object.get());
        if (t != nullptr && t->target().get() == target) return true;
    }
    return false;
}

void Juggler::removeDelayedCalls(const pf::Fn& callback) {
    // Calls made from a std::function carry an empty pf::Fn, which an empty callback could match.
    if (!callback) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* d = dynamic_cast<DelayedCall*>(entries_[i].object.get());
        if (d != nullptr && d->callback().fn == callback) removeAt(i);
    }
    dropParked([&callback](const Entry& e) {
        auto* d = dynamic_cast<DelayedCall*>(e.object.get());
        return d != nullptr && d->callback().fn == callback;
    });
}

bool Juggler::containsDelayedCalls(const pf::Fn& callback) const {
    if (!callback) return false;
    for (const auto& e : entries_) {
        auto* d = dynamic_cast<DelayedCall*>(e.object.get());
        if (d != nullptr && d->callback().fn == callback) return true;
    }
    return false;
}

Juggler::Id Juggler::delayCall(AnimationCallback call, double delay) {
    if (!call) return 0;
    return add(std::make_shared<DelayedCall>(std::move(call), delay));
}

Juggler::Id Juggler::repeatCall(AnimationCallback call, double interval, int repeatCount) {
    if (!call) return 0;
    auto d = std::make_shared<DelayedCall>(std::move(call), interval);
    d->setRepeatCount(repeatCount);
    return add(d);
}

Juggler::Id Juggler::tween(std::shared_ptr<pf::Host> target, double time, const pf::Value& properties) {
    if (!target) return 0;
    auto t = std::make_shared<Tween>(target, time);
    auto obj = properties.asObject();
    if (obj) {
        // Reads a function and its arguments by name, "onComplete" with "onCompleteArgs". Without
        // a function the result is empty and the setter below is skipped; arguments that are not
        // an array are ignored.
        auto callback = [&](const char* name) -> AnimationCallback {
            const pf::Value f = properties.get(name);
            if (!f.isFunction()) return {};
            pf::ValueList args;
            const pf::Value a = properties.get(std::string_view(std::string(name) + "Args"));
            for (std::size_t i = 0; i < a.length() && a.isArray(); ++i) args.push_back(a.at(i));
            return AnimationCallback{{}, *f.asFunction(), std::move(args)};
        };
        // For {x: 100, delay: 0.5, onComplete: f}, x is animated to 100, the delay is set, and
        // onComplete is left for the lookups after the loop. Other keys whose value is not a
        // number are ignored.
        for (const auto& [key, value] : *obj) {
            if (key == "delay") t->setDelay(value.toNumber());
            else if (key == "repeatCount") t->setRepeatCount(value.toInt32());
            else if (key == "repeatDelay") t->setRepeatDelay(value.toNumber());
            else if (key == "reverse") t->setReverse(value.toBoolean());
            else if (key == "roundToInt") t->setRoundToInt(value.toBoolean());
            else if (key == "transition") t->setTransition(value.toString());
            else if (key == "onStart" || key == "onUpdate" || key == "onRepeat" || key == "onComplete" ||
                     key.ends_with("Args")) continue;
            else if (value.isNumber()) t->animate(key, value.toNumber());
        }
        if (auto c = callback("onStart")) t->setOnStart(c.fn, c.args);
        if (auto c = callback("onUpdate")) t->setOnUpdate(c.fn, c.args);
        if (auto c = callback("onRepeat")) t->setOnRepeat(c.fn, c.args);
        if (auto c = callback("onComplete")) t->setOnComplete(c.fn, c.args);
    }
    return add(t);
}

void Juggler::advanceTime(double seconds) {
    // Written as a negation so that NaN is turned away along with negative times.
    if (!(seconds >= 0)) return;
    // Objects and elapsedTime_ both get scaled time: 0.04 seconds at scale 0.5 counts as 0.02. At
    // scale 0 the objects are still called, with 0.
    seconds *= timeScale_;
    elapsedTime_ += seconds;
    // The count is taken before the walk, so objects appended by callbacks wait; the second test
    // below covers a list that shrinks meanwhile.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        // This copy keeps the object alive if its own advance removes it, and stays valid when an
        // add reallocates the list.
        std::shared_ptr<Animatable> object = entries_[i].object;
        if (object) object->advanceTime(seconds);
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.object; });
}

}  // namespace pf::gpu
