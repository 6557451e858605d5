// An owner's listener group: its receiver on the bus, its delivery in order of
// addition, its queue during a delivery and its teardown.
#include "core/MyEventManagerOne.h"

#include <algorithm>
#include <vector>

#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/ScriptError.h"

namespace {

// Fans events from the bus out to one owner's listeners. The first listener for a name also
// registers the shared receiver on the bus; an event comes back through that receiver into
// onEventF, which calls a snapshot of the list and leaves the cleanup to endDelivery. While
// isEvent is above zero, additions and removals wait in Arr_waite, so the lists change between
// deliveries except for spent one-time entries. The bus is looked up anew for each use, and a null
// result skips that step.
MyEventManager* bus() {
    return MainManager::_instence && MainManager::_instence->MEM ? MainManager::_instence->MEM.get() : nullptr;
}

}  // namespace

struct MyEventManagerOne::State {
    // Held by shared_ptr so that a delivery's snapshot and the live list point at the same object:
    // a spent one-time entry is then erased by identity, and another entry with the same function
    // stays.
    struct Entry {
        pf::Value fun;
        pf::Value val;
        bool once = false;
    };
    struct Request {
        enum class Kind { Add, Remove } kind;
        std::string type;
        pf::Value fun;
        pf::Value val;
        bool once = false;
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    pf::OrderedMap<std::string, List> Dic_Listener;
    // Depth of running deliveries, not a flag: a listener that dispatches another event this group
    // hears raises it to 2.
    int isEvent = 0;
    // Kept in call order, so an addition followed by a removal of the same function ends with the
    // function gone.
    std::vector<Request> Arr_waite;
    bool destroyed = false;
    // The group's one receiver, registered for every name it listens to with
    // the name as bound value, so it hears (name, event value).
    pf::Fn receiver;

    void addNow(const std::string& type, const pf::Value& fun, const pf::Value& val, bool once) {
        List* list = Dic_Listener.find(type);
        if (!list) {
            Dic_Listener.set(type, List{});
            list = Dic_Listener.find(type);
            // Done just for a name's first entry. Three listeners of one name make three entries
            // but one registration, and onEventF does the fan-out.
            if (MyEventManager* b = bus()) b->addListenF(type, receiver, pf::Value(type), false);
        }
        list->push_back(std::make_shared<Entry>(Entry{fun, val, once}));
    }

    void removeNow(const std::string& type, const pf::Value& fun) {
        if (List* list = Dic_Listener.find(type)) {
            std::erase_if(*list, [&](const std::shared_ptr<Entry>& e) { return strictEquals(e->fun, fun); });
            // Entries with other functions still need the receiver, so it stays on the bus until
            // the list is empty.
            if (!list->empty()) return;
            Dic_Listener.erase(type);
        }
        if (MyEventManager* b = bus()) b->removeListenF(type, receiver);
    }

    // A lone argument may be either value: bound 5 with no event value gives (5), and event value
    // 5 with nothing bound gives (5) too. With both, the bound value comes first.
    static void call(const Entry& entry, const pf::Value& val) {
        const bool hasBound = !entry.val.isNullish();
        const bool hasValue = !val.isNullish();
        if (hasBound && hasValue) {
            const pf::Value args[] = {entry.val, val};
            Tool_Function::onRunFunction(entry.fun, std::span<const pf::Value>(args));
        } else if (hasBound || hasValue) {
            const pf::Value args[] = {hasBound ? entry.val : val};
            Tool_Function::onRunFunction(entry.fun, std::span<const pf::Value>(args));
        } else if (const pf::Fn* f = entry.fun.asFunction(); f && f->length() == 1) {
            const pf::Value args[] = {pf::Value::null()};
            Tool_Function::onRunFunction(entry.fun, std::span<const pf::Value>(args));
        } else {
            Tool_Function::onRunFunction(entry.fun);
        }
    }

    void onEventF(const std::string& type, const pf::Value& val) {
        if (destroyed) return;
        const List* live = Dic_Listener.find(type);
        if (!live) return;
        // A nested delivery of the same name can erase one-time entries from the live list, which
        // would break a loop running over it.
        const List entries = *live;
        ++isEvent;
        try {
            for (const auto& entry : entries) {
                call(*entry, val);
                // The listener may have destroyed the group; the rest of the snapshot is then not
                // called.
                if (destroyed) break;
                if (!entry->once) continue;
                if (List* list = Dic_Listener.find(type)) std::erase(*list, entry);
            }
        } catch (...) {
            // Without this step a throwing listener would leave the depth above zero, and later
            // additions and removals would stay queued.
            --isEvent;
            // An error raised while the queue is applied is dropped here, so that the listener's
            // own error is the one passed on.
            try {
                endDelivery(type);
            } catch (...) {
            }
            throw;
        }
        --isEvent;
        endDelivery(type);
    }

