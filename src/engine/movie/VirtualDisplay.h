#pragma once
// VirtualDisplay: a container that only records displays by name (the book
// clip answers page names with one, so a page's halves are found where they
// now are); it shows nothing and never reparents or disposes what it
// records. A later child of the same name wins.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gpu/Sprite.h"

class VirtualDisplay : public pf::gpu::Sprite {
public:
    VirtualDisplay() = default;
    std::shared_ptr<pf::gpu::DisplayObject> addChild(std::shared_ptr<pf::gpu::DisplayObject> child);
    std::shared_ptr<pf::gpu::DisplayObject> getChildByName(std::string_view name) const;

    std::string_view className() const override { return "VirtualDisplay"; }

private:
    std::map<std::string, std::shared_ptr<pf::gpu::DisplayObject>, std::less<>> vc_;
};

