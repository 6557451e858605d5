#include "platform/dyn/Object.h"

#include "platform/dyn/NestedRelease.h"

namespace pf {

Object::~Object() {
    NestedRelease release;
    if (release.inPlace()) {
        props_.clearLastFirst();
    } else {
        for (auto& entry : props_) release.defer(entry.second);
    }
}

Value Object::get(std::string_view key) const {
    if (const auto* v = props_.find(key)) return *v;
    return Value();
}

}  // namespace pf
