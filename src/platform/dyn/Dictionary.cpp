#include "platform/dyn/Dictionary.h"

#include "platform/dyn/NestedRelease.h"

namespace pf {

Dictionary::~Dictionary() {
    NestedRelease release;
    if (release.inPlace()) {
        // Last first (see NestedRelease).
        for (auto it = entries_.end(); it != entries_.begin();) {
            --it;
            it->second = Value();
            it->first = Value();
        }
        entries_.clear();
        return;
    }
    for (auto& entry : entries_) {
        release.defer(entry.first);
        release.defer(entry.second);
    }
}

Value Dictionary::get(const Value& key) const {
    if (const auto* v = entries_.find(key)) return *v;
    return Value();
}

}  // namespace pf
