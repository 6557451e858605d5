// Tool_ObjUtils: destroying values, display-tree teardown, copies, equality,
// merging and key helpers.
#include "core/tools/Tool_ObjUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/tools/ClassValue.h"
#include "core/tools/ClassicDisplayHooks.h"
#include "core/tools/GpuDisplayHooks.h"
#include "core/tools/HostMethod.h"
#include "core/tools/IDestroyable.h"
#include "core/tools/IScriptComponent.h"
#include "core/tools/MathRandom.h"
#include "core/tools/MyPools.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_ArrayUtils.h"
#include "core/tools/Tool_DictionUtils.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/SharedMark.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/MeshStyle.h"
#include "platform/gpu/MeshStyleValue.h"

namespace {

using Kind = GpuDisplayHooks::Kind;

// ----- shared data -----

// The mark a container carries, or null for anything else.
pf::SharedMark* markOf(const pf::Value& v) {
    switch (v.kind()) {
        case pf::Kind::Array: return v.arrayPtr();
        case pf::Kind::Object: return v.objectPtr();
        case pf::Kind::Dictionary: return v.dictionaryPtr();
        default: return nullptr;
    }
}

// Each marking walk has its own number, so that a container met twice in one
// walk (shared inside the record, or containing itself) is walked once.
std::uint32_t nextWalk() {
    // Zero is skipped when the counter wraps round, so a walk is always numbered 1 or higher.
    static std::uint32_t walk = 0;
    if (++walk == 0) walk = 1;
    return walk;
}

// Recurses depth first. A false answer from markSharedData ends the branch, which stops cycles. A
// container marked by an earlier walk is entered again because the number differs, so entries
// added since then get their mark too.
void markDeep(const pf::Value& v, std::uint32_t walk) {
    pf::SharedMark* mark = markOf(v);
    if (!mark || !mark->markSharedData(walk)) return;
    if (pf::Array* a = v.arrayPtr()) {
        for (const auto& item : a->items()) markDeep(item, walk);
        // An array can hold named entries beside its indexed items, and both may contain further
        // containers.
        for (const auto& [k, item] : std::as_const(*a).named()) markDeep(item, walk);
    } else if (pf::Object* o = v.objectPtr()) {
        for (const auto& [k, item] : *o) markDeep(item, walk);
    } else if (pf::Dictionary* d = v.dictionaryPtr()) {
        for (const auto& [k, item] : *d) {
            // Dictionary keys may be containers themselves. destroyF_One also destroys keys that
            // are neither number nor text, so they need the mark as much as the values do.
            markDeep(k, walk);
            markDeep(item, walk);
        }
    }
}

// ----- the walk's guard against containers that contain themselves -----

std::unordered_set<const void*>& beingEmptied() {
    // One set serves all nested calls of destroyF_One, so a container is recognised even when a
    // destroyF run in the middle of the walk leads back to it.
    static std::unordered_set<const void*> set;
    return set;
}

// Holds one container in the set for the length of its teardown, also when a
// destroyF inside it throws.
class EmptyingScope {
public:
    explicit EmptyingScope(const void* id) : id_(id), entered_(beingEmptied().insert(id).second) {}
    ~EmptyingScope() {
        // Only the scope that inserted the id takes it out. If an inner, refused scope erased it,
        // the outer teardown would lose its guard halfway.
        if (entered_) beingEmptied().erase(id_);
    }
    // A copy would erase the same id when it ended, while the original scope was still at work.
    EmptyingScope(const EmptyingScope&) = delete;
    EmptyingScope& operator=(const EmptyingScope&) = delete;
    bool entered() const { return entered_; }

private:
    const void* id_;
    bool entered_;
};

// ----- kinds -----

bool isPlainObject(const pf::Value& v) {
    // An object without a class name counts as plain, as does one named "Object". Objects of other
    // classes are not emptied entry by entry.
    auto o = v.asObject();
    return o && (o->className().empty() || o->className() == "Object");
}

bool isDynamicInstance(const pf::Host& host) {
    std::string_view n = host.className();
    return n == "parser::DY" || n == "parser.DY" || n == "DY";
}

// Answers None for a null host and also when no hooks are installed. Any other answer therefore
// proves that GpuDisplayHooks::current() is not null, and callers use the hooks on the strength of
// that.
Kind gpuKind(const pf::Host* host) {
    GpuDisplayHooks* hooks = GpuDisplayHooks::current();
    return host && hooks ? hooks->kindOf(*host) : Kind::None;
}

// Kinds that destroyDisplayObj does not search for children. Any other kind except None is treated
// as a container.
bool isLeaf(Kind k) {
    return k == Kind::Image || k == Kind::Mesh || k == Kind::TextField || k == Kind::ParticleSystem ||
           k == Kind::QuadBatch;
}

// Tries the C++ interface first, then a property holding a function, and last a call by name. The
// first route that applies is the only one taken, so destroyF runs once.
void callDestroyF(pf::Host& host) {
    if (auto* d = dynamic_cast<IDestroyable*>(&host)) {
        d->destroyF();
        return;
    }
    // Script instances skip the property lookup and go straight to the call by name, since they
    // answer through their own dispatch.
    if (!isDynamicInstance(host)) {
        pf::Value member = host.getProperty("destroyF");
        if (member.isFunction()) {
            member.call();
            return;
        }
    }
    host.callMethod("destroyF", {});
}

// The entries of an object or dictionary as they stand now: the teardown may
// change the container under its own walk.
std::vector<pf::Value> keysNow(const pf::Value& v) {
    // Stays empty for a value that is neither object nor dictionary, so loops over the result
    // simply do nothing.
    std::vector<pf::Value> keys;
    if (auto o = v.asObject())
        for (const auto& [k, item] : *o) keys.emplace_back(k);
    else if (auto d = v.asDictionary())
        for (const auto& [k, item] : *d) keys.push_back(k);
    return keys;
}

// ----- copy, equality and merge -----

using CopyMemo = std::unordered_map<const void*, pf::Value>;

// The memo maps the identity of each source container to its copy. Primitives and classes are
// returned as they are, containers are rebuilt, and what remains is shared or, for images and
// sprites, cloned through the hooks.
pf::Value copyValue(const pf::Value& v, bool shallow, CopyMemo& memo) {
    if (v.isPrimitive() || v.asHost<ClassValue>()) return v;
    if (auto a = v.asArray()) {
        if (auto it = memo.find(a.get()); it != memo.end()) return it->second;
        auto copy = std::make_shared<pf::Array>();
        pf::Value result(copy);
        // The still empty copy is recorded before its items are copied. An array that contains
        // itself then finds this entry and points to its own copy instead of recursing without
        // end.
        memo.emplace(a.get(), result);
        // Iterates over a separate list, so a change to the source during nested copying cannot
        // invalidate the loop.
        const std::vector<pf::Value> items = a->items();
        copy->items().reserve(items.size());
        for (const auto& item : items) copy->push(copyValue(item, false, memo));
        return result;
    }
    if (v.isDictionary() || Tool_Function::getLastClassName(v) == pf::Value("Object")) {
        if (auto it = memo.find(v.identity()); it != memo.end()) return it->second;
        pf::Value result = Tool_ObjUtils::getNewObjectFromPool();
        memo.emplace(v.identity(), result);
        std::vector<std::pair<pf::Value, pf::Value>> entries;
        if (auto o = v.asObject())
            for (const auto& [k, item] : *o) entries.emplace_back(pf::Value(k), item);
        else if (auto d = v.asDictionary())
            for (const auto& [k, item] : *d) entries.emplace_back(k, item);
        // Keys become text because the result is a plain object. Dictionary keys that read as the
        // same text, such as the number 7 and the text "7", end up as one entry holding the later
        // value.
        for (const auto& [k, item] : entries) result.set(pf::Value(k.toString()), copyValue(item, shallow, memo));
        return result;
    }
    if (shallow) return v;
    pf::Host* host = v.asHost().get();
    GpuDisplayHooks* hooks = GpuDisplayHooks::current();
    Kind kind = gpuKind(host);
    if (kind == Kind::Image || kind == Kind::Sprite) {
        pf::Value clone = kind == Kind::Image ? hooks->cloneImage(*host) : hooks->cloneSprite(*host);
        // When the hooks give no clone, the code falls through and the original is shared with the
        // copy.
        if (!clone.isNullish()) return clone;
    }
    return v;
}

// Pairs of containers being compared or merged; meeting a pair again (a
// cycle) counts as equal, or as merged already.
std::set<std::pair<const void*, const void*>>& activePairs() {
    static std::set<std::pair<const void*, const void*>> pairs;
    return pairs;
}

// Guards a pair for the length of its comparison or merge, and lets go of it when an exception
// passes. The pair is ordered, so (a, b) and (b, a) are separate entries.
class PairScope {
public:
    PairScope(const void* a, const void* b) : key_(a, b), entered_(activePairs().insert(key_).second) {}
    ~PairScope() {
        if (entered_) activePairs().erase(key_);
    }
    PairScope(const PairScope&) = delete;
    PairScope& operator=(const PairScope&) = delete;
    bool entered() const { return entered_; }

private:
    // Must stay declared before entered_: members are initialised in declaration order, and the
    // initialiser of entered_ inserts key_.
    std::pair<const void*, const void*> key_;
    bool entered_;
};

// The basic kinds a merge keeps apart: number, text, Boolean, object, function.
int basicKind(const pf::Value& v) {
    // The codes are only compared with each other. The last one, 3, takes whatever the tests above
    // leave over, including arrays, dictionaries and hosts.
    if (v.isNumber()) return 0;
    if (v.isString()) return 1;
    if (v.isBoolean()) return 2;
    if (v.isFunction()) return 4;
    return 3;
}

std::unordered_map<std::string, bool>& Dic_HaveFun() {
    static std::unordered_map<std::string, bool> cache;
    return cache;
}

}  // namespace

