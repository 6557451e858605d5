#pragma once
// ClassValue: a class of the program as a dynamic value, what a lookup by
// name (`Tool_Function.getDefinationByName`) gives and what scripts pass to
// `onNewClass` and `isTypeOf`. Reading, writing and calling its members reach
// the class's statics in the class registry; constructing it runs the class's
// factory.
//
// It holds the class's name, not its registry record, and finds the record
// again on each use: a module that closes removes its records, and a class
// value that a script still holds then reads as a class that is gone
// (nothing readable, nothing constructible) instead of pointing at freed code.
//
// The registry knows no inheritance, so whether a value is an instance of a
// class is answered by an instance test that the class registers next to its
// record (setInstanceTest); without one, a value is an instance when its class
// name is the class's qualified or short name.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class ClassValue : public pf::Host {
public:
    using InstanceTest = std::function<bool(const pf::Value&)>;

    explicit ClassValue(std::string qualifiedName) : qualifiedName_(std::move(qualifiedName)) {}
    // The value of a registered class; every call for one class gives the
    // same value.
    static pf::Value of(const pf::ClassRecord& record);

    // "com.MyClass.Config".
    const std::string& qualifiedName() const { return qualifiedName_; }
    // "com.MyClass::Config", as the source runtime names a class.
    std::string runtimeName() const;
    std::string_view shortName() const;
    // The record, or null when its module has closed.
    const pf::ClassRecord* record() const;

    // Throws pf::ScriptError("无法新建") when the class cannot be made.
    pf::Value construct(std::span<const pf::Value> args) const;
    bool isInstance(const pf::Value& value) const;
    // Registers (or, with an empty test, removes) the instance test of a class.
    static void setInstanceTest(std::string_view qualifiedName, InstanceTest test);

    std::string_view className() const override { return "Class"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    // "[class Config]".
    std::string toString() const override;
    bool deepEquals(const pf::Host& other) const override;

private:
    std::string qualifiedName_;
};
