#include "platform/dyn/Object.h"

namespace pf {

Value Object::get(std::string_view key) const {
    if (const auto* v = props_.find(key)) return *v;
    return Value();
}

}  // namespace pf