// ----- destroying -----

pf::Value Tool_ObjUtils::destroyF_One(const pf::Value& v) {
    // The shared test comes before any branch that empties something. Since the walk calls this
    // method for every nested value, a marked container deep inside an unmarked one also keeps its
    // contents.
    if (v.isNullish() || isShared(v)) return pf::Value::null();

    if (auto a = v.asArray()) {
        EmptyingScope scope(a.get());
        if (!scope.entered()) return pf::Value::null();
        // Walks a copy of the list, because destroying one item may run code that changes the
        // array.
        const std::vector<pf::Value> items = a->items();
        for (const auto& item : items) destroyF_One(item);
        // The array is emptied before it is handed to the pool, so its old items do not travel
        // with it.
        a->setLength(0);
        Tool_ArrayUtils::returnArrayToPool(v);
        return pf::Value::null();
    }

    pf::Host* host = v.asHost().get();
    if (auto* component = dynamic_cast<IScriptComponent*>(host)) {
        // If the script's destroyF leads back to this component, the nested call finds the flag
        // set, skips runFun and goes straight to onDestroyOne.
        if (!component->isDestroy()) {
            component->setIsDestroy(true);
            component->runFun("destroyF", {});
            component->setIsDestroy(false);
        }
        component->onDestroyOne();
        return pf::Value::null();
    }

    if (v.isDictionary() || isPlainObject(v)) {
        EmptyingScope scope(v.identity());
        if (!scope.entered()) return pf::Value::null();
        // Each entry is taken out before its value is destroyed, so code run by that teardown no
        // longer finds the value in the container.
        for (const pf::Value& key : keysNow(v)) {
            if (!v.has(key)) continue;  // removed by an earlier teardown
            pf::Value item = v.get(key);
            v.remove(key);
            destroyF_One(item);
            // Number and text keys hold nothing to release. Other keys can only come from a
            // dictionary and are destroyed after their value.
            if (!key.isNumber() && !key.isString()) destroyF_One(key);
        }
        // Objects go to the pool once emptied. A dictionary is emptied too but stays out of the
        // plain-object pool.
        if (v.isObject()) returnObjectToPool(v);
        return pf::Value::null();
    }

    if (v.isNumber()) return pf::Value(0);
    // Texts, Booleans and functions end here, as they have no host behind them.
    if (!host) return pf::Value::null();

    GpuDisplayHooks* gpu = GpuDisplayHooks::current();
    const Kind kind = gpuKind(host);
    if (hasFunction(v, "destroyF")) {
        if (kind != Kind::None) {
            // The flag keeps a destroyF that destroys its own object from running twice.
            if (!gpu->isDestroyed(*host)) {
                gpu->setDestroyed(*host, true);
                callDestroyF(*host);
                // The flag has to be down again before destroyDisplayObj runs, because that method
                // releases the script components only while it is unset. If destroyF destroyed its
                // own object, the nested call left the components alone and they are released now.
                gpu->setDestroyed(*host, false);
            }
            destroyDisplayObj(v);
        } else {
            callDestroyF(*host);
        }
        return pf::Value::null();
    }
    // Reached only by a particle system without a destroyF. It is stopped first, then taken from
    // its parent and from the animation clock.
    if (kind == Kind::ParticleSystem) {
        gpu->stopParticles(*host);
        gpu->removeFromParent(*host, true);
        gpu->removeFromAnimationClock(*host);
        return pf::Value::null();
    }
    // A batch counts as a leaf, so destroyDisplayObj would not look into it; its contents are
    // cleared beforehand.
    if (kind == Kind::QuadBatch) gpu->clearBatch(*host);
    if (kind != Kind::None) return destroyDisplayObj(v);
    // The classic hooks are asked only after the GPU hooks have disowned the object.
    if (ClassicDisplayHooks* classic = ClassicDisplayHooks::current();
        classic && classic->kindOf(*host) != ClassicDisplayHooks::Kind::None)
        return destroyOrgSpr(v);
    return pf::Value::null();
}

