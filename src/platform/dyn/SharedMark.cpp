#include "platform/dyn/SharedMark.h"

#include <atomic>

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

SharedMark::~SharedMark() {
    if (walk_ != 0) marked.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace pf
