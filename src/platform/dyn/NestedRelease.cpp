#include "platform/dyn/NestedRelease.h"

#include <utility>

namespace pf {

namespace {
// The list of the outermost release running on this thread, if any.
thread_local std::vector<Value>* releasing = nullptr;
}  // namespace

void NestedRelease::take(Value& v) {
    if (!v.isLastContainerReference()) return;
    if (!releasing) {
        releasing = &pending_;
        outermost_ = true;
    }
    releasing->push_back(std::move(v));
    v = Value();
}

NestedRelease::~NestedRelease() {
    if (!outermost_) return;
    while (!pending_.empty()) {
        // Freed outside the list: its destructor appends to pending_.
        Value last = std::move(pending_.back());
        pending_.pop_back();
    }
    releasing = nullptr;
}

}  // namespace pf