// Tears down the children first, then the object itself. Calling it again on the same object is
// harmless to the components, which are released only on the first pass.
pf::Value Tool_ObjUtils::destroyDisplayObj(const pf::Value& v) {
    pf::Host* host = v.asHost().get();
    GpuDisplayHooks* gpu = GpuDisplayHooks::current();
    const Kind kind = gpuKind(host);
    if (kind == Kind::None) return pf::Value::null();

    if (!isLeaf(kind)) {
        // The count is read again on each round and the child is always taken from index 0,
        // because a destroyed child leaves the list and the rest move up.
        while (gpu->numChildren(*host) > 0) {
            pf::Value child = gpu->childAt(*host, 0);
            destroyF_One(child);
            pf::Host* childHost = child.asHost().get();
            // Destroying a child need not detach it, for instance when it is handled as a script
            // component. One that still has a parent is torn down as a display object as well.
            if (gpuKind(childHost) != Kind::None && !gpu->parentOf(*childHost).isNullish()) destroyDisplayObj(child);
            // An adapter that cannot take the child away would loop for ever.
            if (gpu->numChildren(*host) > 0 && gpu->childAt(*host, 0).identity() == child.identity()) break;
        }
    }
    gpu->disposeFilter(*host);
    gpu->removeFromParent(*host, true);
    if (!gpu->isDestroyed(*host)) {
        gpu->setDestroyed(*host, true);
        pf::Value components = gpu->scriptComponents(*host);
        // The list is detached before it is destroyed, so a component whose teardown reaches back
        // to this object finds no list there.
        gpu->setScriptComponents(*host, pf::Value::null());
        destroyF_One(components);
    }
    return pf::Value::null();
}

