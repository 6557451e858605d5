#pragma once
// ModuleResult: a value or the ModuleError that stands in its place.
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/classic/ModuleError.h"

namespace pf::classic {

template <class T>
class ModuleResult {
public:
    ModuleResult(T value) : v_(std::move(value)) {}
    ModuleResult(ModuleError error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Asking for the value of a failed result is a programming error.
    T& value() {
        if (!ok()) throw std::logic_error("ModuleResult: no value (" + error().message + ")");
        return std::get<0>(v_);
    }
    const T& value() const {
        if (!ok()) throw std::logic_error("ModuleResult: no value (" + error().message + ")");
        return std::get<0>(v_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }

    // Asking for the error of a good result is a programming error too.
    const ModuleError& error() const {
        if (ok()) throw std::logic_error("ModuleResult: no error");
        return std::get<1>(v_);
    }

private:
    std::variant<T, ModuleError> v_;
};

}  // namespace pf::classic
