// The helpers' view of the GPU display platform's tree.
#include "core/tools/GpuDisplayTreeHooks.h"

#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/FragmentFilter.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/MeshBatch.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"

namespace {

using pf::gpu::DisplayObject;
using pf::gpu::DisplayObjectContainer;

const DisplayObject* display(const pf::Host& node) { return dynamic_cast<const DisplayObject*>(&node); }
DisplayObject* display(pf::Host& node) { return dynamic_cast<DisplayObject*>(&node); }
const DisplayObjectContainer* container(const pf::Host& node) {
    return dynamic_cast<const DisplayObjectContainer*>(&node);
}

}  // namespace

GpuDisplayHooks::Kind GpuDisplayTreeHooks::kindOf(const pf::Host& node) const {
    if (dynamic_cast<const pf::gpu::Image*>(&node)) return Kind::Image;
    if (dynamic_cast<const pf::gpu::TextField*>(&node)) return Kind::TextField;
    if (dynamic_cast<const pf::gpu::MeshBatch*>(&node)) return Kind::QuadBatch;
    if (dynamic_cast<const pf::gpu::Mesh*>(&node)) return Kind::Mesh;
    if (dynamic_cast<const pf::gpu::Sprite*>(&node)) return Kind::Sprite;
    if (display(node)) return Kind::Other;
    return Kind::None;
}

pf::Value GpuDisplayTreeHooks::parentOf(const pf::Host& node) const {
    const DisplayObject* d = display(node);
    if (!d || !d->parent()) return pf::Value::null();
    return pf::Value(d->parent()->sharedFromThis());
}

std::size_t GpuDisplayTreeHooks::numChildren(const pf::Host& node) const {
    const DisplayObjectContainer* c = container(node);
    return c ? static_cast<std::size_t>(c->numChildren()) : 0;
}

pf::Value GpuDisplayTreeHooks::childAt(const pf::Host& node, std::size_t index) const {
    const DisplayObjectContainer* c = container(node);
    if (!c || index >= static_cast<std::size_t>(c->numChildren())) return pf::Value::null();
    return pf::Value(c->getChildAt(static_cast<int>(index)));
}

std::vector<pf::Value> GpuDisplayTreeHooks::heldChildren(const pf::Host& node) const {
    std::vector<pf::Value> out;
    if (const DisplayObjectContainer* c = container(node))
        for (const auto& child : c->children()) out.emplace_back(child);
    return out;
}

void GpuDisplayTreeHooks::addChild(pf::Host& parent, const pf::Value& child) {
    auto* c = dynamic_cast<DisplayObjectContainer*>(&parent);
    const std::shared_ptr<DisplayObject> d = child.asHost<DisplayObject>();
    if (c && d) c->addChild(d);
}

void GpuDisplayTreeHooks::removeFromParent(pf::Host& node, bool dispose) {
    if (DisplayObject* d = display(node)) d->removeFromParent(dispose);
}

GpuDisplayTreeHooks::Members* GpuDisplayTreeHooks::membersOf(const pf::Host& node, bool create) const {
    auto it = members_.find(&node);
    if (it != members_.end() && it->second.owner.expired()) {
        members_.erase(it);
        it = members_.end();
    }
    if (it != members_.end()) return &it->second;
    if (!create) return nullptr;
    if (members_.size() >= kPruneAt)
        std::erase_if(members_, [](const auto& entry) { return entry.second.owner.expired(); });
    Members m;
    m.owner = node.weak_from_this();
    return &members_.emplace(&node, std::move(m)).first->second;
}

bool GpuDisplayTreeHooks::isDestroyed(const pf::Host& node) const {
    const Members* m = membersOf(node, false);
    return m && m->destroyed;
}

void GpuDisplayTreeHooks::setDestroyed(pf::Host& node, bool destroyed) { membersOf(node, true)->destroyed = destroyed; }

pf::Value GpuDisplayTreeHooks::scriptComponents(const pf::Host& node) const {
    const Members* m = membersOf(node, false);
    return m ? m->scripts : pf::Value::null();
}

void GpuDisplayTreeHooks::setScriptComponents(pf::Host& node, pf::Value list) {
    membersOf(node, true)->scripts = std::move(list);
}

bool GpuDisplayTreeHooks::touchable(const pf::Host& node) const {
    const DisplayObject* d = display(node);
    return d && d->touchable();
}

void GpuDisplayTreeHooks::setTouchable(pf::Host& node, bool value) {
    if (DisplayObject* d = display(node)) d->setTouchable(value);
}

void GpuDisplayTreeHooks::setRotation(pf::Host& node, double radians) {
    if (DisplayObject* d = display(node)) d->setRotation(radians);
}

void GpuDisplayTreeHooks::disposeFilter(pf::Host& node) {
    DisplayObject* d = display(node);
    if (!d || !d->filter()) return;
    const std::shared_ptr<pf::gpu::FragmentFilter> filter = d->filter();
    d->setFilter(nullptr);
    filter->dispose();
}

// The platform has no particle systems.
void GpuDisplayTreeHooks::stopParticles(pf::Host&) {}

void GpuDisplayTreeHooks::removeFromAnimationClock(pf::Host& node) {
    if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) gpu->juggler().removeTweens(&node);
}

void GpuDisplayTreeHooks::clearBatch(pf::Host& node) {
    if (auto* batch = dynamic_cast<pf::gpu::MeshBatch*>(&node)) batch->clear();
}

std::pair<double, double> GpuDisplayTreeHooks::localToGlobal(const pf::Host& node, double x, double y) const {
    const DisplayObject* d = display(node);
    if (!d) return {x, y};
    const pf::gpu::Point p = d->localToGlobal(pf::gpu::Point{x, y});
    return {p.x, p.y};
}

std::pair<double, double> GpuDisplayTreeHooks::globalToLocal(const pf::Host& node, double x, double y) const {
    const DisplayObject* d = display(node);
    if (!d) return {x, y};
    const pf::gpu::Point p = d->globalToLocal(pf::gpu::Point{x, y});
    return {p.x, p.y};
}
