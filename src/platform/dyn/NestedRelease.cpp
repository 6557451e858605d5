#include "platform/dyn/NestedRelease.h"

#include <utility>

namespace pf {

namespace {

// The releases open on this thread: how many, and the outermost one's list.
struct Releasing {
    std::uint32_t depth = 0;
    std::vector<Value>* pending = nullptr;
};
thread_local Releasing releasing;

}  // namespace

NestedRelease::NestedRelease() noexcept {
    Releasing& r = releasing;
    if (r.depth == 0) {
        r.pending = &pending_;
        outermost_ = true;
    }
    inPlace_ = r.depth < kMaxDepth;
    ++r.depth;
}

void NestedRelease::defer(Value& v) {
    // Functions and hosts may hold containers too: they go to the list as
    // well, so no chain through them nests destructors past the bound.
    if (v.isPrimitive()) return;
    releasing.pending->push_back(std::move(v));
    v = Value();
}

NestedRelease::~NestedRelease() {
    Releasing& r = releasing;
    if (outermost_) {
        while (!pending_.empty()) {
            // Dropped outside the list: a destructor it runs appends to pending_.
            Value last = std::move(pending_.back());
            pending_.pop_back();
        }
        r.pending = nullptr;
    }
    --r.depth;
}

}  // namespace pf
