// MyPools: named first-in, first-out pools with a maximum size.
#include "core/tools/MyPools.h"

#include <vector>

#include "core/tools/ClassValue.h"
#include "core/tools/HostMethod.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_ObjUtils.h"

namespace {

// Keeps values under pool names and hands them back in the order they came, up to a limit per
// name. A name has to be registered before anything is kept under it; a value that finds no pool
// or a full one goes to Tool_ObjUtils::destroyF_One, as do the values still held when a pool is
// removed. Teardown detaches those values from the map first, because destroying one may call back
// in here. Scripts reach the same methods through callMethod.
std::shared_ptr<MyPools>& singleton() {
    static std::shared_ptr<MyPools> instance;
    return instance;
}

constexpr std::string_view kMethods[] = {"registF", "hasPool", "getFromPool", "returnToPool", "removeF", "destroyF"};

}  // namespace

std::shared_ptr<MyPools> MyPools::getInstance() {
    auto& instance = singleton();
    if (!instance) instance = std::make_shared<MyPools>();
    return instance;
}

void MyPools::registF(std::string_view name, std::size_t max) {
    // Registering a name again destroys what its old pool held, so this is not a way to change
    // only the limit.
    removeF(name);
    Pool pool;
    pool.max = max;
    pools_.set(std::string(name), std::move(pool));
}

bool MyPools::hasPool(std::string_view name) const { return pools_.contains(std::string(name)); }

pf::Value MyPools::getFromPool(std::string_view name) {
    Pool* pool = pools_.find(std::string(name));
    if (!pool || pool->held.empty()) return pf::Value::null();
    pf::Value object = std::move(pool->held.front());
    pool->held.pop_front();
    return object;
}

void MyPools::returnToPool(std::string_view name, const pf::Value& object) {
    Pool* pool = pools_.find(std::string(name));
    // A limit of 0 makes the pool refuse every value, since 0 held is already at the limit.
    if (!pool || pool->held.size() >= pool->max) {
        Tool_ObjUtils::destroyF_One(object);
        return;
    }
    pool->held.push_back(object);
}

void MyPools::removeF(std::string_view name) {
    Pool* pool = pools_.find(std::string(name));
    if (!pool) return;
    // The pool goes first, so the objects' teardown cannot hand them back to it.
    std::deque<pf::Value> held = std::move(pool->held);
    // The erase ends the life of the entry that pool points to; from here on only the local deque
    // is used.
    pools_.erase(std::string(name));
    for (const auto& object : held) Tool_ObjUtils::destroyF_One(object);
}

void MyPools::destroyF() {
    std::vector<pf::Value> held;
    for (auto& [name, pool] : pools_)
        for (auto& object : pool.held) held.push_back(std::move(object));
    pools_.clear();
    // This can release the last reference to this object, so the line after it touches only the
    // local vector. With the singleton already forgotten, a teardown that calls getInstance() gets
    // a fresh instance.
    if (singleton().get() == this) singleton().reset();
    for (const auto& object : held) Tool_ObjUtils::destroyF_One(object);
}

bool MyPools::hasProperty(std::string_view name) const {
    for (auto m : kMethods)
        if (m == name) return true;
    return false;
}

pf::Value MyPools::getProperty(std::string_view name) const {
    return hasProperty(name) ? pf::Value(HostMethod::of(*this, name)) : pf::Value();
}

pf::Value MyPools::callMethod(std::string_view name, std::span<const pf::Value> args) {
    ScriptArgs a(args);
    auto max = [&a] {
        // Only the limit's whole part counts: 2.7 gives 2, a missing argument gives 50, and a
        // negative number or NaN gives 0.
        double m = a.number(1, static_cast<double>(kDefaultMax));
        return m > 0 ? static_cast<std::size_t>(m) : std::size_t{0};
    };
    if (name == "registF") return registF(a.text(0), max()), pf::Value();
    if (name == "hasPool") return pf::Value(hasPool(a.text(0)));
    if (name == "getFromPool") return getFromPool(a.text(0));
    if (name == "returnToPool") return returnToPool(a.text(0), a.value(1)), pf::Value();
    if (name == "removeF") return removeF(a.text(0)), pf::Value();
    if (name == "destroyF") {
        // The call may drop the singleton, and with it this object.
        auto keep = shared_from_this();
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}

// ----- by name, for scripts -----

void MyPools::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.Tools.MyPools");
    ClassValue::setInstanceTest(r.qualifiedName(),
                                [](const pf::Value& v) { return static_cast<bool>(v.asHost<MyPools>()); });
    // A private instance, as an owner makes one for its own pools.
    r.factory([](std::span<const pf::Value>) { return pf::Value(std::make_shared<MyPools>()); });
    ScriptArgs::method(r, "getInstance", [](const ScriptArgs&) { return pf::Value(getInstance()); });
}