// Releases by kind, then detaches. The children of a classic sprite are only removed, not passed
// through destroyF_One as the children of a GPU container are.
pf::Value Tool_ObjUtils::destroyOrgSpr(const pf::Value& v) {
    pf::Host* host = v.asHost().get();
    ClassicDisplayHooks* classic = ClassicDisplayHooks::current();
    if (!host || !classic) return pf::Value::null();
    switch (classic->kindOf(*host)) {
        case ClassicDisplayHooks::Kind::None: return pf::Value::null();
        case ClassicDisplayHooks::Kind::Bitmap: classic->disposeBitmapData(*host); break;
        case ClassicDisplayHooks::Kind::Sprite: classic->removeChildren(*host); break;
        case ClassicDisplayHooks::Kind::Other: break;
    }
    // An object whose parent is a loader stays attached to it.
    if (!classic->parentIsLoader(*host)) classic->removeFromParent(*host);
    return pf::Value::null();
}

// Empties the container but leaves it with its holder for further use: it is not returned to the
// pool, and dictionary keys are dropped without being destroyed. Arrays and shared data are left
// untouched.
void Tool_ObjUtils::onClearObj(const pf::Value& object) {
    if (!(object.isObject() || object.isDictionary()) || isShared(object)) return;
    for (const pf::Value& key : keysNow(object)) {
        if (!object.has(key)) continue;
        pf::Value item = object.get(key);
        object.remove(key);
        destroyF_One(item);
    }
}

void Tool_ObjUtils::markShared(const pf::Value& value) { markDeep(value, nextWalk()); }

bool Tool_ObjUtils::isShared(const pf::Value& value) {
    const pf::SharedMark* mark = markOf(value);
    return mark && mark->isSharedData();
}

std::size_t Tool_ObjUtils::sharedMarkCount() { return pf::SharedMark::markedAlive(); }

// ----- members -----

