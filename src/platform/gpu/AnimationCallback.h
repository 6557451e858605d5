#pragma once
// A callback of the animation clock: a C++ callable, or a dynamic function
// (pf::Fn) with the arguments to pass, as the system's code registers them.
#include <functional>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {

struct AnimationCallback {
    std::function<void()> plain;
    pf::Fn fn;
    pf::ValueList args;

    explicit operator bool() const { return plain || fn; }
    void operator()() const {
        if (plain)
            plain();
        else if (fn)
            fn.call(args);
    }
};

}  // namespace pf::gpu
