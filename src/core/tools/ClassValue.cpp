// The class value: statics through the registry, construction, instance tests.
#include "core/tools/ClassValue.h"

#include <unordered_map>

#include "platform/dyn/ScriptError.h"

namespace {

std::unordered_map<std::string, ClassValue::InstanceTest>& instanceTests() {
    static std::unordered_map<std::string, ClassValue::InstanceTest> tests;
    return tests;
}

// The class name a value reports: a host's own, a typed record's, or its kind's.
std::string classNameOf(const pf::Value& v) {
    if (auto h = v.asHost()) return std::string(h->className());
    return v.kindName();
}

}  // namespace

// One value per class name, so that two lookups of a class give the same
// value, as they give the same class in the source model.
pf::Value ClassValue::of(const pf::ClassRecord& record) {
    static std::unordered_map<std::string, std::shared_ptr<ClassValue>> values;
    auto& slot = values[record.qualifiedName()];
    if (!slot) slot = std::make_shared<ClassValue>(record.qualifiedName());
    return pf::Value(slot);
}

std::string ClassValue::runtimeName() const {
    auto dot = qualifiedName_.rfind('.');
    if (dot == std::string::npos) return qualifiedName_;
    return qualifiedName_.substr(0, dot) + "::" + qualifiedName_.substr(dot + 1);
}

std::string_view ClassValue::shortName() const {
    auto dot = qualifiedName_.rfind('.');
    return dot == std::string::npos ? std::string_view(qualifiedName_)
                                    : std::string_view(qualifiedName_).substr(dot + 1);
}

const pf::ClassRecord* ClassValue::record() const {
    const pf::ClassRecord* r = pf::ClassRegistry::instance().find(qualifiedName_);
    // A short-name match of another class is not this class.
    return r && r->qualifiedName() == qualifiedName_ ? r : nullptr;
}

pf::Value ClassValue::construct(std::span<const pf::Value> args) const {
    const pf::ClassRecord* r = record();
    if (!r) throw pf::ScriptError("无法新建");
    return r->construct(args);
}

bool ClassValue::isInstance(const pf::Value& value) const {
    if (value.isNullish()) return false;
    auto& tests = instanceTests();
    if (auto it = tests.find(qualifiedName_); it != tests.end()) return it->second(value);
    std::string name = pf::ClassRegistry::normalizeName(classNameOf(value));
    return name == qualifiedName_ || name == shortName();
}

void ClassValue::setInstanceTest(std::string_view qualifiedName, InstanceTest test) {
    std::string key = pf::ClassRegistry::normalizeName(qualifiedName);
    if (test)
        instanceTests()[key] = std::move(test);
    else
        instanceTests().erase(key);
}

bool ClassValue::hasProperty(std::string_view name) const {
    const pf::ClassRecord* r = record();
    return r && r->hasStatic(name);
}

pf::Value ClassValue::getProperty(std::string_view name) const {
    const pf::ClassRecord* r = record();
    return r ? r->getStatic(name) : pf::Value();
}

bool ClassValue::setProperty(std::string_view name, const pf::Value& value) {
    const pf::ClassRecord* r = record();
    return r && r->setStatic(name, value);
}

pf::Value ClassValue::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const pf::ClassRecord* r = record();
    if (!r) throw pf::ScriptError("不能使用该方法");
    return r->callStatic(name, args);
}

std::string ClassValue::toString() const { return "[class " + std::string(shortName()) + "]"; }

bool ClassValue::deepEquals(const pf::Host& other) const {
    auto* c = dynamic_cast<const ClassValue*>(&other);
    return c && c->qualifiedName_ == qualifiedName_;
}