bool Tool_ObjUtils::hasFunction(const pf::Value& target, std::string_view name) {
    // Containers are asked directly; for other values the answer is stored under class and method,
    // for example "a.B*destroyF" for class a.B. The answer of the first instance then stands for
    // the whole class, so instances must agree.
    if (target.isNullish()) return false;
    if (target.isObject() || target.isDictionary() || target.isArray()) return target.get(name).isFunction();

    const std::string key = Tool_Function::qualifiedClassName(target) + "*" + std::string(name);
    auto& cache = Dic_HaveFun();
    pf::Host* host = target.asHost().get();
    if (host && isDynamicInstance(*host)) {
        // A script object answers every call through its own dispatch.
        try {
            // Being able to read the property is the test. The result is yes whatever the property
            // holds, and no only if reading it throws.
            cache[key] = host->getProperty(name).isFunction();
            return true;
        } catch (const std::exception&) {
            cache[key] = false;
            return false;
        }
    }
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    bool answer = false;
    if (host) {
        // A C++ class that implements IDestroyable need not expose destroyF as a property, so the
        // interface alone is enough.
        if (name == "destroyF" && dynamic_cast<IDestroyable*>(host)) {
            answer = true;
        } else {
            try {
                answer = host->getProperty(name).isFunction();
            } catch (const std::exception&) {
                answer = false;
            }
        }
    }
    cache[key] = answer;
    return answer;
}

// ----- copy, equality, merge -----

pf::Value Tool_ObjUtils::CopyF(const pf::Value& value, bool 浅层) {
    // The memo lives for one call. References repeated inside the value share one copy, while two
    // calls on the same value give two separate copies.
    CopyMemo memo;
    return copyValue(value, 浅层, memo);
}

// The order of the tests matters: containers, text and Booleans each have their own rule, and only
// pairs that match none of them reach strictEquals.
bool Tool_ObjUtils::isEqual(const pf::Value& a, const pf::Value& b) {
    if (a.isNullish() && b.isNullish()) return true;
    if (a.isNullish() || b.isNullish()) return false;
    if (a.isArray()) {
        PairScope scope(a.identity(), b.identity());
        // A pair that is already being compared further up counts as equal here, so the outcome
        // rests on the remaining entries.
        return !scope.entered() || Tool_ArrayUtils::isEqual(a, b);
    }
    if (a.isString()) return (b.isString() && *a.asText() == *b.asText()) ||
                             (b.isNumber() && a.toNumber() == b.toNumber());
    // Numbers match within a tolerance: 0.1 + 0.2 equals 0.3, while 1 and 1.0001 differ. NaN
    // equals nothing, itself included, because its difference is never below the limit.
    if (a.isNumber() && b.isNumber()) return std::fabs(a.toNumber() - b.toNumber()) < 0.00001;
    if (a.isBoolean() || b.isBoolean()) {
        if (a.isBoolean() && b.isBoolean()) return a.toBoolean() == b.toBoolean();
        return a.toNumber() == b.toNumber();
    }
    if (a.isDictionary() || isPlainObject(a)) {
        PairScope scope(a.identity(), b.identity());
        return !scope.entered() || Tool_DictionUtils::isEqual(a, b);
    }
    // Counterpart of the text branch for a number on the left. This comparison is exact, without
    // the tolerance used between two numbers.
    if (a.isNumber() && b.isString()) return a.toNumber() == b.toNumber();
    return strictEquals(a, b);
}

// Merges the entries of tar into obj and leaves tar as it is. Missing entries are added, numbers
// are summed or replaced, and with comboChild nested objects are merged instead of overwritten.
void Tool_ObjUtils::onComboObject(const pf::Value& obj, const pf::Value& tar, bool copy, bool needAddNumber,
                                  bool comboChild) {
    if (obj.isNullish() || tar.isNullish()) return;
    PairScope scope(obj.identity(), tar.identity());
    if (!scope.entered()) return;
    for (const pf::Value& key : keysNow(tar)) {
        const pf::Value t = tar.get(key);
        // A null entry in tar never overwrites or adds anything.
        if (t.isNullish()) continue;
        const pf::Value o = obj.get(key);
        if (o.isNullish()) {
            obj.set(key, copy ? CopyF(t) : t);
            continue;
        }
        if (comboChild) {
            if (Tool_Function::isTypeOf(o, "obj") && Tool_Function::isTypeOf(t, "obj")) {
                onComboObject(o, t, copy, needAddNumber, comboChild);
                continue;
            }
            // With comboChild an entry of another basic kind keeps its old value: the text "3" in
            // obj is not replaced by the number 3.
            if (basicKind(o) != basicKind(t)) continue;
        }
        if (o.isNumber() && t.isNumber()) {
            // With 10 in obj and 5 in tar the result is 15 when needAddNumber is set, otherwise 5.
            obj.set(key, needAddNumber ? pf::Value(o.toNumber() + t.toNumber()) : t);
            continue;
        }
        // The value that was there is only overwritten, not destroyed. Releasing it is left to
        // whoever else holds it.
        obj.set(key, copy ? CopyF(t) : t);
    }
}

// ----- keys -----

