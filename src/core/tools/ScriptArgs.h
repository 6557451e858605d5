#pragma once
// ScriptArgs: the argument list of a static that scripts call by name through
// the class registry, read with the defaults the member declares. A missing
// or undefined argument takes the default, as an omitted argument does in the
// source model; null is a value and passes through.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"

class ScriptArgs {
public:
    explicit ScriptArgs(std::span<const pf::Value> args) : args_(args) {}

    std::size_t size() const { return args_.size(); }
    bool given(std::size_t i) const { return i < args_.size() && !args_[i].isUndefined(); }
    pf::Value value(std::size_t i, pf::Value fallback = pf::Value::null()) const {
        return given(i) ? args_[i] : fallback;
    }
    double number(std::size_t i, double fallback = 0) const { return given(i) ? args_[i].toNumber() : fallback; }
    bool flag(std::size_t i, bool fallback = false) const { return given(i) ? args_[i].toBoolean() : fallback; }
    std::string text(std::size_t i, std::string_view fallback = {}) const {
        return given(i) ? args_[i].toString() : std::string(fallback);
    }
    // Registers a static whose body reads its arguments through ScriptArgs;
    // `method` returns the body's result as a value, `action` returns nothing.
    template <class Body>
    static void method(pf::ClassRecord& record, std::string name, Body body) {
        record.staticMethod(std::move(name), pf::Fn::variadic([body](std::span<const pf::Value> args) {
                                return pf::Value(body(ScriptArgs(args)));
                            }));
    }
    template <class Body>
    static void action(pf::ClassRecord& record, std::string name, Body body) {
        record.staticMethod(std::move(name), pf::Fn::variadic([body](std::span<const pf::Value> args) {
                                body(ScriptArgs(args));
                                return pf::Value();
                            }));
    }

    // The arguments from `i` on.
    std::span<const pf::Value> rest(std::size_t i) const {
        return i < args_.size() ? args_.subspan(i) : std::span<const pf::Value>();
    }

private:
    std::span<const pf::Value> args_;
};
