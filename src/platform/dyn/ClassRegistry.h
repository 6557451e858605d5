#pragma once
// The class registry: reflection for a runtime without it. Classes that are
// reached by name (the launcher's `com.MyClass.Config`, classes made by name
// from data, the script languages' globals) register a record here next to
// their definition: a factory and their static members, readable, writable
// and callable by name.
//
// The registry lives in libpf, so the launcher and every module it loads
// share it. A loaded module registers its classes under its own module id
// and closes that id before it is unloaded, which removes every record whose
// code would otherwise outlive the module.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/Value.h"

namespace pf {

using ModuleId = std::uint32_t;
// The id of classes that belong to libpf or the executable itself.
inline constexpr ModuleId kCoreModule = 0;

struct StaticMember {
    std::function<Value()> get;                // null: not readable
    std::function<void(const Value&)> set;     // null: read-only
    Fn method;                                 // set for a static method
};

class ClassRecord {
public:
    using Factory = std::function<Value(std::span<const Value>)>;

    ClassRecord(std::string qualifiedName, ModuleId module);

    // "com.MyClass.Config"; a top-level class has no package.
    const std::string& qualifiedName() const { return qualifiedName_; }
    std::string_view packageName() const;
    std::string_view shortName() const;
    ModuleId module() const { return module_; }

    ClassRecord& factory(Factory f);
    ClassRecord& staticMember(std::string name, StaticMember member);
    ClassRecord& staticMethod(std::string name, Fn method);
    // A static variable bound to a C++ static, converted by the source model's
    // rules on every write (bool, int, double, std::string or Value).
    template <class T>
    ClassRecord& staticVar(std::string name, T& variable) {
        return staticMember(std::move(name),
                            StaticMember{[&variable] { return Value(variable); },
                                         [&variable](const Value& v) { variable = detail::FromValue<T>::get(v); },
                                         Fn()});
    }

    bool constructible() const { return static_cast<bool>(factory_); }
    // Throws ScriptError("无法新建") for a class without a factory.
    Value construct(std::span<const Value> args = {}) const;

    bool hasStatic(std::string_view name) const;
    // A static method reads as its function value.
    Value getStatic(std::string_view name) const;
    // False when there is no such writable member.
    bool setStatic(std::string_view name, const Value& value) const;
    // Throws ScriptError("不能使用该方法") when there is no such method.
    Value callStatic(std::string_view name, std::span<const Value> args = {}) const;
    const OrderedMap<std::string, StaticMember>& statics() const { return statics_; }

private:
    std::string qualifiedName_;
    ModuleId module_;
    Factory factory_;
    OrderedMap<std::string, StaticMember> statics_;
};

class ClassRegistry {
public:
    static ClassRegistry& instance();

    // Both forms of a qualified name are one name: "com.MyClass::Config" is
    // stored and found as "com.MyClass.Config".
    static std::string normalizeName(std::string_view name);

    ModuleId openModule(std::string name);
    // Removes every class the module registered.
    void closeModule(ModuleId module);

    // Registering a name again replaces the earlier record.
    ClassRecord& add(std::string_view qualifiedName, ModuleId module = kCoreModule);
    bool remove(std::string_view qualifiedName);

    // Finds by either qualified form, or by short name when no qualified
    // name matches; of several classes with one short name the one
    // registered first answers.
    const ClassRecord* find(std::string_view name) const;
    std::vector<const ClassRecord*> classesOf(ModuleId module) const;
    std::size_t size() const { return records_.size(); }

private:
    ClassRegistry() = default;

    OrderedMap<std::string, std::shared_ptr<ClassRecord>> records_;
    ModuleId nextModule_ = 1;
    OrderedMap<ModuleId, std::string> modules_;
};

// Registers the classes of one loaded module and removes them all when it
// goes out of scope, so a module's teardown cannot forget one.
class ModuleClasses {
public:
    explicit ModuleClasses(std::string moduleName);
    ~ModuleClasses();
    ModuleClasses(const ModuleClasses&) = delete;
    ModuleClasses& operator=(const ModuleClasses&) = delete;

    ModuleId id() const { return id_; }
    ClassRecord& add(std::string_view qualifiedName) { return ClassRegistry::instance().add(qualifiedName, id_); }

private:
    ModuleId id_;
};

}  // namespace pf
