#pragma once
// HeldHost: a shared C++ object that is no host itself, held in a dynamic
// value; copies of the value share the object. A holder derives from
// HeldHost<Holder, T> and names the members scripts reach; `wrap` gives null
// for a null object and `of` the object a value holds (null for any other
// value).
#include <memory>
#include <utility>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {

template <class Holder, class T>
class HeldHost : public Host {
public:
    explicit HeldHost(std::shared_ptr<T> held) : held_(std::move(held)) {}

    static Value wrap(std::shared_ptr<T> held) {
        return held ? Value(std::make_shared<Holder>(std::move(held))) : Value::null();
    }
    static std::shared_ptr<T> of(const Value& value) {
        std::shared_ptr<Holder> holder = value.asHost<Holder>();
        return holder ? holder->held_ : nullptr;
    }
    const std::shared_ptr<T>& held() const { return held_; }

protected:
    std::shared_ptr<T> held_;
};

}  // namespace pf
