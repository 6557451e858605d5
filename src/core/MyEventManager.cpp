// The event bus: dispatch by parameter count, and the queue that carries out
// changes asked for during a dispatch.
#include "core/MyEventManager.h"

#include <memory>
#include <vector>

#include "platform/dyn/ScriptError.h"

void MyEventManager::callListener(const Entry& entry, const pf::Value& val) {
    const int params = entry.fun.length();
    if (params > kMaxListenerParams) throw pf::ScriptError("过多的参数");
    const bool hasBound = !entry.val.isNullish();
    if (params == 2) {
        const pf::Value args[] = {entry.val, val};
        entry.fun.call(args);
    } else if (params == 1) {
        const pf::Value args[] = {hasBound ? entry.val : val};
        entry.fun.call(args);
    } else {
        pf::Value args[2];
        std::size_t n = 0;
        if (hasBound) args[n++] = entry.val;
        if (!val.isNullish()) args[n++] = val;
        entry.fun.call(std::span<const pf::Value>(args, n));
    }
}

void MyEventManager::dispatchF(const std::string& type, const pf::Value& val) {
    if (isEventing) {
        arrWaite.push_back(Request{Request::Kind::Dispatch, type, pf::Fn(), val, false});
        return;
    }
    // A listener may end the frame loop, which drops the bus; it lives on
    // until this dispatch returns.
    const auto keepAlive = weak_from_this().lock();
    runDispatch(type, val);
    drain();
}

void MyEventManager::runDispatch(const std::string& type, const pf::Value& val) {
    auto found = DIC_Listener.find(type);
    if (found == DIC_Listener.end()) return;
    // Registrations do not change during a dispatch (they are queued), except
    // by destroyF, which the generation tells apart.
    std::vector<Entry> listeners;
    listeners.reserve(found->second.size());
    for (const auto& [fun, entry] : found->second) listeners.push_back(entry);

    const unsigned generation = generation_;
    isEventing = true;
    try {
        for (const Entry& entry : listeners) {
            if (generation != generation_) break;
            callListener(entry, val);
            if (entry.once && generation == generation_)
                arrWaite.push_back(Request{Request::Kind::Remove, type, entry.fun, pf::Value(), false});
        }
    } catch (...) {
        abandonDispatch();
        throw;
    }
    isEventing = false;
}

// Carries out the queue in order. A queued dispatch runs in full here, and
// what it queues joins the back of the same queue, so nested dispatches run
// one after the other without growing the stack.
void MyEventManager::drain() {
    while (!arrWaite.empty()) {
        Request request = std::move(arrWaite.front());
        arrWaite.pop_front();
        switch (request.kind) {
            case Request::Kind::Add: addNow(request.type, request.fun, request.val, request.once); break;
            case Request::Kind::Remove: removeNow(request.type, request.fun); break;
            case Request::Kind::Dispatch: runDispatch(request.type, request.val); break;
        }
    }
}

void MyEventManager::abandonDispatch() noexcept {
    isEventing = false;
    std::deque<Request> pending;
    pending.swap(arrWaite);
    for (Request& request : pending) {
        if (request.kind == Request::Kind::Add) addNow(request.type, request.fun, request.val, request.once);
        if (request.kind == Request::Kind::Remove) removeNow(request.type, request.fun);
    }
}

void MyEventManager::addListenF(const std::string& type, const pf::Fn& fun, const pf::Value& val, bool onece) {
    if (!fun) return;
    if (isEventing) {
        arrWaite.push_back(Request{Request::Kind::Add, type, fun, val, onece});
        return;
    }
    addNow(type, fun, val, onece);
}

void MyEventManager::addNow(const std::string& type, const pf::Fn& fun, const pf::Value& val, bool once) {
    if (!fun) return;
    DIC_Listener[type].set(fun, Entry{fun, once, val});
}

void MyEventManager::removeListenF(const std::string& type, const pf::Fn& fun) {
    if (isEventing) {
        arrWaite.push_back(Request{Request::Kind::Remove, type, fun, pf::Value(), false});
        return;
    }
    removeNow(type, fun);
}

void MyEventManager::removeNow(const std::string& type, const pf::Fn& fun) {
    auto found = DIC_Listener.find(type);
    if (found == DIC_Listener.end()) return;
    if (fun) found->second.erase(fun);
    if (!fun || found->second.empty()) DIC_Listener.erase(found);
}

int MyEventManager::haveListener(const std::string& type) const {
    auto found = DIC_Listener.find(type);
    return found == DIC_Listener.end() ? 0 : static_cast<int>(found->second.size());
}

void MyEventManager::destroyF() {
    DIC_Listener.clear();
    arrWaite.clear();
    ++generation_;
}

pf::Value MyEventManager::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    auto fnArg = [&](std::size_t i) {
        // The value is kept while its function is read: the pointer lives in it.
        const pf::Value v = arg(i);
        const pf::Fn* f = v.asFunction();
        return f ? *f : pf::Fn();
    };
    auto valArg = [&](std::size_t i) { return arg(i).isUndefined() ? pf::Value::null() : arg(i); };
    if (name == "dispatchF") {
        dispatchF(arg(0).toString(), valArg(1));
        return pf::Value();
    }
    if (name == "addListenF") {
        addListenF(arg(0).toString(), fnArg(1), valArg(2), arg(3).toBoolean());
        return pf::Value();
    }
    if (name == "removeListenF") {
        removeListenF(arg(0).toString(), fnArg(1));
        return pf::Value();
    }
    if (name == "haveListener") return pf::Value(haveListener(arg(0).toString()));
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
