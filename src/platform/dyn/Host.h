#pragma once
// pf::Host: a C++ object exposed to the dynamic model by name. Scripts, the
// class registry and generic helpers reach its properties and methods through
// these virtuals; a host offers only what it overrides.
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace pf {

class Value;

class Host : public std::enable_shared_from_this<Host> {
public:
    virtual ~Host();

    // The short class name ("Config", "Date"), as the source model reports it.
    virtual std::string_view className() const = 0;
    virtual std::string_view typeOf() const { return "object"; }

    virtual bool hasProperty(std::string_view name) const;
    virtual Value getProperty(std::string_view name) const;
    // Returns false when the host has no such writable property.
    virtual bool setProperty(std::string_view name, const Value& value);
    // Throws ScriptError("不能使用该方法") when the host offers no such method.
    virtual Value callMethod(std::string_view name, std::span<const Value> args);

    virtual std::string toString() const;
    // The value JSON encoding writes for this host; undefined writes "{}".
    virtual Value toJsonValue() const;
    virtual bool deepEquals(const Host& other) const { return this == &other; }
};

}  // namespace pf
