/*
 * Routes presses on the GPU stage to the script components of registered owners. add and remove
 * keep a list of weak owner references, and an add that finds a stage also creates the tracker
 * whose down handler calls onDown. onDown converts the stage point into each owner's own space and
 * sends "mousedown" to the components that ask for the mouse. While delivering_ is set, add and
 * remove only fill side lists, which onDown merges once the press is done.
 */
#include "script/cscomp_mouse.h"

#include <algorithm>

#include "bundle/layers/LayerGpuManager.h"
#include "core/tools/GpuDisplayHooks.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Stage.h"
#include "script/CorviScript_component.h"
#include "ui/MyMouseEventGpu.h"

namespace {

std::unique_ptr<cscomp_mouse>& slot() {
    static std::unique_ptr<cscomp_mouse> relay;
    return relay;
}

bool same(const std::weak_ptr<pf::Host>& a, const std::shared_ptr<pf::Host>& b) { return a.lock() == b; }

}  // namespace

cscomp_mouse& cscomp_mouse::instance() {
    if (!slot()) slot().reset(new cscomp_mouse());
    return *slot();
}

void cscomp_mouse::reset() { slot().reset(); }

cscomp_mouse::~cscomp_mouse() {
    if (tracker_) tracker_->destroyF();
}

void cscomp_mouse::ensureTracker() {
    // Without a stage this returns quietly and the owner is still recorded; the next add tries
    // again.
    if (tracker_ || !LayerGpuManager::instance) return;
    pf::gpu::Stage* stage = LayerGpuManager::instance->stage();
    if (!stage) return;
    auto target = std::dynamic_pointer_cast<pf::gpu::DisplayObject>(stage->shared_from_this());
    if (!target) return;
    tracker_ = MyMouseEventGpu::create(target);
    // The handler captures a bare this, so it must not fire once the relay is gone.
    tracker_->addDownHandler(pf::Value(pf::Fn::make([this](pf::Value point) { onDown(point); })));
}

void cscomp_mouse::add(const pf::Value& owner) {
    auto host = owner.asHost();
    if (!host) return;
    ensureTracker();
    if (delivering_) {
        adding_.push_back(host);
        return;
    }
    if (std::none_of(owners_.begin(), owners_.end(), [&](const auto& o) { return same(o, host); }))
        owners_.push_back(host);
}

void cscomp_mouse::remove(const pf::Value& owner) {
    auto host = owner.asHost();
    if (!host) return;
    if (delivering_) {
        removing_.push_back(host);
        return;
    }
    std::erase_if(owners_, [&](const auto& o) { return same(o, host) || o.expired(); });
}

void cscomp_mouse::onDown(const pf::Value&) {
    GpuDisplayHooks* gpu = GpuDisplayHooks::current();
    if (!gpu || !tracker_) return;
    const pf::gpu::Point stagePoint = tracker_->worldXY;
    delivering_ = true;
    const auto owners = owners_;
    for (const auto& weak : owners) {
        auto owner = weak.lock();
        auto display = std::dynamic_pointer_cast<pf::gpu::DisplayObject>(owner);
        if (!display) continue;
        auto list = gpu->scriptComponents(*owner).asArray();
        if (!list) continue;
        bool stopAfter = false;
        const std::vector<pf::Value> components = list->items();
        for (const pf::Value& c : components) {
            auto component = c.asHost<CorviScript_component>();
            if (!component || !component->getValue("needMouse").toBoolean()) continue;
            // The request to stop is read and cleared before the bounds test, so it counts even
            // when the press misses. The owner's remaining components still get their turn; only
            // later owners are skipped.
            if (component->getValue("stopMouseEventMop").toBoolean()) {
                component->setValue("stopMouseEventMop", pf::Value(false));
                stopAfter = true;
            }
            pf::gpu::Point local = display->globalToLocal(stagePoint);
            pf::gpu::Rectangle bounds = display->getBounds(display.get());
            // Edges do not count: with x from 0 to 100, a press at 0 or 100 misses and one at 0.5
            // hits.
            if (local.x > bounds.x && local.y > bounds.y && local.x < bounds.right() && local.y < bounds.bottom()) {
                pf::Value press = pf::Value::object({{"lp", pf::Value::object({{"x", local.x}, {"y", local.y}})},
                                                     {"gp", pf::Value::object({{"x", stagePoint.x}, {"y", stagePoint.y}})}});
                component->____getEvent("mousedown", press);
            }
        }
        if (stopAfter) break;
    }
    delivering_ = false;
    // Removals are merged before additions, so an owner removed and then added again during one
    // press ends up registered, at the end of the list.
    for (const auto& r : removing_)
        if (auto h = r.lock()) std::erase_if(owners_, [&](const auto& o) { return same(o, h) || o.expired(); });
    removing_.clear();
    for (const auto& a : adding_)
        if (auto h = a.lock())
            if (std::none_of(owners_.begin(), owners_.end(), [&](const auto& o) { return same(o, h); }))
                owners_.push_back(h);
    adding_.clear();
}
