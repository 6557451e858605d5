/*
 * Reads and teardown for the dictionary: a missing key yields undefined, and destruction defers
 * keys and members to NestedRelease unless it may clear in place.
 */
#include "platform/dyn/Dictionary.h"

#include "platform/dyn/NestedRelease.h"

namespace pf {

Dictionary::~Dictionary() {
    NestedRelease release;
    if (release.inPlace()) {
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
