#pragma once
// Looking things up on the running app's two display lists, for the tests
// that reach the module only through the class registry and the displays.
#include <functional>
#include <string>
#include <string_view>

#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/TextField.h"
#include "platform/gpu/DisplayObjectContainer.h"

namespace pf::test {

// The first text field of that name anywhere on the classic list.
inline classic::TextField* findText(classic::DisplayObjectContainer& parent, std::string_view name) {
    for (int i = 0; i < parent.numChildren(); ++i) {
        classic::DisplayObject* child = parent.getChildAt(i);
        if (auto* tf = dynamic_cast<classic::TextField*>(child); tf && tf->name() == name) return tf;
        if (auto* box = dynamic_cast<classic::DisplayObjectContainer*>(child))
            if (auto* found = findText(*box, name)) return found;
    }
    return nullptr;
}

// The last (topmost) object of that name on the classic list.
inline classic::DisplayObject* findTopNamed(classic::DisplayObjectContainer& parent, std::string_view name) {
    for (int i = parent.numChildren() - 1; i >= 0; --i) {
        classic::DisplayObject* child = parent.getChildAt(i);
        if (auto* box = dynamic_cast<classic::DisplayObjectContainer*>(child))
            if (auto* found = findTopNamed(*box, name)) return found;
        if (child->name() == name) return child;
    }
    return nullptr;
}

// The first text field on the classic list whose text holds `text`.
inline classic::TextField* findShownText(classic::DisplayObjectContainer& parent, std::string_view text) {
    for (int i = 0; i < parent.numChildren(); ++i) {
        classic::DisplayObject* child = parent.getChildAt(i);
        if (auto* tf = dynamic_cast<classic::TextField*>(child); tf && tf->text().find(text) != std::string::npos)
            return tf;
        if (auto* box = dynamic_cast<classic::DisplayObjectContainer*>(child))
            if (auto* found = findShownText(*box, text)) return found;
    }
    return nullptr;
}

inline bool showsText(classic::DisplayObjectContainer& parent, std::string_view text) {
    return findShownText(parent, text) != nullptr;
}

// The first object of the GPU tree (depth first) for which `match` holds.
inline gpu::DisplayObject* findGpu(gpu::DisplayObjectContainer& parent,
                                   const std::function<bool(gpu::DisplayObject&)>& match) {
    for (int i = 0; i < parent.numChildren(); ++i) {
        gpu::DisplayObject* child = parent.getChildAt(i).get();
        if (match(*child)) return child;
        if (auto* box = dynamic_cast<gpu::DisplayObjectContainer*>(child))
            if (auto* found = findGpu(*box, match)) return found;
    }
    return nullptr;
}

}  // namespace pf::test
