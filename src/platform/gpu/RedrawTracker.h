#pragma once
// Counts of changes on the display tree, each read in O(1) by a reader that
// keeps something derived from the tree and compares the count with the one
// it built for. The counts are global: a change anywhere, on the stage or
// off it, counts, which costs a reader a needless rebuild now and then,
// never a missed change.
//
// RedrawTracker counts changes to anything that can show on screen, so that
// the GPU runtime can skip drawing a frame in which nothing changed. Every
// setter of the display tree, every texture upload and every animated filter
// touches it; the runtime compares the count with the one it last drew.
//
// PlaceTracker counts changes of where display objects stand: every change
// of a position, pivot, scale, skew or rotation, and every change of a
// parent. WatchedPlaceTracker counts the same changes of the objects that
// asked for it (DisplayObject::watchPlace): the fight's sprites, whose
// hit-box bounds the scene's hit check keeps an index of while none of them
// moves, whatever effects, shadows and numbers move around them.
#include <cstdint>

namespace pf::gpu {

template <class Kind>
class ChangeCount {
public:
    static void touch() { ++count_; }
    static std::uint64_t count() { return count_; }

private:
    static inline std::uint64_t count_ = 1;
};

using RedrawTracker = ChangeCount<struct RedrawChanges>;
using PlaceTracker = ChangeCount<struct PlaceChanges>;
using WatchedPlaceTracker = ChangeCount<struct WatchedPlaceChanges>;

}  // namespace pf::gpu
