#pragma once
// The event dispatcher that every display object, tween and the GPU runtime
// are built on. Listeners are C++ callables (removed by the id that adding
// returns) or dynamic functions (pf::Fn, removed by equality, as the system's
// classes keep the Fn they registered).
//
// Changes during a dispatch: a listener added while an event is being
// dispatched is first called for the next event; a listener removed during a
// dispatch is not called from then on, even for the current event, because
// removal usually means that its owner is going away.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Event.h"

namespace pf::gpu {

enum class EventListenerId : std::uint64_t {};

class EventDispatcher : public pf::Host {
public:
    using Listener = std::function<void(Event&)>;

    EventDispatcher();
    ~EventDispatcher() override;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    EventListenerId addEventListener(std::string_view type, Listener listener);
    // A dynamic listener; adding an equal Fn again for the same type does
    // nothing. It is called with the event when it declares a parameter.
    void addEventListener(std::string_view type, const pf::Fn& listener);
    bool removeEventListener(std::string_view type, EventListenerId id);
    bool removeEventListener(std::string_view type, const pf::Fn& listener);
    // Every listener of the type; of every type when the type is empty.
    void removeEventListeners(std::string_view type = {});
    bool hasEventListener(std::string_view type) const;
    bool hasEventListener(std::string_view type, const pf::Fn& listener) const;

    // Calls the listeners of this object and, when the event bubbles and this
    // is a display object, those of its ancestors. Both are open to classes
    // that filter or forward what they send (the engine's game clip).
    virtual void dispatchEvent(const std::shared_ptr<Event>& event);
    virtual void dispatchEventWith(std::string_view type, bool bubbles = false, pf::Value data = {});
    // Dispatches along a path fixed by the caller (the first is the target),
    // skipping objects in `skip` and adding every object reached to it; the
    // touch processor sends one event along several touches' paths so.
    static void dispatchAlong(const std::vector<std::shared_ptr<EventDispatcher>>& path,
                              const std::shared_ptr<Event>& event, std::vector<const EventDispatcher*>& skip);

    std::string_view className() const override { return "EventDispatcher"; }

protected:
    // The next object on the bubbling path; display objects answer their parent.
    virtual EventDispatcher* bubbleParent() const { return nullptr; }
    // Runs this object's own listeners for the event (no bubbling).
    void invokeListeners(Event& event, const std::shared_ptr<Event>& shared);

private:
    struct Entry {
        std::string type;
        Listener listener;
        pf::Fn fn;
        std::uint64_t id = 0;
        bool removed = false;
    };

    void markRemoved(std::size_t index);
    void add(std::shared_ptr<Entry> entry);
    // One bit per type by its length and last letter, so the question for a
    // type nobody listens to is answered without visiting the entries.
    static std::uint64_t typeBit(std::string_view type) {
        const unsigned last = type.empty() ? 0u : static_cast<unsigned char>(type.back());
        return std::uint64_t{1} << ((type.size() * 7 + last) & 63);
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    // The bits of the types added since the entries were last empty.
    std::uint64_t typeBits_ = 0;
    int dispatchDepth_ = 0;
    bool dirty_ = false;
};

}  // namespace pf::gpu