pf::Value Tool_ObjUtils::onGetValueFromObjAndDelete(const pf::Value& container, const pf::Value& key) {
    // The removed value is handed to the caller undestroyed. This is the way to take something out
    // of a container before the container is torn down.
    if (container.isNullish()) return pf::Value::null();
    pf::Value item = container.get(key);
    container.remove(key);
    return item;
}

pf::Value Tool_ObjUtils::getRandomKeyFromObject(const pf::Value& object) {
    pf::Value keys = getKeysOfObject(object);
    const std::size_t n = keys.length();
    // Leaves early so that a random index is never asked for in an empty range.
    if (n == 0) return pf::Value::null();
    return keys.at(MathRandom::index(n));
}

std::size_t Tool_ObjUtils::getLengthOfObject(const pf::Value& object) {
    // Counts indexed and named entries together, in step with getKeysOfObject: three items and one
    // named entry give 4 here and the keys "0", "1", "2" and the name there.
    if (auto a = object.asArray()) return a->length() + a->named().size();
    if (object.isObject() || object.isDictionary()) return object.length();
    return 0;
}

pf::Value Tool_ObjUtils::getKeysOfObject(const pf::Value& object) {
    std::vector<pf::Value> keys;
    if (auto a = object.asArray()) {
        for (std::size_t i = 0; i < a->length(); ++i) keys.emplace_back(std::to_string(i));
        for (const auto& [k, item] : a->named()) keys.emplace_back(k);
    } else {
        for (const pf::Value& k : keysNow(object)) keys.emplace_back(k.toString());
    }
    return pf::Value::array(std::move(keys));
}

// ----- plain-object pool -----

pf::Value Tool_ObjUtils::getNewObjectFromPool(std::span<const pf::Value> pairs) {
    pf::Value object;
    auto pools = MyPools::getInstance();
    if (pools->hasPool("Object")) object = pools->getFromPool("Object");
    // Covers both a pool that is not registered and a pool that gives back something other than an
    // object.
    if (!object.isObject()) object = pf::Value::object();
    // Keys and values alternate. With an odd count the last key gets a default value: a, 1, b sets
    // a to 1 and b to an empty Value.
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        object.set(pairs[i], i + 1 < pairs.size() ? pairs[i + 1] : pf::Value());
    return object;
}

void Tool_ObjUtils::returnObjectToPool(const pf::Value& object) {
    // A shared object must not be pooled, or it would be handed out as new while others still read
    // it. Nothing is emptied here; destroyF_One passes in objects it has already cleared.
    if (!isPlainObject(object) || isShared(object)) return;
    auto pools = MyPools::getInstance();
    if (pools->hasPool("Object")) pools->returnToPool("Object", object);
}

// ----- display -----

void Tool_ObjUtils::changeMeshStyle(const pf::Value& target,
                                    const std::function<std::shared_ptr<pf::gpu::MeshStyle>()>& makeStyle) {
    GpuDisplayHooks* gpu = GpuDisplayHooks::current();
    std::shared_ptr<pf::Host> node = target.asHost<pf::Host>();
    if (!gpu || !node || !makeStyle) return;
    // makeStyle is called once for each mesh, so every mesh can have a style object of its own.
    // The walk stops at a mesh and does not look for children below it.
    if (auto mesh = std::dynamic_pointer_cast<pf::gpu::Mesh>(node)) {
        mesh->setStyle(makeStyle());
        return;
    }
    for (const pf::Value& child : gpu->heldChildren(*node)) changeMeshStyle(child, makeStyle);
}

void Tool_ObjUtils::changeMeshStyle(const pf::Value& target, const pf::Value& styleClass) {
    std::function<std::shared_ptr<pf::gpu::MeshStyle>()> make;
    // The class is captured as a shared pointer and the function by copy, so the factory does not
    // depend on styleClass. For any other value it stays empty and the method changes nothing.
    if (auto cls = styleClass.asHost<ClassValue>())
        make = [cls] { return pf::gpu::MeshStyleValue::of(cls->construct({})); };
    else if (const pf::Fn* fn = styleClass.asFunction())
        make = [f = *fn] { return pf::gpu::MeshStyleValue::of(f()); };
    // A class that makes no style leaves every mesh as it is.
    std::shared_ptr<pf::gpu::MeshStyle> first = make ? make() : nullptr;
    if (!first) return;
    // The trial style goes to the first mesh found, and make runs only for those after it: three
    // meshes cost three calls, not four. Capturing by reference works because the walk finishes
    // before this method returns.
    changeMeshStyle(target, [&first, &make] { return first ? std::exchange(first, nullptr) : make(); });
}

