#pragma once
// ClassicDisplayHooks: how the destroy helper sees the classic display list
// (timeline movies, bitmaps and sprites under the GPU layer's stage), which the
// core is built before. The layer that brings the classic display list
// installs the one adapter; without it no value counts as a classic display
// object.
#include <memory>

#include "platform/dyn/Host.h"

class ClassicDisplayHooks {
public:
    enum class Kind {
        None,    // not a classic display object
        Bitmap,  // its pixel data is disposed when it goes
        Sprite,  // a container: its children are removed (not destroyed)
        Other,
    };

    virtual ~ClassicDisplayHooks();

    static ClassicDisplayHooks* current();
    // Installs an adapter (null removes it) and returns the one it replaces.
    static std::shared_ptr<ClassicDisplayHooks> install(std::shared_ptr<ClassicDisplayHooks> hooks);

    virtual Kind kindOf(const pf::Host& node) const = 0;
    virtual void disposeBitmapData(pf::Host& bitmap) = 0;
    virtual void removeChildren(pf::Host& sprite) = 0;
    // A movie's loader keeps its content: the destroy helper leaves it there.
    virtual bool parentIsLoader(const pf::Host& node) const = 0;
    virtual void removeFromParent(pf::Host& node) = 0;
};
