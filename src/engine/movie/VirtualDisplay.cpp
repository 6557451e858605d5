/*
 * Keys each display by the name it has when added, so a later rename is not followed by lookups.
 */
#include "engine/movie/VirtualDisplay.h"

std::shared_ptr<pf::gpu::DisplayObject> VirtualDisplay::addChild(std::shared_ptr<pf::gpu::DisplayObject> child) {
    if (child) vc_[child->name()] = child;
    return child;
}

std::shared_ptr<pf::gpu::DisplayObject> VirtualDisplay::getChildByName(std::string_view name) const {
    auto it = vc_.find(name);
    return it == vc_.end() ? nullptr : it->second;
}