namespace {

// Luminance weights of red, green and blue.
constexpr double kLumR = 0.3086;
constexpr double kLumG = 0.6094;
constexpr double kLumB = 0.082;

}  // namespace

// The matrix has four rows of five, one each for red, green, blue and alpha. The first four
// numbers weigh the input channels and the fifth is added.
std::optional<pf::gpu::ColorMatrixFilter::Matrix20> Tool_ObjUtils::colorMatrix(std::string_view kind,
                                                                              const pf::Value& value) {
    if (kind == "灰度") {
        // All three colour rows are equal, which makes the result grey. The weights add up to 1,
        // so white stays white; pure red at 255 with offset 0 becomes about 78.7 in every channel.
        const double v = value.isNullish() ? 0 : value.toNumber();
        return pf::gpu::ColorMatrixFilter::Matrix20{kLumR, kLumG, kLumB, 0, v, kLumR, kLumG, kLumB, 0, v,
                                                    kLumR, kLumG, kLumB, 0, v, 0,     0,     0,     1, 0};
    }
    if (kind == "亮度") {
        const double v = value.toNumber();
        return pf::gpu::ColorMatrixFilter::Matrix20{1, 0, 0, 0, v, 0, 1, 0, 0, v, 0, 0, 1, 0, v, 0, 0, 0, 1, 0};
    }
    // Each colour channel becomes 255 minus its value, so 200 turns into 55. Alpha is kept.
    if (kind == "反色")
        return pf::gpu::ColorMatrixFilter::Matrix20{-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0};
    if (kind == "颜色") {
        // Unpacks 0xRRGGBB into factors from 0 to 1: 0xFF8000 gives r = 1, g = 128 / 255, about
        // 0.502, and b = 0. They form the diagonal, while the other colour cells keep the
        // luminance weights.
        const std::uint32_t rgb = value.toUint32();
        const double r = ((rgb >> 16) & 0xFF) / 255.0;
        const double g = ((rgb >> 8) & 0xFF) / 255.0;
        const double b = (rgb & 0xFF) / 255.0;
        return pf::gpu::ColorMatrixFilter::Matrix20{r,     kLumG, kLumB, 0, 0, kLumR, g, kLumB, 0, 0,
                                                    kLumR, kLumG, b,     0, 0, 0,     0, 0,     1, 0};
    }
    return std::nullopt;
}

std::shared_ptr<pf::gpu::ColorMatrixFilter> Tool_ObjUtils::add颜色滤镜(const pf::Value& target, std::string_view kind,
                                                                    const pf::Value& value) const {
    std::shared_ptr<pf::gpu::DisplayObject> object = target.asHost<pf::gpu::DisplayObject>();
    if (!object) return nullptr;
    std::optional<pf::gpu::ColorMatrixFilter::Matrix20> m;
    // With an object the multipliers stand alone on the diagonal, so the channels do not mix as
    // they do with a packed colour.
    if (kind == "颜色" && value.isObject()) {
        const pf::Value r = value.get("r"), g = value.get("g"), b = value.get("b");
        m = pf::gpu::ColorMatrixFilter::Matrix20{r.toNumber(), 0, 0, 0, 0, 0, g.toNumber(), 0, 0, 0,
                                                 0, 0, b.toNumber(), 0, 0, 0, 0, 0, 1, 0};
    } else {
        m = colorMatrix(kind, value);
    }
    // Returns before setFilter, so an unknown kind leaves the filter already on the object in
    // place.
    if (!m) return nullptr;
    auto filter = std::make_shared<pf::gpu::ColorMatrixFilter>(*m);
    object->setFilter(filter);
    return filter;
}

// ----- the instance -----

std::shared_ptr<Tool_ObjUtils> Tool_ObjUtils::getInstance() {
    // Created on the first call and then shared by all callers.
    static auto instance = std::make_shared<Tool_ObjUtils>();
    return instance;
}

namespace {

// Keep this list in step with callMethod. A name found only here would be reported as present, yet
// a call to it would fall through to pf::Host::callMethod.
constexpr std::string_view kInstanceMethods[] = {"isEqual",       "CopyF",   "onGetValueFromObjAndDelete",
                                                 "destroyF_One",  "destroyOrgSpr", "hasFunction",
                                                 "onClearObj",    "add颜色滤镜"};

}  // namespace

bool Tool_ObjUtils::hasProperty(std::string_view name) const {
    if (name == "Color滤镜Type_灰度" || name == "Color滤镜Type_亮度" || name == "Color滤镜Type_反色" ||
        name == "Color滤镜Type_颜色")
        return true;
    for (auto m : kInstanceMethods)
        if (m == name) return true;
    return false;
}

