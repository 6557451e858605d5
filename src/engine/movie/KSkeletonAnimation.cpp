// KSkeletonAnimation: the attachments' bounding box.
#include "engine/movie/KSkeletonAnimation.h"

#include <algorithm>

// Hit-tests a skeleton by one box around its current attachments rather than by their exact
// shapes. hitTest turns away invisible or untouchable skeletons, while boxHitTest can be called
// directly without that check.
pf::gpu::DisplayObject* KSkeletonAnimation::hitTest(const pf::gpu::Point& localPoint) {
    if (!visible() || !touchable()) return nullptr;
    return boxHitTest(localPoint);
}

pf::gpu::DisplayObject* KSkeletonAnimation::boxHitTest(const pf::gpu::Point& p) {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    bool any = false;
    for (const pf::media::Slot& slot : skeleton().slots()) {
        const pf::media::Attachment* a = slot.attachment();
        if (!a) continue;
        const int n = a->worldVerticesLength();
        // The buffer only grows and is shared by all slots, so just the first n values belong to
        // this attachment.
        if (static_cast<int>(worldVertices_.size()) < n) worldVertices_.resize(static_cast<std::size_t>(n));
        if (a->kind == pf::media::Attachment::Kind::Region)
            pf::media::Skeleton::computeWorldVertices(*a, slot.bone(), worldVertices_, 0, 2);
        else
            pf::media::Skeleton::computeWorldVertices(*a, slot, 0, n, worldVertices_, 0, 2);
        for (int i = 0; i + 1 < n; i += 2) {
            const double x = worldVertices_[static_cast<std::size_t>(i)];
            const double y = worldVertices_[static_cast<std::size_t>(i + 1)];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            any = true;
        }
    }
    // Without vertices the limits are still inverted extremes, so the stored box keeps its
    // previous values.
    if (!any) return nullptr;
    _w = maxX - minX;
    _h = maxY - minY;
    _x = minX;
    _y = minY;
    // The right and bottom edges are outside: for a box from 0 to 10, 0 hits and 10 misses.
    return minX <= p.x && p.x < maxX && minY <= p.y && p.y < maxY ? this : nullptr;
}
