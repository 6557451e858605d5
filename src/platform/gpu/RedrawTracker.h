#pragma once
// Counts changes to anything that can show on screen, so that the GPU
// runtime can skip drawing a frame in which nothing changed. Every setter of
// the display tree, every texture upload and every animated filter touches
// the tracker; the runtime compares the count with the one it last drew.
// Changes to objects off the stage count too: that costs a redundant frame
// now and then, never a missed one.
#include <cstdint>

namespace pf::gpu {

class RedrawTracker {
public:
    static void touch() { ++count_; }
    static std::uint64_t count() { return count_; }

private:
    static inline std::uint64_t count_ = 1;
};

}  // namespace pf::gpu
