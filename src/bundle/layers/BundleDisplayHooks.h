#pragma once
// BundleDisplayHooks: the helpers' view of the GPU display tree once the
// bundle layer is there. A bundle frame clip holds, besides the children it
// shows now, the cached objects of all its other frames; walks over what a
// node holds (mesh styles, teardown) reach those too.
#include "core/tools/GpuDisplayTreeHooks.h"

class BundleDisplayHooks : public GpuDisplayTreeHooks {
public:
    std::vector<pf::Value> heldChildren(const pf::Host& node) const override;
};
