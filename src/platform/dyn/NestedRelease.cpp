#include "platform/dyn/NestedRelease.h"

#include <utility>

namespace pf {

namespace detail {

constinit thread_local ReleaseState releaseState;

}  // namespace detail

void NestedRelease::defer(Value& v) {
    // Functions and hosts may hold containers too: they go to the list as
    // well, so no chain through them nests destructors past the bound.
    if (v.isPrimitive()) return;
    if (!state_.pending) state_.pending = new std::vector<Value>();
    state_.pending->push_back(std::move(v));
    v = Value();
}

void NestedRelease::dropPending() noexcept {
    std::vector<Value>* pending = state_.pending;
    while (!pending->empty()) {
        // Dropped outside the list: a destructor it runs appends to it.
        Value last = std::move(pending->back());
        pending->pop_back();
    }
    state_.pending = nullptr;
    delete pending;
}

}  // namespace pf
