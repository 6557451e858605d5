#include "platform/dyn/SharedMark.h"

#include <atomic>

#include "platform/dyn/NestedRelease.h"

namespace pf {

namespace {

// Containers are freed on whichever thread drops the last holder.
std::atomic<std::size_t> marked{0};

}  // namespace

bool SharedMark::markSharedData(std::uint32_t walk) noexcept {
    if (walk_ == walk) return false;
    if (walk_ == 0) marked.fetch_add(1, std::memory_order_relaxed);
    walk_ = walk;
    return true;
}

std::size_t SharedMark::markedAlive() noexcept { return marked.load(std::memory_order_relaxed); }

void SharedMark::forget(std::size_t n) noexcept { marked.fetch_sub(n, std::memory_order_relaxed); }

SharedMark::~SharedMark() {
    if (walk_ == 0) return;
    // Inside another container's release the count waits for that release's
    // end (one atomic step for the whole tree, not one per container).
    if (detail::ReleaseState& state = detail::releaseState; state.depth != 0)
        ++state.unmarked;
    else
        forget(1);
}

}  // namespace pf
