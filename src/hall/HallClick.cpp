/*
 * Finds the child under a tap in two passes: a cheap bounds test collects candidates from the top
 * down, then an optional pixel test draws them one by one until one has colour at the point. The
 * order of the first pass carries through, so the first match is the topmost. A null or empty
 * sprite or a NaN coordinate gives null.
 */
#include "hall/HallClick.h"

#include <cmath>
#include <vector>

#include "bundle/tools/Tool_SpriteUtils.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/DisplayObjectContainer.h"

namespace {

// Whether the candidate's own drawing has colour at the point (its own
// coordinates); false when it cannot be drawn.
bool drawnAt(pf::gpu::DisplayObject& child, const pf::gpu::Point& local) {
    // The bounds' top left is the bitmap's pixel (0, 0): with b.x = -20, a local x of -5.5 falls
    // in column 14.
    const pf::gpu::Rectangle b = child.getBounds(&child);
    auto bitmap = Tool_SpriteUtils::onDrawToBitmapData(child);
    if (!bitmap) return false;
    // Rounding down turns -0.5 into -1, which the range check refuses; a plain cast would make it
    // column 0.
    const int px = static_cast<int>(std::floor(local.x - b.x));
    const int py = static_cast<int>(std::floor(local.y - b.y));
    if (px < 0 || py < 0 || px >= bitmap->width() || py >= bitmap->height()) return false;
    return (bitmap->getPixel32(px, py) & 0xFFFFFF) != 0;
}

}  // namespace

std::shared_ptr<pf::gpu::DisplayObject> HallClick::clickWho(double x, double y,
                                                            const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                            bool needThought) {
    if (!spr || spr->numChildren() == 0 || std::isnan(x) || std::isnan(y)) return nullptr;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> candidates;
    for (int i = spr->numChildren() - 1; i >= 0; --i) {
        auto child = spr->getChildAt(i);
        if (!child || !child->visible()) continue;
        const pf::gpu::Rectangle r = child->getBounds(spr.get());
        if (x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height) candidates.push_back(child);
    }
    if (candidates.empty()) return nullptr;
    if (needThought) {
        // Each child has its own position and scale, so the point goes through global coordinates
        // into each child's.
        const pf::gpu::Point global = spr->localToGlobal({x, y});
        for (const auto& child : candidates)
            if (drawnAt(*child, child->globalToLocal(global))) return child;
    }
    return candidates.front();
}
