#pragma once
// VirtualDisplay: a container that only records displays by name. addChild
// stores the child under its name without taking it from its parent, so a
// display can stay where it is shown and still be found under a group name.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gpu/DisplayObject.h"

class VirtualDisplay {
public:
    std::shared_ptr<pf::gpu::DisplayObject> addChild(std::shared_ptr<pf::gpu::DisplayObject> child) {
        if (child) children_[child->name()] = child;
        return child;
    }
    std::shared_ptr<pf::gpu::DisplayObject> getChildByName(std::string_view name) const {
        auto it = children_.find(std::string(name));
        return it == children_.end() ? nullptr : it->second.lock();
    }

private:
    std::map<std::string, std::weak_ptr<pf::gpu::DisplayObject>> children_;
};
