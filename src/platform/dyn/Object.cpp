#include "platform/dyn/Object.h"

#include "platform/dyn/NestedRelease.h"

namespace pf {

Object::~Object() {
    NestedRelease release;
    if (release.inPlace()) {
        // Last first (see NestedRelease).
        for (auto it = props_.end(); it != props_.begin();) (--it)->second = Value();
        props_.clear();
    } else {
        for (auto& entry : props_) release.defer(entry.second);
    }
}

Value Object::get(std::string_view key) const {
    if (const auto* v = props_.find(key)) return *v;
    return Value();
}

}  // namespace pf
