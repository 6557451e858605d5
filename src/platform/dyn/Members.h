#pragma once
// pf::Members<T>: the face a host class shows to scripts, as one table from
// member names to a getter, a setter or a method over pf::Value.
//
// Content reaches the fight layer's scene, camera and sprites only by name
// (frame scripts call `world.cameraScale(2)` or read `world.bgScale`), so
// every class that scripts reach keeps one such table beside its
// definition, built once (a function-local static) from lambdas that
// convert at the boundary and call the C++ member. The class's Host
// overrides ask its table first and fall back to the base class's own
// face, so a derived class adds to its base's names without repeating
// them:
//
//     const pf::Members<KWorld>& KWorld::members() {
//         static const auto table = pf::Members<KWorld>()
//             .field("bgScale", [](const KWorld& w) { return pf::Value(w.bgScale()); })
//             .field("isStop", [](const KWorld& w) { return pf::Value(w.isStop); },
//                    [](KWorld& w, const pf::Value& v) { w.isStop = v.toBoolean(); })
//             .method("moveTo", [](KWorld& w, const pf::Args& a) {
//                 w.moveTo(a.num(0), a.num(1), a.num(2, 0.2), a.num(3));
//                 return pf::Value::null();
//             });
//         return table;
//     }
//     bool KWorld::hasProperty(std::string_view n) const { return members().has(n) || Sprite::hasProperty(n); }
//     ... (or the PF_MEMBERS_HOST helpers below)
//
// Only what a table names is reachable: nothing else of the class, and no
// file, network or process operation unless a member itself offers one, so
// the table is also the list of what downloaded content may do with the
// object. Methods read their arguments through pf::Args, which gives the
// declared defaults for arguments that are missing or undefined (the
// source model's optional parameters). A field without setter is
// read-only: writing it answers false, as for a name the class lacks.
#include <functional>
#include <memory>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf {

// The arguments of a script call, read with the callee's defaults.
class Args {
public:
    explicit Args(std::span<const Value> values) : values_(values) {}

    std::size_t size() const { return values_.size(); }
    // The argument, or undefined past the end.
    Value at(std::size_t i) const { return i < values_.size() ? values_[i] : Value(); }
    // Given: present and not undefined (an explicit null counts as given).
    bool given(std::size_t i) const { return i < values_.size() && !values_[i].isUndefined(); }
    double num(std::size_t i, double def = std::numeric_limits<double>::quiet_NaN()) const {
        return given(i) ? values_[i].toNumber() : def;
    }
    int integer(std::size_t i, int def = 0) const { return given(i) ? values_[i].toInt32() : def; }
    bool boolean(std::size_t i, bool def = false) const { return given(i) ? values_[i].toBoolean() : def; }
    // Null and undefined read as the default.
    std::string str(std::size_t i, std::string def = {}) const {
        return given(i) && !values_[i].isNullish() ? values_[i].toString() : std::move(def);
    }
    Value val(std::size_t i, Value def = Value::null()) const { return given(i) ? values_[i] : std::move(def); }
    std::span<const Value> span() const { return values_; }

private:
    std::span<const Value> values_;
};

// A host as a value, null for none (members that hand out displays).
template <class T>
Value hostOrNull(const std::shared_ptr<T>& p) {
    return p ? Value(p) : Value::null();
}

template <class T>
class Members {
public:
    using Getter = std::function<Value(const T&)>;
    using Setter = std::function<void(T&, const Value&)>;
    using Method = std::function<Value(T&, const Args&)>;

    // A readable field, writable when a setter is given.
    Members&& field(std::string name, Getter get, Setter set = {}) && {
        entries_[std::move(name)] = Entry{std::move(get), std::move(set), {}};
        return std::move(*this);
    }
    Members&& method(std::string name, Method call) && {
        entries_[std::move(name)] = Entry{{}, {}, std::move(call)};
        return std::move(*this);
    }
    // Every name of another table (a helper or an interface the class
    // offers), for this class's objects seen through `part`.
    template <class Part>
    Members&& include(const Members<Part>& other) && {
        for (const auto& [name, e] : other.entries_) {
            Entry mine;
            if (e.get) mine.get = [g = e.get](const T& self) { return g(static_cast<const Part&>(self)); };
            if (e.set) mine.set = [s = e.set](T& self, const Value& v) { s(static_cast<Part&>(self), v); };
            if (e.call) mine.call = [c = e.call](T& self, const Args& a) { return c(static_cast<Part&>(self), a); };
            entries_.emplace(name, std::move(mine));
        }
        return std::move(*this);
    }

    bool has(std::string_view name) const { return find(name) != nullptr; }
    bool isMethod(std::string_view name) const {
        const Entry* e = find(name);
        return e && e->call;
    }
    // The field's value; none for a method or a name the table lacks.
    std::optional<Value> get(const T& self, std::string_view name) const {
        const Entry* e = find(name);
        if (!e || !e->get) return std::nullopt;
        return e->get(self);
    }
    // False when the table has no writable field of that name.
    bool set(T& self, std::string_view name, const Value& value) const {
        const Entry* e = find(name);
        if (!e || !e->set) return false;
        e->set(self, value);
        return true;
    }
    // The method's answer; none when the table has no method of that name.
    std::optional<Value> call(T& self, std::string_view name, std::span<const Value> args) const {
        const Entry* e = find(name);
        if (!e || !e->call) return std::nullopt;
        return e->call(self, Args(args));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& [name, e] : entries_) out.push_back(name);
        return out;
    }

private:
    template <class>
    friend class Members;
    struct Entry {
        Getter get;
        Setter set;
        Method call;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    const Entry* find(std::string_view name) const {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

}  // namespace pf

// The four Host overrides of a class over its table, falling back to Base
// (declare `static const pf::Members<Class>& members();` in the class).
#define PF_MEMBERS_HOST(Class, Base)                                                                  \
    bool Class::hasProperty(std::string_view n) const { return members().has(n) || Base::hasProperty(n); } \
    pf::Value Class::getProperty(std::string_view n) const {                                          \
        if (auto v = members().get(*this, n)) return *v;                                              \
        return Base::getProperty(n);                                                                  \
    }                                                                                                 \
    bool Class::setProperty(std::string_view n, const pf::Value& v) {                                 \
        return members().set(*this, n, v) || Base::setProperty(n, v);                                 \
    }                                                                                                 \
    pf::Value Class::callMethod(std::string_view n, std::span<const pf::Value> a) {                   \
        if (auto v = members().call(*this, n, a)) return *v;                                          \
        return Base::callMethod(n, a);                                                                \
    }
