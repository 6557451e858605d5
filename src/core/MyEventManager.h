#pragma once
// MyEventManager: the one global bus of named events (`MainManager.MEM`). An
// event is a name and one optional value; a listener is registered for a name
// with an optional bound value and a once flag, and is called with the bound
// value and the event value according to how many parameters it declares:
//
//   0 (a rest list)  the bound value and the event value, each only when present
//   1                the bound value when present, else the event value
//   2                the bound value and the event value, absent ones included
//   3 or more        the dispatch raises "过多的参数"
//
// Re-entrance is handled by a queue, not by locks: registrations, removals and
// dispatches asked for while a dispatch runs are carried out after it, in the
// order they were asked for. So a listener removed during a dispatch is still
// called in it if it has not been yet, a listener added during a dispatch
// hears only later ones, and a dispatch from inside a listener runs after the
// current one has called all its listeners, never inside it.
//
// If a listener raises, the bus leaves its dispatching state and the error goes
// on to the caller; the registrations and removals queued so far are carried
// out, the dispatches queued so far are dropped (running listeners while an
// error is on its way would only pile errors on it).
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/Value.h"

class MyEventManager : public pf::Host {
public:
    // The parameter count from which a listener is refused.
    static constexpr int kMaxListenerParams = 2;

    MyEventManager() = default;
    MyEventManager(const MyEventManager&) = delete;
    MyEventManager& operator=(const MyEventManager&) = delete;

    void dispatchF(const std::string& type, const pf::Value& val = pf::Value::null());
    // Registering the same function for the same name again replaces its
    // bound value and once flag.
    void addListenF(const std::string& type, const pf::Fn& fun, const pf::Value& val = pf::Value::null(),
                    bool onece = false);
    // An empty function removes every listener of the name.
    void removeListenF(const std::string& type, const pf::Fn& fun = pf::Fn());
    // Listeners registered for the name; queued registrations do not count.
    int haveListener(const std::string& type) const;
    // Forgets every registration of every name, and whatever waits in the queue.
    void destroyF();

    std::string_view className() const override { return "MyEventManager"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    struct Entry {
        pf::Fn fun;
        bool once = false;
        pf::Value val;
    };
    struct Request {
        enum class Kind { Add, Remove, Dispatch } kind;
        std::string type;
        pf::Fn fun;
        pf::Value val;
        bool once = false;
    };
    using Listeners = pf::OrderedMap<pf::Fn, Entry, pf::FnHash>;

    void runDispatch(const std::string& type, const pf::Value& val);
    void drain();
    void addNow(const std::string& type, const pf::Fn& fun, const pf::Value& val, bool once);
    void removeNow(const std::string& type, const pf::Fn& fun);
    // Leaves the dispatching state after a listener raised.
    void abandonDispatch() noexcept;
    static void callListener(const Entry& entry, const pf::Value& val);

    std::unordered_map<std::string, Listeners> DIC_Listener;
    bool isEventing = false;
    std::deque<Request> arrWaite;
    // Raised by destroyF, so that a dispatch under way stops calling listeners.
    unsigned generation_ = 0;
};
