#pragma once
// Frees nested containers with a stack of bounded depth.
//
// Arrays, objects and dictionaries own their members, so freeing the outer
// one of a chain built as `a = [a]` (or `a = [a, a]`, where each level is
// held twice) a few hundred thousand times would run that many destructors
// inside each other and exhaust the stack. Each of their destructors opens a
// NestedRelease, which counts the containers being freed inside each other on
// this thread. Up to kMaxDepth of them free their members in place, as any
// destructor would: a tree of ordinary depth costs one count up and one down
// per container, inline, on a thread-local counter reached without a call.
// They free them last first: a tree is made first member first, so the C
// library's heap gets its blocks back from the top down and keeps them for
// the next tree, where freeing them first member first has it hand the top
// of the heap back to the kernel again and again during the release, and
// the next tree read fault every page in anew.
// Past that depth a container hands every member that is an array, object or
// dictionary, shared or not, to the outermost release, which drops them one
// by one after its own members are gone; a member whose last holder that was
// is freed there, from the bottom of the stack again. The depth of the stack
// stays bounded whatever the shape of the value.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/dyn/SharedMark.h"
#include "platform/dyn/Value.h"

namespace pf {

namespace detail {

// The releases open on this thread, the members handed on to the outermost
// one (made at the first member handed on, gone when it ends), and the
// marked containers freed inside it, taken off the process's count of
// marked containers in one step when it ends (SharedMark).
struct ReleaseState {
    std::uint32_t depth = 0;
    std::uint32_t unmarked = 0;
    std::vector<Value>* pending = nullptr;
};
// Initial-exec where the library is loaded with the program (the desktop
// build): a thread-local of this library is one load at a fixed offset from
// the thread pointer, with no call to find it. On Android the library is
// loaded by the app's process later, where that model is refused: the
// general one is used there.
#if defined(__ANDROID__)
#define PF_DYN_TLS_MODEL
#else
#define PF_DYN_TLS_MODEL [[gnu::tls_model("initial-exec")]]
#endif
PF_DYN_TLS_MODEL extern constinit thread_local ReleaseState releaseState;

}  // namespace detail

class NestedRelease {
public:
    // Containers freed inside each other before members are handed on.
    static constexpr std::uint32_t kMaxDepth = 64;

    NestedRelease() noexcept : state_(detail::releaseState) { ++state_.depth; }
    NestedRelease(const NestedRelease&) = delete;
    NestedRelease& operator=(const NestedRelease&) = delete;
    // The outermost release drops what was handed to it, still counted as
    // open, so the members it frees count from one again.
    ~NestedRelease() {
        if (state_.depth == 1) {
            if (state_.pending) [[unlikely]]
                dropPending();
            if (state_.unmarked) SharedMark::forget(std::exchange(state_.unmarked, 0));
        }
        --state_.depth;
    }

    // True when the container may free its members in place; false when it
    // must hand them on with defer().
    bool inPlace() const noexcept { return state_.depth <= kMaxDepth; }
    // Takes `v` when it holds an array, object or dictionary, leaving it
    // undefined; anything else stays to be freed where it is.
    void defer(Value& v);

private:
    void dropPending() noexcept;

    detail::ReleaseState& state_;
};

}  // namespace pf
