#include "platform/dyn/Dictionary.h"

namespace pf {

Value Dictionary::get(const Value& key) const {
    if (const auto* v = entries_.find(key)) return *v;
    return Value();
}

}  // namespace pf