pf::Value Tool_ObjUtils::getProperty(std::string_view name) const {
    if (name == "Color滤镜Type_灰度") return pf::Value(Color滤镜Type_灰度);
    if (name == "Color滤镜Type_亮度") return pf::Value(Color滤镜Type_亮度);
    if (name == "Color滤镜Type_反色") return pf::Value(Color滤镜Type_反色);
    if (name == "Color滤镜Type_颜色") return pf::Value(Color滤镜Type_颜色);
    // A listed method is given out as a HostMethod bound to this instance; an unknown name gives
    // an empty Value.
    return hasProperty(name) ? pf::Value(HostMethod::of(*this, name)) : pf::Value();
}

pf::Value Tool_ObjUtils::callMethod(std::string_view name, std::span<const pf::Value> args) {
    ScriptArgs a(args);
    if (name == "isEqual") return pf::Value(isEqual(a.value(0), a.value(1)));
    if (name == "CopyF") return CopyF(a.value(0), a.flag(1));
    if (name == "onGetValueFromObjAndDelete") return onGetValueFromObjAndDelete(a.value(0), a.value(1));
    if (name == "destroyF_One") return destroyF_One(a.value(0));
    if (name == "destroyOrgSpr") return destroyOrgSpr(a.value(0));
    if (name == "hasFunction") return pf::Value(hasFunction(a.value(0), a.text(1)));
    // onClearObj returns nothing, so the comma expression supplies the empty Value a script call
    // has to give back.
    if (name == "onClearObj") return onClearObj(a.value(0)), pf::Value();
    if (name == "add颜色滤镜") {
        std::shared_ptr<pf::gpu::ColorMatrixFilter> filter = add颜色滤镜(a.value(0), a.text(1), a.value(2));
        return filter ? pf::Value(std::static_pointer_cast<pf::Host>(filter)) : pf::Value::null();
    }
    return pf::Host::callMethod(name, args);
}

// ----- by name, for scripts -----

void Tool_ObjUtils::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.Tools.Tool_ObjUtils");
    // Lets scripts test whether a value is an instance of this class: it is one when its host is a
    // Tool_ObjUtils.
    ClassValue::setInstanceTest(r.qualifiedName(),
                                [](const pf::Value& v) { return static_cast<bool>(v.asHost<Tool_ObjUtils>()); });
    using S = ScriptArgs;
    S::method(r, "getInstance", [](const S&) { return pf::Value(getInstance()); });
    S::method(r, "destroyF_One", [](const S& a) { return destroyF_One(a.value(0)); });
    S::method(r, "destroyDisplayObj", [](const S& a) { return destroyDisplayObj(a.value(0)); });
    S::method(r, "destroyOrgSpr", [](const S& a) { return destroyOrgSpr(a.value(0)); });
    S::method(r, "hasFunction", [](const S& a) { return hasFunction(a.value(0), a.text(1)); });
    S::method(r, "CopyF", [](const S& a) { return CopyF(a.value(0), a.flag(1)); });
    S::method(r, "isEqual", [](const S& a) { return isEqual(a.value(0), a.value(1)); });
    S::action(r, "onComboObject", [](const S& a) {
        // The fallbacks, true for needAddNumber and false for comboChild, repeat the default
        // arguments of the C++ declaration and must change together with them.
        onComboObject(a.value(0), a.value(1), a.flag(2), a.flag(3, true), a.flag(4, false));
    });
    S::method(r, "onGetValueFromObjAndDelete",
              [](const S& a) { return onGetValueFromObjAndDelete(a.value(0), a.value(1)); });
    S::method(r, "getRandomKeyFromObject", [](const S& a) { return getRandomKeyFromObject(a.value(0)); });
    S::action(r, "onClearObj", [](const S& a) { onClearObj(a.value(0)); });
    S::action(r, "changeMeshStyle", [](const S& a) { changeMeshStyle(a.value(0), a.value(1)); });
    S::method(r, "getLengthOfObject", [](const S& a) { return getLengthOfObject(a.value(0)); });
    S::method(r, "getKeysOfObject", [](const S& a) { return getKeysOfObject(a.value(0)); });
    // All script arguments are passed on as alternating keys and values.
    S::method(r, "getNewObjectFromPool", [](const S& a) { return getNewObjectFromPool(a.rest(0)); });
    S::action(r, "returnObjectToPool", [](const S& a) { returnObjectToPool(a.value(0)); });
}
