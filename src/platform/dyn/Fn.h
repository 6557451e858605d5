#pragma once
// pf::Fn: the callable of the dynamic model. Unlike a bare std::function it
// has identity (it can be compared, hashed and used as a map key, so that a
// listener registered once can be removed later) and a declared parameter
// count, by which the event bus decides how many arguments a listener takes.
//
// Two Fns are equal when they share one body, or when both bind the same
// member function to the same object: binding `this->onFrame` twice gives
// equal callbacks, as method closures compare in the source model.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace pf {

class Value;

class Fn {
public:
    using Body = std::function<Value(std::span<const Value>)>;

    Fn() noexcept = default;
    // A callable declaring `paramCount` parameters. Missing arguments arrive as
    // undefined; extra ones are dropped unless the callable is variadic.
    Fn(Body body, int paramCount, bool variadic = false);

    // Deduces the parameter count from the callable's signature. Parameters may
    // be Value, bool, int, double, std::string or a container reference; each
    // argument is converted by the source model's rules.
    template <class F>
    static Fn make(F&& f);
    // A rest-parameter callable (`function(...args)`), declaring `declared`
    // parameters before the rest.
    static Fn variadic(Body body, int declared = 0);
    // A member function bound to an object; equal to every other binding of
    // the same member to the same object. The owner must remove such a
    // callback before it dies.
    template <class C, class R, class... A>
    static Fn bind(C* object, R (C::*method)(A...));
    template <class C, class R, class... A>
    static Fn bind(const C* object, R (C::*method)(A...) const);

    Value call(std::span<const Value> args) const;
    template <class... A>
    Value operator()(A&&... args) const;

    int length() const;
    bool isVariadic() const;
    bool empty() const { return impl_ == nullptr; }
    explicit operator bool() const { return impl_ != nullptr; }

    std::size_t hash() const;
    friend bool operator==(const Fn& a, const Fn& b);

private:
    using BindKey = std::array<unsigned char, 32>;
    struct Impl {
        Body body;
        int paramCount = 0;
        bool variadic = false;
        bool bound = false;
        BindKey bindKey{};
    };
    static Fn makeBound(Body body, int paramCount, const void* object, const void* method,
                        std::size_t methodSize);

    std::shared_ptr<const Impl> impl_;
};

struct FnHash {
    std::size_t operator()(const Fn& f) const { return f.hash(); }
};

}  // namespace pf
