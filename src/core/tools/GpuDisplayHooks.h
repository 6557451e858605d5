#pragma once
// GpuDisplayHooks: how the helpers see the GPU display tree. The destroy
// helper, the type tests, touchability, rotation, adding children, copying
// images and sprites, and the point conversions all act on display objects,
// whose classes come from the GPU display platform and from the asset-bundle
// layer above the core. Rather than depend on either, the helpers ask the one
// installed adapter; the layer that brings the display tree installs it when
// it starts. Without an adapter no value counts as a display object.
//
// Every GPU display object that the destroy helper meets carries two members
// of the system's own, kept wherever the adapter likes (a base class or a side
// table): `isDestroyed` (false when made; set once the object is torn down)
// and `corviscriptM` (the list of attached script components, or null).
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class GpuDisplayHooks {
public:
    enum class Kind {
        None,            // not a GPU display object
        Image,           // an image: a leaf, and the type word "img"
        Mesh,            // any other mesh or a skeleton animation: a leaf
        TextField,       // a leaf; touchability stops at it
        ParticleSystem,  // a leaf with an emitter on the animation clock
        QuadBatch,       // a leaf that is cleared before it goes
        Sprite,          // a display container, the type word "spr"
        Other,           // any other display object; it may hold children
    };

    virtual ~GpuDisplayHooks();

    // The adapter in use, or null.
    static GpuDisplayHooks* current();
    // Installs an adapter (null removes it) and returns the one it replaces.
    static std::shared_ptr<GpuDisplayHooks> install(std::shared_ptr<GpuDisplayHooks> hooks);

    virtual Kind kindOf(const pf::Host& node) const = 0;

    // ----- tree -----
    virtual pf::Value parentOf(const pf::Host& node) const = 0;
    virtual std::size_t numChildren(const pf::Host& node) const = 0;
    virtual pf::Value childAt(const pf::Host& node, std::size_t index) const = 0;
    // Every display object the node holds: a bundle frame clip's cached
    // objects of all its frames, shown now or not; any other container's
    // current children.
    virtual std::vector<pf::Value> heldChildren(const pf::Host& node) const = 0;
    virtual void addChild(pf::Host& parent, const pf::Value& child) = 0;
    virtual void removeFromParent(pf::Host& node, bool dispose) = 0;

    // ----- the system's own members -----
    virtual bool isDestroyed(const pf::Host& node) const = 0;
    virtual void setDestroyed(pf::Host& node, bool destroyed) = 0;
    virtual pf::Value scriptComponents(const pf::Host& node) const = 0;
    virtual void setScriptComponents(pf::Host& node, pf::Value list) = 0;

    // ----- state -----
    virtual bool touchable(const pf::Host& node) const = 0;
    virtual void setTouchable(pf::Host& node, bool touchable) = 0;
    virtual void setRotation(pf::Host& node, double radians) = 0;
    // Disposes the node's filter, if it has one, and clears the member.
    virtual void disposeFilter(pf::Host& node) = 0;
    virtual void stopParticles(pf::Host& node) = 0;
    virtual void removeFromAnimationClock(pf::Host& node) = 0;
    virtual void clearBatch(pf::Host& node) = 0;

    // ----- coordinates -----
    virtual std::pair<double, double> localToGlobal(const pf::Host& node, double x, double y) const = 0;
    virtual std::pair<double, double> globalToLocal(const pf::Host& node, double x, double y) const = 0;

    // ----- copies (the image and sprite helpers of the bundle layer) -----
    // Null when the adapter cannot copy; the copy helper then shares the node.
    virtual pf::Value cloneImage(const pf::Host& node) const;
    virtual pf::Value cloneSprite(const pf::Host& node) const;
};
