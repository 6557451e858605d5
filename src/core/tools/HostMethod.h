#pragma once
// HostMethod: a host's method read as a function value, as reading a method
// of an object gives a callable in the source model (and as the method test
// `Tool_ObjUtils.hasFunction` expects). The function holds the host weakly,
// so a host can hand out its methods without keeping itself alive.
#include <string>
#include <string_view>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class HostMethod {
public:
    // Calling the function calls host.callMethod(name, args); once the host
    // is gone it gives undefined.
    static pf::Fn of(const pf::Host& host, std::string_view name) {
        std::weak_ptr<pf::Host> weak = std::const_pointer_cast<pf::Host>(host.weak_from_this().lock());
        return pf::Fn::variadic([weak, method = std::string(name)](std::span<const pf::Value> args) {
            if (auto h = weak.lock()) return h->callMethod(method, args);
            return pf::Value();
        });
    }
};