    void endDelivery(const std::string& type) {
        // Just the outermost delivery applies the queue. If a listener of A dispatches B, the end
        // of B finds isEvent at 1 and returns; the end of A finds 0 and goes on.
        if (destroyed || isEvent > 0) return;
        std::vector<Request> requests;
        requests.swap(Arr_waite);
        for (const Request& r : requests) {
            if (r.kind == Request::Kind::Add) addNow(r.type, r.fun, r.val, r.once);
            if (r.kind == Request::Kind::Remove) removeNow(r.type, r.fun);
        }
        // One-time entries may have emptied the list. Checking after the queue lets a waiting
        // addition for this name keep the receiver registered.
        const List* list = Dic_Listener.find(type);
        if (!list || !list->empty()) return;
        Dic_Listener.erase(type);
        if (MyEventManager* b = bus()) b->removeListenF(type, receiver);
    }

    void takeReceiversOff() {
        if (MyEventManager* b = bus())
            for (const auto& [type, list] : Dic_Listener) b->removeListenF(type, receiver);
    }
};

MyEventManagerOne::MyEventManagerOne() {
    if (!MainManager::_instence) throw pf::ScriptError("无法新建");
    state_ = std::make_shared<State>();
    // The receiver is stored inside State, so a strong capture would make State own itself and
    // never be freed.
    const std::weak_ptr<State> weak = state_;
    state_->receiver = pf::Fn(
        [weak](std::span<const pf::Value> args) {
            // The lock also holds State until the delivery returns, even if a listener deletes the
            // group meanwhile.
            if (auto s = weak.lock()) s->onEventF(args[0].toString(), args[1]);
            return pf::Value();
        },
        2);
}

MyEventManagerOne::~MyEventManagerOne() {
    if (state_->destroyed) return;
    // Stops a delivery still on the stack. Unlike destroyF, this path does not run the destroy
    // helper on functions and bound values.
    state_->destroyed = true;
    state_->takeReceiversOff();
}

void MyEventManagerOne::addListenerF(const std::string& type, const pf::Value& fun, const pf::Value& val,
                                     bool onece) {
    if (!MainManager::_instence || state_->destroyed) return;
    if (state_->isEvent > 0) {
        state_->Arr_waite.push_back(State::Request{State::Request::Kind::Add, type, fun, val, onece});
        return;
    }
    state_->addNow(type, fun, val, onece);
}

void MyEventManagerOne::removeListenerF(const std::string& type, const pf::Value& fun) {
    if (!MainManager::_instence || state_->destroyed) return;
    if (state_->isEvent > 0) {
        state_->Arr_waite.push_back(State::Request{State::Request::Kind::Remove, type, fun, pf::Value(), false});
        return;
    }
    state_->removeNow(type, fun);
}

void MyEventManagerOne::dispatchF(const std::string& type, const pf::Value& val) {
    if (MyEventManager* b = bus()) b->dispatchF(type, val);
}

void MyEventManagerOne::replayDispath(const std::string& type, const pf::Value& val) {
    if (MyEventManager* b = bus()) b->dispatchF(type + kReplySuffix, val);
}

bool MyEventManagerOne::haveListener(const std::string& type) const {
    MyEventManager* b = bus();
    return b != nullptr && b->haveListener(type) > 0;
}

void MyEventManagerOne::destroyF() {
    if (state_->destroyed) return;
    // Has to come before the move below, since the names to take off are read from Dic_Listener.
    state_->takeReceiversOff();
    auto lists = std::move(state_->Dic_Listener);
    state_->Dic_Listener.clear();
    state_->Arr_waite.clear();
    // Set before the destroy helper runs: script code called from there may come back to this
    // group, and its additions, removals or a second destroyF then do nothing.
    state_->destroyed = true;
    for (const auto& [type, list] : lists) {
        std::vector<pf::Value> entries;
        entries.reserve(list.size());
        for (const auto& e : list) entries.push_back(pf::Value::array({e->fun, e->val, pf::Value(e->once)}));
        Tool_ObjUtils::destroyF_One(pf::Value::array(std::move(entries)));
    }
}
