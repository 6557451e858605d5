/*
 * Keeps classes and their static members under text names, so that code holding only a name can
 * construct, read, write or call them. A module opens an id, adds records under it and fills them
 * through chained calls; lookups then hand out plain pointers to those records. The registry owns
 * the records, so a pointer or reference lasts only until its record is removed or replaced.
 * ModuleClasses ties a module's id to a scope and closes it at the end.
 */
#include "platform/dyn/ClassRegistry.h"

#include "platform/dyn/ScriptError.h"

namespace pf {

ClassRecord::ClassRecord(std::string qualifiedName, ModuleId module)
    : qualifiedName_(std::move(qualifiedName)), module_(module) {}

// Both name parts are views into qualifiedName_ and live no longer than the record.
// "com.MyClass.Config" splits at the last dot into "com.MyClass" and "Config".
std::string_view ClassRecord::packageName() const {
    auto dot = qualifiedName_.rfind('.');
    return dot == std::string::npos ? std::string_view() : std::string_view(qualifiedName_).substr(0, dot);
}

std::string_view ClassRecord::shortName() const {
    auto dot = qualifiedName_.rfind('.');
    return dot == std::string::npos ? std::string_view(qualifiedName_)
                                    : std::string_view(qualifiedName_).substr(dot + 1);
}

ClassRecord& ClassRecord::factory(Factory f) {
    factory_ = std::move(f);
    return *this;
}

ClassRecord& ClassRecord::staticMember(std::string name, StaticMember member) {
    statics_.set(std::move(name), std::move(member));
    return *this;
}

ClassRecord& ClassRecord::staticMethod(std::string name, Fn method) {
    return staticMember(std::move(name), StaticMember{nullptr, nullptr, std::move(method)});
}

Value ClassRecord::construct(std::span<const Value> args) const {
    if (!factory_) throw ScriptError("无法新建");
    return factory_(args);
}

bool ClassRecord::hasStatic(std::string_view name) const { return statics_.contains(std::string(name)); }

// An unknown name and an unreadable member both give an empty Value; hasStatic tells them apart.
Value ClassRecord::getStatic(std::string_view name) const {
    const auto* m = statics_.find(std::string(name));
    if (!m) return Value();
    if (m->method) return Value(m->method);
    return m->get ? m->get() : Value();
}

// Const because the record itself stays the same: the write goes through the stored setter.
// Members made by staticMethod have no setter, so they give false.
bool ClassRecord::setStatic(std::string_view name, const Value& value) const {
    const auto* m = statics_.find(std::string(name));
    if (!m || !m->set) return false;
    m->set(value);
    return true;
}

Value ClassRecord::callStatic(std::string_view name, std::span<const Value> args) const {
    const auto* m = statics_.find(std::string(name));
    if (!m) throw ScriptError("不能使用该方法");
    if (m->method) return m->method.call(args);
    // A static variable holding a function is called like a method.
    if (m->get) {
        Value v = m->get();
        if (v.isFunction()) return v.call(args);
    }
    throw ScriptError("不能使用该方法");
}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

std::string ClassRegistry::normalizeName(std::string_view name) {
    auto sep = name.find("::");
    if (sep == std::string_view::npos) return std::string(name);
    std::string out;
    // Two characters become one: the 19 of "com.MyClass::Config" turn into 18.
    out.reserve(name.size() - 1);
    out.append(name.substr(0, sep));
    out += '.';
    out.append(name.substr(sep + 2));
    return out;
}

ModuleId ClassRegistry::openModule(std::string name) {
    // Ids count up from 1, which keeps them apart from kCoreModule.
    ModuleId id = nextModule_++;
    modules_.set(id, std::move(name));
    return id;
}

void ClassRegistry::closeModule(ModuleId module) {
    // Names are gathered first because erasing from records_ would disturb the loop that walks it.
    std::vector<std::string> names;
    for (const auto& [name, record] : records_)
        if (record->module() == module) names.push_back(name);
    for (const auto& n : names) records_.erase(n);
    if (module != kCoreModule) modules_.erase(module);
}

ClassRecord& ClassRegistry::add(std::string_view qualifiedName, ModuleId module) {
    std::string name = normalizeName(qualifiedName);
    auto record = std::make_shared<ClassRecord>(name, module);
    // Taken before the pointer is moved into the map. The record stays where it is on the heap, so
    // the reference remains good for the caller's chained calls.
    ClassRecord& ref = *record;
    records_.erase(name);  // a replacement takes the newest place
    records_.set(name, std::move(record));
    return ref;
}

bool ClassRegistry::remove(std::string_view qualifiedName) { return records_.erase(normalizeName(qualifiedName)); }

const ClassRecord* ClassRegistry::find(std::string_view name) const {
    std::string key = normalizeName(name);
    if (const auto* r = records_.find(key)) return r->get();
    // A short name holds no dot, so a dotted key could not match in the scan below.
    if (key.find('.') != std::string::npos) return nullptr;
    for (const auto& [qualified, record] : records_)
        if (record->shortName() == key) return record.get();
    return nullptr;
}

std::vector<const ClassRecord*> ClassRegistry::classesOf(ModuleId module) const {
    std::vector<const ClassRecord*> out;
    for (const auto& [name, record] : records_)
        if (record->module() == module) out.push_back(record.get());
    return out;
}

// Calling instance() here completes the registry before this object, so even a ModuleClasses with
// static storage is destroyed first and its destructor still finds the registry.
ModuleClasses::ModuleClasses(std::string moduleName) : id_(ClassRegistry::instance().openModule(std::move(moduleName))) {}

ModuleClasses::~ModuleClasses() { ClassRegistry::instance().closeModule(id_); }

}  // namespace pf
