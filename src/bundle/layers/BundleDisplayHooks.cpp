// BundleDisplayHooks: bundle clips hold their cached frame objects.
#include "bundle/layers/BundleDisplayHooks.h"

#include "bundle/swf/SwfMovieClip.h"

// Collects the cached objects of a bundle clip from its per-link lists, skipping null entries, and
// leaves a node that is not such a clip to the base hooks.
std::vector<pf::Value> BundleDisplayHooks::heldChildren(const pf::Host& node) const {
    const auto* clip = dynamic_cast<const SwfMovieClip*>(&node);
    if (!clip) return GpuDisplayTreeHooks::heldChildren(node);
    std::vector<pf::Value> out;
    for (const auto& [link, objects] : clip->_displayObjects)
        for (const std::shared_ptr<pf::gpu::DisplayObject>& object : objects)
            if (object) out.emplace_back(object);
    return out;
}
