#include "platform/dyn/Dictionary.h"

#include "platform/dyn/NestedRelease.h"

namespace pf {

Dictionary::~Dictionary() {
    NestedRelease release;
    for (auto& entry : entries_) {
        release.take(entry.first);
        release.take(entry.second);
    }
}

Value Dictionary::get(const Value& key) const {
    if (const auto* v = entries_.find(key)) return *v;
    return Value();
}

}  // namespace pf
